#pragma once
// Pictures and documents of the item, asset and web-shop screens. One path is live:
// showing a stored picture file in an image control (LoadImagesNonTable). The upload and
// table-picture paths stop after their preparation step (the camera resize), and the
// report and document methods do nothing; they are kept so that their callers work.
//
// TImgCtrl loads and renders pictures through the picture layer; each rendering gets a
// file of its own in the session's cache folder, so sessions never overwrite each other.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/Image.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

class Tx60ADODataSet;
namespace ui {
class TUniImage;
class TUniProgressBar;
class TUniControl;
}  // namespace ui

// The picture size camera pictures are scaled to: "GenSetting" "ImageWidth" and
// "ImageHeight" of the program ini file; when either is 0, 800 by 600 is written and used.
struct TPictureSize {
    int Width = 0, Height = 0;
};
TPictureSize ReadCameraPictureSize();

// The hidden helper of the picture operations.
class TImgCtrl {
public:
    // Renders go to folder (the calling session's cache folder when empty).
    explicit TImgCtrl(std::filesystem::path folder = {});

    // The whole file read and decoded; none when it cannot be read or is no picture.
    std::optional<image::Bitmap> LoadPicture(const std::string& fileName) const;
    // The picture stretched onto a width by height bitmap (one bit per pixel when
    // monochrome), saved as a BMP file of its own; path receives its name. False, with
    // path empty, when the picture cannot be loaded or the file written.
    bool RenderToTempBitmap(const std::string& fileName, int height, std::string& path, bool monochrome,
                            int pixelsPerInch, int width) const;

private:
    std::filesystem::path folder_;
};

struct TImages_List {
    Variant Key;
    std::string CheckPath;
    std::string localCheckPath;
    std::string FieldName;
};

class TList_Image {
public:
    std::vector<TImages_List> ListImg;

    // Appends one entry; the report id is not kept.
    void AddImg_Imglist(const Variant& key, std::string checkPath, std::string fieldName, int reportId,
                        std::string localCheckPath);
    // The last entry of that path and key whose local file exists; entries whose local file
    // is gone stop matching (their path is cleared).
    bool FindInList(std::string_view checkoutPath, const Variant& key, int& index, std::string& localPath);

    // Shows ImageFolder + ImageName, scaled to the control (see ShowScaledPicture); "" and
    // "0" show nothing and read no file. A name that would lead out of the folder, a missing
    // file or one that is no picture leaves the control empty and logs "LoadImages:" + the
    // reason.
    void LoadImagesNonTable(ui::TUniImage& image, std::string_view imageName, const std::filesystem::path& imageFolder);
    // Clears the control: pictures kept in tables are not provided.
    void LoadImages(ui::TUniImage& image, Tx60ADODataSet& dataSet, std::string_view keyColumn, std::string_view column,
                    std::string_view table);
    void LoadImagesNoImage(Tx60ADODataSet& dataSet, std::string_view table, std::string& fileName,
                           std::string_view keyColumn, std::string_view column);
    void LoadImagesNonTable_1(std::string_view column, std::string_view checkoutPath, std::string& fileName,
                              std::string_view extension);
    // No cached copy exists for a checkout path: the result is empty.
    void LoadDocFile(std::string_view checkoutPath, std::string_view fileName, std::string& result,
                     std::string_view folder);

    // The resize step, then nothing is stored: storedName stays empty. Returns the file
    // the store would take (the rendered bitmap for a camera picture).
    std::string Upload_Non_Table_Image(ui::TUniProgressBar* progress, ui::TUniControl* sender, std::string& storedName,
                                       bool resize, std::string_view column, std::string_view source,
                                       const std::string& fileName);
    std::string Upload_Image(Tx60ADODataSet* dataSet, ui::TUniProgressBar* progress, bool resize,
                             std::string_view keyColumn, std::string_view column, std::string_view table,
                             std::string_view source, const std::string& fileName, ui::TUniControl* sender,
                             std::string_view providerName);
    void LaodRepImages(Tx60ADODataSet&, std::string_view, void*, std::string_view) {}
    void LaodRepQR(Tx60ADODataSet&, std::string_view, void*, std::string_view) {}
    void Upload_Doc(Tx60ADODataSet&, ui::TUniProgressBar*, std::string&, std::string_view, std::string_view,
                    std::string_view, std::string_view, std::string_view) {}

private:
    // The resize step: with resize set and source "Camera", the file rendered at the
    // configured size; otherwise the file itself.
    std::string ResizeStep(bool resize, std::string_view source, const std::string& fileName);
};

}  // namespace tallyra
