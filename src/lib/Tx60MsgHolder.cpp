/*
 * Keeps lists of texts in Arabic and English under numeric ids and hands one out in the language
 * in use. A lookup turns the id into a position and ends the action with a message when there is
 * none. A text added under a taken id may wait for the user's answer, which arrives in a callback;
 * that callback holds a weak reference to the list's alive_ token, so an answer given after the
 * list is gone changes nothing. The message holder can also write its items to a file and read
 * them back.
 */
#include "lib/Tx60MsgHolder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"

namespace tallyra {

namespace {
constexpr const char* kCrLf = "\r\n";
constexpr const char* kEnd = "{$END$}";

std::string NotFound(int32_t id) { return "Item ID (" + std::to_string(id) + ") not found."; }
std::string OutOfRange(int index) { return "Index (" + std::to_string(index) + ") out of range."; }

// The language the holder's GetItem answers in.
bool HolderArabic(const Tx60MsgHolder& holder) {
    return holder.ISintraweb ? holder.IsArabic : ApplicationRightToLeft();
}

// A message file that cannot be read or written: its path and the reason are for the log;
// the user reads that the action failed, in the holder's language.
void ReportFileFailure(const Tx60MsgHolder& holder, std::string_view action, const std::filesystem::path& fileName,
                       std::string_view reason) {
    WriteDebugLog(holder.Name + "." + std::string(action) + "(" + fileName.string() + "): " + std::string(reason));
    ShowErrorBox(FailureText().Text(HolderArabic(holder)));
}
}  // namespace

// ---- Tx60MsgHolder ------------------------------------------------------------------------

Tx60MsgHolder::Tx60MsgHolder(std::string name, std::initializer_list<MsgHolderItemRec> items, std::string ownerName)
    : Name(std::move(name)), OwnerName(std::move(ownerName)), items_(items) {
    // Sorting puts equal ids side by side, so one pass over neighbours finds a repeat: 7, 3, 7
    // becomes 3, 7, 7 and throws at i = 2. Items that Add appends later are not sorted in.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const MsgHolderItemRec& a, const MsgHolderItemRec& b) { return a.Item_id < b.Item_id; });
    for (size_t i = 1; i < items_.size(); ++i)
        if (items_[i].Item_id == items_[i - 1].Item_id)
            throw std::logic_error(Name + ": item " + std::to_string(items_[i].Item_id) + " appears twice");
}

int Tx60MsgHolder::GetIndex(int32_t id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Item_id == id) return int(i);
    return -1;
}

std::string Tx60MsgHolder::GetItem(int32_t id) const {
    int i = GetIndex(id);
    // The abort must leave the method: -1 turned into size_t would index far outside the list. The
    // other getters here rely on the same.
    if (i < 0) ShowErrorBoxThenAbort(Name + ".GetItem" + kCrLf + NotFound(id));
    const MsgHolderItemRec& r = items_[size_t(i)];
    return HolderArabic(*this) ? r.Name_a : r.Name_e;
}

std::string Tx60MsgHolder::GetStrE(int32_t id) const {
    int i = GetIndex(id);
    if (i < 0) ShowErrorBoxThenAbort(OwnerName + "." + Name + ".GetStrE" + kCrLf + NotFound(id));
    return items_[size_t(i)].Name_e;
}

std::string Tx60MsgHolder::GetStrA(int32_t id) const {
    int i = GetIndex(id);
    if (i < 0) ShowErrorBoxThenAbort(OwnerName + "." + Name + ".GetStrA" + kCrLf + NotFound(id));
    return items_[size_t(i)].Name_a;
}

MsgHolderItemRec Tx60MsgHolder::GetItemRec(int index) const {
    if (index < 0 || index >= Count()) ShowErrorBoxThenAbort(Name + ".GetItemRec" + kCrLf + OutOfRange(index));
    return items_[size_t(index)];
}

// A new id is appended at once. For a taken one the old texts stay until the user says yes, which
// may be after this method has returned.
void Tx60MsgHolder::Add(int32_t id, std::string strA, std::string strE) {
    if (GetIndex(id) < 0) {
        items_.push_back({id, std::move(strA), std::move(strE)});
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    AskYesNoBox("Item number " + std::to_string(id) + " already exists. Do you want to replace ?", false,
                [this, alive, id, strA = std::move(strA), strE = std::move(strE)](bool yes) {
                    if (!yes || alive.expired()) return;
                    // The position is looked up again, as items may have been removed or moved
                    // while the question was open.
                    int i = GetIndex(id);
                    if (i < 0) return;
                    items_[size_t(i)].Name_a = strA;
                    items_[size_t(i)].Name_e = strE;
                });
}

void Tx60MsgHolder::Replace(int index, const MsgHolderItemRec& r) {
    if (index < 0 || index >= Count()) ShowErrorBoxThenAbort(Name + ".Replace" + kCrLf + OutOfRange(index));
    items_[size_t(index)] = r;
}

void Tx60MsgHolder::Delete(int32_t id) {
    int i = GetIndex(id);
    if (i >= 0) DeleteAt(i);
}

void Tx60MsgHolder::DeleteAt(int index) { items_.erase(items_.begin() + index); }

void Tx60MsgHolder::Assign(const Tx60MsgHolder* source) {
    // Assigning a holder to itself has to stop here, since Clear would empty the source as well.
    // Only the items are taken over, not the name or the flags.
    if (!source || source == this) return;
    Clear();
    for (const auto& r : source->items_) Add(r.Item_id, r.Name_a, r.Name_e);
}

void Tx60MsgHolder::SaveToFile(const std::filesystem::path& fileName) const {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    // In Base64 the line breaks within a text survive the way back; in plain text the loader joins
    // the lines and they are lost.
    auto text = [this](const std::string& s) { return Encrypt ? Base64Encode(s) : s; };
    if (out && !items_.empty()) {
        out << items_.size() << kCrLf;
        for (const auto& r : items_)
            out << r.Item_id << kCrLf << text(r.Name_a) << kCrLf << kEnd << kCrLf << text(r.Name_e) << kCrLf << kEnd << kCrLf;
    }
    // Closing writes out what is still buffered, so the test comes after it to catch a late
    // failure such as a full disk.
    out.close();
    if (!out) ReportFileFailure(*this, "SaveToFile", fileName, "cannot write the file");
}

void Tx60MsgHolder::LoadFromFile(const std::filesystem::path& fileName) {
    std::error_code ec;
    // Checked before Clear, so a missing file ends the action with the present items kept. A
    // failure while parsing is only reported, and the holder then has the items read up to it.
    if (!std::filesystem::is_regular_file(fileName, ec)) {
        ReportFileFailure(*this, "LoadFromFile", fileName, "file not found");
        Abort();
    }
    std::ifstream in(fileName, std::ios::binary);
    Clear();
    auto readLine = [&in](std::string& line) {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    // A text runs up to its end marker; its lines are joined without a separator.
    auto readText = [&](std::string& text) {
        text.clear();
        for (std::string line; readLine(line);) {
            if (line == kEnd) return true;
            text += line;
        }
        return false;
    };
    try {
        std::string line;
        if (!readLine(line)) return;  // an empty file: an empty holder
        int count = std::stoi(line);
        for (int i = 0; i < count; ++i) {
            std::string idLine, a, e;
            // The reads run left to right and stop at the first that fails. With a count of 3 and
            // two items in the file, the message names item 3 of 3 and the first two stay.
            if (!readLine(idLine) || !readText(a) || !readText(e))
                throw std::runtime_error("The file ends before item " + std::to_string(i + 1) + " of " + std::to_string(count) + ".");
            if (Encrypt) {
                a = Base64Decode(a);
                e = Base64Decode(e);
            }
            Add(std::stoi(idLine), std::move(a), std::move(e));
        }
    } catch (const std::exception& ex) {
        ReportFileFailure(*this, "LoadFromFile", fileName, ex.what());
    }
}

// ---- TxBiStrings ---------------------------------------------------------------------------

TxBiStrings::TxBiStrings(std::initializer_list<TxBilingualItem> items) {
    for (const auto& item : items) Add(item.ID, item.StrArabic, item.StrEnglish, TxBiStrReplaceActions::RaAbort);
}

int TxBiStrings::Find(int32_t id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].ID == id) return int(i);
    return -1;
}

void TxBiStrings::Sort() {
    std::stable_sort(items_.begin(), items_.end(), [](const TxBilingualItem& a, const TxBilingualItem& b) { return a.ID < b.ID; });
}

// Puts a new id in its sorted place; for a taken id the action decides. RaNothing replaces the
// texts without asking, while RaAbort keeps the old ones and returns quietly.
void TxBiStrings::Add(int32_t id, std::string strArabic, std::string strEnglish, TxBiStrReplaceActions action) {
    int i = Find(id);
    if (i < 0) {
        items_.push_back({id, std::move(strArabic), std::move(strEnglish)});
        Sort();
        return;
    }
    switch (action) {
        case TxBiStrReplaceActions::RaNothing:
            items_[size_t(i)].StrArabic = std::move(strArabic);
            items_[size_t(i)].StrEnglish = std::move(strEnglish);
            break;
        case TxBiStrReplaceActions::RaAbort: break;
        case TxBiStrReplaceActions::RaError: ShowErrorThenAbort(std::string("TxBiStrings.Add") + kCrLf + "Item ID already exists.");
        case TxBiStrReplaceActions::RaConfirm: {
            // The answer comes later: it applies only while this list still exists.
            std::weak_ptr<bool> alive = alive_;
            SelectYes(std::string("TxBiStrings.Add") + kCrLf + "Item ID already exists. Do you want to replace existing item?",
                      false, [this, alive, id, a = std::move(strArabic), e = std::move(strEnglish)](bool yes) {
                          if (!yes || alive.expired()) return;
                          int at = Find(id);
                          if (at < 0) return;
                          items_[size_t(at)].StrArabic = a;
                          items_[size_t(at)].StrEnglish = e;
                      });
            break;
        }
        case TxBiStrReplaceActions::RaNewID: {
            // The texts keep their place beside the existing item, under an id no item has.
            int32_t next = 1;
            // One above the highest id, and at least 1: items 3 and 8 give 9, a list of negative
            // ids gives 1.
            for (const auto& item : items_) next = std::max(next, item.ID + 1);
            items_.push_back({next, std::move(strArabic), std::move(strEnglish)});
            break;
        }
    }
    Sort();
}

void TxBiStrings::Delete(int32_t id) {
    int i = Find(id);
    if (i < 0) ShowErrorThenAbort(ReplaceWithFlags("Item (@) does not exist.", "@", std::to_string(id)));
    items_.erase(items_.begin() + i);
}

void TxBiStrings::Assign(const TxBiStrings& source) {
    if (&source == this) return;
    // The copy lets the texts be moved out while the source stays whole.
    std::vector<TxBilingualItem> copy = source.items_;
    Clear();
    for (auto& item : copy) Add(item.ID, std::move(item.StrArabic), std::move(item.StrEnglish), TxBiStrReplaceActions::RaNothing);
}

TxBilingualItem TxBiStrings::GetBilingualItem(int index) const {
    if (index < 0 || index >= Count()) ShowErrorThenAbort("TxBiStrings.GetBilingualItem: item index out of range.");
    return items_[size_t(index)];
}

std::string TxBiStrings::GetItem(int32_t id) const {
    int i = Find(id);
    if (i < 0) ShowErrorThenAbort("The item (" + std::to_string(id) + ") does not exist.");
    // The language is the application's; no flag of the list is consulted, as the holder does with
    // ISintraweb.
    return ApplicationRightToLeft() ? items_[size_t(i)].StrArabic : items_[size_t(i)].StrEnglish;
}

// The index counts from 0 in Strings as they stand; no id or language is involved.
std::string Tx11Strings::GetString(int index) const {
    if (index < 0 || index >= int(Strings.size())) ShowErrorThenAbort(Name + ".GetString: Index out of range.");
    return Strings[size_t(index)];
}

}  // namespace tallyra
