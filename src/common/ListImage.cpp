/*
 * Shows stored pictures in image controls and renders camera pictures to bitmap files.
 * LoadImagesNonTable resolves a name from the data within a given folder and passes the file to
 * the scaled-picture cache, logging any failure. Both upload methods go through ResizeStep, which
 * reads the configured size and lets a temporary TImgCtrl write a BMP into the session's cache
 * folder. The other loaders just clear what they were given.
 */
#include "common/ListImage.h"

#include <filesystem>

#include "common/AppLog.h"
#include "common/ScaledPictures.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Random.h"
#include "platform/ui/Session.h"
#include "platform/ui/Widgets.h"

namespace tallyra {
namespace {

constexpr int kDefaultWidth = 800, kDefaultHeight = 600;

// The file of a picture name from the data, or empty when the name would lead out of the
// folder (a path, "..", an absolute name).
std::filesystem::path PictureInFolder(std::string_view name, const std::filesystem::path& folder) {
    std::filesystem::path relative(std::string{name});
    // A root name is tested separately because on Windows "C:x.png" has one without being
    // absolute.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return {};
    // Parts are compared whole: "a/../b.png" is refused even though it would end up inside the
    // folder, while "a..b.png" passes. A backslash is refused because on POSIX systems it
    // separates nothing, so "..\x.png" would count as one harmless-looking part.
    for (const auto& part : relative)
        if (part == ".." || part.string().find('\\') != std::string::npos) return {};
    return folder / relative;
}

}  // namespace

TPictureSize ReadCameraPictureSize() {
    TPictureSize size{int(StrToIntDef0(ReadIni("GenSetting", "ImageWidth", 0))),
                      int(StrToIntDef0(ReadIni("GenSetting", "ImageHeight", 0)))};
    // One bad side replaces both: a width of 1024 with a height of 0 gives 800 by 600, and the
    // 1024 is overwritten in the ini file. Negative values count as unset too.
    if (size.Width <= 0 || size.Height <= 0) {
        WriteIni("GenSetting", "ImageWidth", kDefaultWidth);
        WriteIni("GenSetting", "ImageHeight", kDefaultHeight);
        size = {kDefaultWidth, kDefaultHeight};
    }
    return size;
}

// ---- TImgCtrl ----------------------------------------------------------------------------

TImgCtrl::TImgCtrl(std::filesystem::path folder) : folder_(std::move(folder)) {
    // With no folder given and no current session, folder_ stays empty, and RenderToTempBitmap
    // then returns false.
    if (folder_.empty())
        if (ui::TUniSession* s = ui::CurrentSession()) folder_ = s->CacheFolder();
}

// Only ImageError turns into an empty result; any other exception goes on to the caller.
std::optional<image::Bitmap> TImgCtrl::LoadPicture(const std::string& fileName) const {
    try {
        return image::LoadFile(fileName);
    } catch (const image::ImageError&) {
        return std::nullopt;
    }
}

bool TImgCtrl::RenderToTempBitmap(const std::string& fileName, int height, std::string& path, bool monochrome,
                                  int pixelsPerInch, int width) const {
    path.clear();
    std::optional<image::Bitmap> picture = LoadPicture(fileName);
    if (!picture || folder_.empty()) return false;
    try {
        // The picture is laid on white (a transparent one shows the page, not black) and
        // stretched over the whole bitmap.
        image::Bitmap canvas = image::Scale(*picture, width, height);
        for (size_t i = 0; i < canvas.rgba.size(); i += 4) {
            const int a = canvas.rgba[i + 3];
            // Blends each colour with white by its alpha: a black pixel with alpha 128 gives (0 *
            // 128 + 255 * 127) / 255 = 127, alpha 0 gives 255, and alpha 255 keeps the colour. The
            // alpha byte is set to opaque only after the three colours have used it.
            for (int c = 0; c < 3; ++c) canvas.rgba[i + c] = uint8_t((canvas.rgba[i + c] * a + 255 * (255 - a)) / 255);
            canvas.rgba[i + 3] = 255;
        }
        std::filesystem::create_directories(folder_);
        const std::filesystem::path target = folder_ / ("Temp_" + RandomHex(8) + ".bmp");
        image::SaveFile(canvas, target.string(), image::Format::Bmp,
                        {.monochrome = monochrome, .pixelsPerInch = pixelsPerInch});
        // Set only once the file is saved, so a path that is not empty names a finished bitmap.
        path = target.string();
        return true;
    } catch (const std::exception& e) {
        WriteAppLog(std::string("RenderToTempBitmap:") + e.what());
        return false;
    }
}

// ---- TList_Image -------------------------------------------------------------------------

void TList_Image::AddImg_Imglist(const Variant& key, std::string checkPath, std::string fieldName, int,
                                 std::string localCheckPath) {
    // The entry's fields stand in another order than the parameters: the local path comes before
    // the field name. Duplicates are kept.
    ListImg.push_back({key, std::move(checkPath), std::move(localCheckPath), std::move(fieldName)});
}

bool TList_Image::FindInList(std::string_view checkoutPath, const Variant& key, int& index, std::string& localPath) {
    // On a miss index is -1, but localPath keeps whatever the caller had in it.
    index = -1;
    bool found = false;
    for (size_t i = 0; i < ListImg.size(); ++i) {
        TImages_List& entry = ListImg[i];
        // The loop does not stop at a match, so a later one wins: if entries 0 and 2 both match
        // and their files exist, index ends as 2.
        if (entry.CheckPath != checkoutPath || !(entry.Key == key)) continue;
        if (std::filesystem::exists(entry.localCheckPath)) {
            index = int(i);
            localPath = entry.localCheckPath;
            found = true;
        } else {
            // The entry is blanked rather than erased, so indexes handed out earlier still point
            // to the same entries.
            entry.CheckPath.clear();
        }
    }
    return found;
}

void TList_Image::LoadImagesNonTable(ui::TUniImage& image, std::string_view imageName,
                                     const std::filesystem::path& imageFolder) {
    // Cleared before any check, so each early return leaves no earlier picture on show.
    image.ClearPicture();
    if (imageName.empty() || imageName == "0") return;
    const std::filesystem::path file = PictureInFolder(imageName, imageFolder);
    if (file.empty()) {
        WriteAppLog("LoadImages:" + std::string(imageName) + " is not a file of the picture folder");
        return;
    }
    // The photo is shown scaled to the control from the process's picture cache: an item
    // opened by many users costs one decode, and no session holds the stored file's bytes.
    std::string why;
    if (!ShowScaledPicture(image, file, &why)) WriteAppLog("LoadImages:" + file.filename().string() + ": " + why);
}

void TList_Image::LoadImages(ui::TUniImage& image, Tx60ADODataSet& dataSet, std::string_view keyColumn,
                             std::string_view column, std::string_view table) {
    image.ClearPicture();
    std::string fileName;
    LoadImagesNoImage(dataSet, table, fileName, keyColumn, column);
}

void TList_Image::LoadImagesNoImage(Tx60ADODataSet&, std::string_view, std::string& fileName, std::string_view,
                                    std::string_view) {
    fileName.clear();
}

void TList_Image::LoadImagesNonTable_1(std::string_view, std::string_view, std::string& fileName, std::string_view) {
    fileName.clear();
}

void TList_Image::LoadDocFile(std::string_view, std::string_view, std::string& result, std::string_view) {
    result.clear();
}

std::string TList_Image::ResizeStep(bool resize, std::string_view source, const std::string& fileName) {
    if (!resize) return fileName;
    // Read before the source is checked, so a resize request from any source can write the default
    // size to the ini file.
    const TPictureSize size = ReadCameraPictureSize();
    if (source != "Camera") return fileName;
    std::string rendered;
    // A TImgCtrl without a folder uses the current session's cache folder. Height comes before the
    // path and width comes last.
    if (!TImgCtrl().RenderToTempBitmap(fileName, size.Height, rendered, false, 96, size.Width)) {
        WriteAppLog("LoadImages:the camera picture " + fileName + " could not be read");
        // A failed render falls back to the picture as it came, so the caller still gets a file
        // name.
        return fileName;
    }
    return rendered;
}

std::string TList_Image::Upload_Non_Table_Image(ui::TUniProgressBar*, ui::TUniControl*, std::string& storedName,
                                                bool resize, std::string_view, std::string_view source,
                                                const std::string& fileName) {
    storedName.clear();
    return ResizeStep(resize, source, fileName);
}

std::string TList_Image::Upload_Image(Tx60ADODataSet*, ui::TUniProgressBar*, bool resize, std::string_view,
                                      std::string_view, std::string_view, std::string_view source,
                                      const std::string& fileName, ui::TUniControl*, std::string_view) {
    return ResizeStep(resize, source, fileName);
}

}  // namespace tallyra
