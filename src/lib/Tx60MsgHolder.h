#pragma once
// Numbered bilingual texts of a screen. A screen keeps its messages in one holder (Fx) and
// its SQL skeletons in another (Msg1), written as a table in the screen's own unit:
//
//     Tx60MsgHolder Fx{"Fx", {
//         {1, "الكمية مطلوبة", "Quantity is required."},
//         {2, "لا يوجد رصيد كاف", "Not enough stock."},
//     }};
//     Tx60MsgHolder Msg1{"Msg1", {
//         {1, "db1", "Select * From Trans_a Where Store_id = ? And Trans_type = ?"},
//     }};
//
//     ShowErrorAbort(Fx.GetItem(1));      // in the session's language once the form set-up
//     db1.CommandText = Msg1.GetStrE(1);  // has run; SQL is always the English text
//
// The table is sorted by id when the holder is made, as a stored holder is when read.
// Unknown ids and indexes show the library's error box and end the action.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

struct MsgHolderItemRec {
    int32_t Item_id = 0;
    std::string Name_a;  // Arabic text (for SQL items a label such as "db1")
    std::string Name_e;  // English text, or the SQL
};

class Tx60MsgHolder {
public:
    // A holder with the items of its table, sorted by id. Two items with one id are a
    // mistake in the table and raise std::logic_error naming the holder and the id.
    explicit Tx60MsgHolder(std::string name = "Fx", std::initializer_list<MsgHolderItemRec> items = {},
                           std::string ownerName = {});
    Tx60MsgHolder(const Tx60MsgHolder&) = delete;
    Tx60MsgHolder& operator=(const Tx60MsgHolder&) = delete;

    static constexpr const char* About = "v7.2013-10-25";
    std::string Name;       // the component's name ("Fx"), used in error texts
    std::string OwnerName;  // the owning form's name, used in error texts
    bool Encrypt = false;   // texts are Base64 in the text-file form
    bool ISintraweb = false;
    bool IsArabic = false;

    // The form set-up: the holder answers in the form's language from now on.
    void SetFormLanguage(bool rightToLeft) {
        ISintraweb = true;
        IsArabic = rightToLeft;
    }

    int Count() const { return int(items_.size()); }
    const std::vector<MsgHolderItemRec>& Items() const { return items_; }

    // Name_a when ISintraweb and IsArabic are set, Name_e when only ISintraweb is; without
    // ISintraweb the application-wide direction decides, which stays left to right.
    std::string GetItem(int32_t id) const;
    std::string GetStrE(int32_t id) const;
    std::string GetStrA(int32_t id) const;
    // Position of the first item with the id; -1 when none.
    int GetIndex(int32_t id) const;
    MsgHolderItemRec GetItemRec(int index) const;

    // Appends the item; when the id exists, the user is asked (default No) whether to
    // replace its texts.
    void Add(int32_t id, std::string strA, std::string strE);
    void Replace(int index, const MsgHolderItemRec& r);
    // An unknown id is ignored.
    void Delete(int32_t id);
    // The caller keeps 0 <= index < Count().
    void DeleteAt(int index);
    void Clear() { items_.clear(); }
    // Null does nothing; otherwise the items of source are added with Add.
    void Assign(const Tx60MsgHolder* source);

    // Text-file form: the count, then per item the id, the Arabic text and a line
    // "{$END$}", the English text and a line "{$END$}".
    void SaveToFile(const std::filesystem::path& fileName) const;
    void LoadFromFile(const std::filesystem::path& fileName);

private:
    std::vector<MsgHolderItemRec> items_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for answers that come later
};

struct TxBilingualItem {
    int32_t ID = 0;
    std::string StrArabic;
    std::string StrEnglish;
};

// What Add does with an id that is already in the list.
enum class TxBiStrReplaceActions { RaNothing, RaAbort, RaError, RaConfirm, RaNewID };

// An id-keyed list of Arabic and English strings, kept sorted by id.
class TxBiStrings {
public:
    TxBiStrings() = default;
    // A list as stored: of two items with one id the first wins.
    TxBiStrings(std::initializer_list<TxBilingualItem> items);
    TxBiStrings(const TxBiStrings& other) : items_(other.items_) {}
    TxBiStrings& operator=(const TxBiStrings& other) {
        items_ = other.items_;
        return *this;
    }

    // RaNothing replaces the texts silently, RaAbort keeps the old ones, RaError shows an
    // error and ends the action, RaConfirm asks (default No), RaNewID adds the texts under
    // a new id one above the highest.
    void Add(int32_t id, std::string strArabic, std::string strEnglish,
             TxBiStrReplaceActions action = TxBiStrReplaceActions::RaNothing);
    void Delete(int32_t id);
    void Clear() { items_.clear(); }
    void Assign(const TxBiStrings& source);
    int Count() const { return int(items_.size()); }
    TxBilingualItem GetBilingualItem(int index) const;
    // The text for the application-wide direction: the English one.
    std::string GetItem(int32_t id) const;
    const std::vector<TxBilingualItem>& Items() const { return items_; }

private:
    int Find(int32_t id) const;
    void Sort();
    std::vector<TxBilingualItem> items_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for answers that come later
};

// A form component carrying one bilingual list.
class Tx11BiDiStrings {
public:
    TxBiStrings BiStrings;
    void SetBiStrings(const TxBiStrings& list) { BiStrings.Assign(list); }
    std::string GetBiMsg(int32_t id) const { return BiStrings.GetItem(id); }
};

// A form component carrying lines of text (SQL scripts).
class Tx11Strings {
public:
    explicit Tx11Strings(std::string name = "Strings", std::vector<std::string> lines = {})
        : Name(std::move(name)), Strings(std::move(lines)) {}
    std::string Name;
    std::vector<std::string> Strings;
    // Line index from 0; out of range shows an error and ends the action.
    std::string GetString(int index) const;
};

}  // namespace tallyra
