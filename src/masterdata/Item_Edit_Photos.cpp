// The items screen's photo page. A picture is checked by its content (a JPEG, PNG or GIF
// the picture layer decodes, at most 10,485,760 bytes), stored under a random name the
// server chooses with the extension of its real type, and its row written in one unit;
// a file whose row is gone is removed once the deletion is committed.
#include <fstream>

#include "common/AppLog.h"
#include "common/ItemClaim.h"
#include "common/Messages.h"
#include "common/UserRights.h"
#include "masterdata/Item_Edit.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/image/Image.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Dialogs.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// Keeps an item's picture files and its Items_Photos rows in step with what the photo page shows.
// LoadPhotos reads the rows into photos_ and hands one index to ShowPhoto, which sets photoIndex_,
// the picture and the main-photo box and then the buttons. StorePhoto, SetMainPhoto and
// DeletePhoto take the current row from those two members, change the table in a transaction and
// end in LoadPhotos, so the page follows the table. A new file is written before its row, and an
// old file is removed after the commit.
constexpr const char* kKey = "Item_Edit";
constexpr uint64_t kMaxPhotoBytes = 10485760;

db::Connection& Db() { return UniMainModule().Conn.Db(); }

// The stored extension of a picture's content; "" for anything else.
std::string PhotoExtension(const std::vector<uint8_t>& bytes) {
    const char* ext = nullptr;
    switch (image::DetectFormat(bytes)) {
        case image::Format::Jpeg:
            ext = ".jpg";
            break;
        case image::Format::Png:
            ext = ".png";
            break;
        case image::Format::Gif:
            ext = ".gif";
            break;
        default:
            return {};
    }
    // A recognised format is not enough: a damaged or cut-off picture fails to decode and gets the
    // same empty answer as a foreign file.
    try {
        image::Decode(bytes);
    } catch (const std::exception&) {
        return {};
    }
    return ext;
}

// The error_code overload does not throw and treats a missing file as no error, so cleanup paths
// can call it before they report their own failure.
void RemovePhotoFile(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace

std::filesystem::path TItemEdit::PhotoFolder() const { return Folders().filesFolder / "items"; }

void TItemEdit::LoadPhotos(int32_t showRowId) {
    photos_.clear();
    if (!code_.empty() && mode_ != TMode::Insert) {
        db::RecordSet rs =
            Db().Query("Select Row_ID, Photo, IMainPhoto From Items_Photos Where Item_ID = ? Order By Row_ID", {code_});
        for (size_t r = 0; r < rs.RowCount(); ++r)
            photos_.push_back({rs.Value(r, 0).AsInt(), rs.Value(r, 1).AsString(), rs.Value(r, 2).AsBool()});
    }
    // Falls back to the first photo when showRowId is not among the rows, and to -1 when there are
    // none. With rows 1, 2 and 4, asking for 4 gives index 2 and asking for 3 gives index 0.
    int index = photos_.empty() ? -1 : 0;
    for (size_t i = 0; i < photos_.size(); ++i)
        if (photos_[i].rowId == showRowId) index = int(i);
    ShowPhoto(index);
}

// The index must be -1 or a valid position in photos_; it is not checked against the upper end
// here.
void TItemEdit::ShowPhoto(int index) {
    photoIndex_ = index;
    imgPhoto.ClearPicture();
    chkMainPhoto.Checked = index >= 0 && photos_[size_t(index)].main;
    if (index >= 0) images_.LoadImagesNonTable(imgPhoto, TrimCopy(photos_[size_t(index)].photo), PhotoFolder());
    UpdatePhotoButtons();
}

void TItemEdit::UpdatePhotoButtons() {
    const bool open = mode_ == TMode::Browse && !code_.empty();
    const bool shown = open && photoIndex_ >= 0;
    btnAddPhoto.Enabled = open;
    btnChoosePhoto.Enabled = shown;
    btnDelPhoto.Enabled = shown;
    chkMainPhoto.Enabled = shown;
    btnPriorPhoto.Enabled = shown && photoIndex_ > 0;
    // With three photos and index 2, 2 + 1 is not below 3, so Next is off on the last one.
    btnNextPhoto.Enabled = shown && photoIndex_ + 1 < int(photos_.size());
    upPhoto.Visible = open;
}

void TItemEdit::StorePhoto(const ui::TUploadedFile& file) {
    if (mode_ != TMode::Browse || code_.empty()) Abort();
    // The replace request counts for one upload. It is read and cleared before the permission
    // check can abort, so a refused replacement does not turn the next added photo into one.
    const bool replace = replacePhoto_ && photoIndex_ >= 0;
    replacePhoto_ = false;
    if (!(replace ? CheckEditPermission(kKey) : CheckAddPermission(kKey))) Abort();
    if (file.Size > kMaxPhotoBytes) ShowErrorAbort(Fx.GetItem(155), this);
    std::vector<uint8_t> bytes;
    try {
        bytes = image::ReadFileBytes(file.Path.string());
    } catch (const std::exception&) {
        ShowErrorAbort(Fx.GetItem(156), this);
    }
    // The size is tested again on the bytes really read, since the first test relied on the size
    // the upload reported.
    if (bytes.size() > kMaxPhotoBytes) ShowErrorAbort(Fx.GetItem(155), this);
    const std::string ext = PhotoExtension(bytes);
    if (ext.empty()) ShowErrorAbort(Fx.GetItem(154), this);

    // The file first: a row never names a file that is not there.
    const std::string name = RandomHex(16) + ext;
    const std::filesystem::path target = PhotoFolder() / name;
    try {
        std::filesystem::create_directories(PhotoFolder());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so a full disk that shows up only now still sets the
        // stream's error state for the test below.
        out.close();
        if (!out) throw std::runtime_error("write failed");
    } catch (const std::exception& e) {
        RemovePhotoFile(target);
        WriteAppLog("StorePhoto:" + std::string(e.what()));
        ShowErrorAbort(Fx.GetItem(156), this);
    }
    db::Connection& db = Db();
    int32_t rowId = 0;
    std::string replaced;
    try {
        db::TransactionGuard unit(db);
        // The item (or the photo replaced) may be gone since it was shown: a row under its
        // code would be an orphan.
        bool gone = !ClaimItem(db, code_, TItemClaim::Use);
        if (!gone && replace) {
            rowId = photos_[size_t(photoIndex_)].rowId;
            db::RecordSet old =
                db.Query("Select Photo From Items_Photos Where Item_ID = ? And Row_ID = ?", {code_, rowId});
            if (!old.Empty()) replaced = TrimCopy(old.Value(0, 0).AsString());
            // No row updated means the photo was deleted meanwhile; it is handled like a missing
            // item.
            gone = db.Execute("Update Items_Photos Set Photo = ? Where Item_ID = ? And Row_ID = ?",
                              {name, code_, rowId}) == 0;
        }
        if (gone) {
            // The handler below catches database errors only, so the new file has to go before
            // this abort leaves the block.
            RemovePhotoFile(target);
            ShowErrorAbort(ChangedByAnotherUserText(), this);
        }
        if (!replace) {
            // Held until the unit ends, so two uploads cannot read the same maximum. An item
            // without photos gets row 1, one whose highest row is 2 gets row 3.
            db.LockForUnit("Items_Photos.Row_ID");
            rowId =
                db.Scalar("Select Coalesce(Max(Row_ID), 0) + 1 From Items_Photos Where Item_ID = ?", {code_}).AsInt();
            db.Execute("Insert Into Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) Values (?, ?, ?, 0)",
                       {code_, rowId, name});
        }
        unit.Commit();
    } catch (const db::DbError& e) {
        RemovePhotoFile(target);
        if (db::IsConcurrencyConflict(e)) ShowErrorAbort(db::ConcurrencyConflictText(RTL()), this);
        ShowFailureAbort(this, Name(), e);
    }
    // Runs after the commit, because a rollback would leave the old row still naming this file. A
    // name with a path separator could point outside the photo folder, so such a file is left
    // alone.
    if (!replaced.empty() && replaced != "0" && replaced.find_first_of("/\\") == std::string::npos)
        RemovePhotoFile(PhotoFolder() / replaced);
    LoadPhotos(rowId);
}

// One main photo per item: the shop shows it.
void TItemEdit::SetMainPhoto(bool main) {
    if (photoIndex_ < 0 || mode_ != TMode::Browse) return;
    if (!CheckEditPermission(kKey)) {
        // The box already shows the user's click; it is put back to the stored value before the
        // abort.
        chkMainPhoto.Checked = photos_[size_t(photoIndex_)].main;
        Abort();
    }
    const int32_t rowId = photos_[size_t(photoIndex_)].rowId;
    db::Connection& db = Db();
    {
        db::TransactionGuard unit(db);
        // One statement sets the chosen row and clears the others: for rows 1, 2 and 3 with 2
        // chosen, the flags become 0, 1, 0.
        if (main)
            db.Execute("Update Items_Photos Set IMainPhoto = Case When Row_ID = ? Then 1 Else 0 End Where Item_ID = ?",
                       {rowId, code_});
        else
            db.Execute("Update Items_Photos Set IMainPhoto = 0 Where Item_ID = ? And Row_ID = ?", {code_, rowId});
        unit.Commit();
    }
    LoadPhotos(rowId);
}

void TItemEdit::DeletePhoto() {
    if (photoIndex_ < 0 || mode_ != TMode::Browse) return;
    if (!CheckDeletePermission(kKey)) Abort();
    // Copied by value, because the answer to the question arrives after this method has returned
    // and photos_ may have been reloaded by then.
    const TPhotoRow row = photos_[size_t(photoIndex_)];
    auto remove = [this, row] {
        db::Connection& db = Db();
        {
            db::TransactionGuard unit(db);
            db.Execute("Delete From Items_Photos Where Item_ID = ? And Row_ID = ?", {code_, row.rowId});
            unit.Commit();
        }
        const std::string name = TrimCopy(row.photo);
        if (!name.empty() && name != "0" && name.find_first_of("/\\") == std::string::npos)
            RemovePhotoFile(PhotoFolder() / name);
        LoadPhotos();
    };
    // A row without a file name has no picture to lose, so it is deleted without asking.
    if (TrimCopy(row.photo).empty()) return remove();
    ui::MessageDlg(Fx.GetItem(32), ui::mtConfirmation, {ui::mrYes, ui::mrNo}, [remove](ui::TModalResult r) {
        if (r == ui::mrYes) remove();
    });
}

}  // namespace tallyra
