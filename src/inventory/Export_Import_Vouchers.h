#pragma once
// The exchange texts between installations: TExpVoucher turns stock documents, the item
// master data, the stores, a store's stock, the change logs, a lacking-items request or
// any query into an XML text; TImportVoucher applies such a text here. Each caller makes an
// instance for one operation; ErrorMsg holds the last failure in the session's language.
//
// Texts: one root element, one element per row (usually "R"), values only in attributes:
// integers as digits, money as a plain decimal with "." (readers also take ","), dates as
// yyyymmdd, flags "-1"/"0", a null key "Null".
//
// Exports return the text, empty when nothing was selected; one that ends early returns
// what it built with ErrorMsg set, which a caller treats as a failure. Readers that take a
// connection (Conn) run the whole text as one unit of work on it: every value bound, any
// refusal (a malformed text, the wrong root, a value that is not what its attribute holds,
// an item this installation lacks) or database error rolls all of it back and answers
// false with ErrorMsg and one line in the application log. An empty text answers true and
// changes nothing. Trans_Import_Rec does the same on the session's connection.
//
// The change logs (Items_Log, Items_Stock_Log) are kept by the database server's triggers;
// on the file database their families answer false (or the empty text) with a clear text.
//
// Packing: a .zip holding one UTF-8 entry, deflated (readers take stored or deflated, one
// entry only, up to 50 MB unpacked); the blob pair holds the same bytes.
//
//     TExpVoucher exp;
//     std::string xml = exp.Trans_Export_Rec_gen(2, 3, 0, 17);
//     if (exp.ErrorMsg.empty()) exp.ConvertXmlStrToCompressedFile(file, xml);
//     ...
//     TImportVoucher imp;
//     std::string ids;
//     if (!imp.Trans_Import_Rec(1, imp.CompressedFileToConvertXmlStr(file), ids, true)) show(imp.ErrorMsg);
#include <cstdint>
#include <filesystem>
#include <string>

namespace tallyra {

class TField;
class Tx11AdoConnection;

// The most bytes an exchange text may unpack to.
inline constexpr uint64_t kExchangeUnpackedLimit = 50ull * 1024 * 1024;

class TExpVoucher {
public:
    std::string ErrorMsg;

    // ---- packing ----
    // The packed text into the blob field.
    void ConvertXmlStrToCompressedBlob(TField& blob, const std::string& XmlStr);
    // The packed text into the file; false (ErrorMsg) when it could not be written.
    bool ConvertXmlStrToCompressedFile(const std::filesystem::path& ZipFileName, const std::string& XmlStr);
    // Left empty: nothing of the system is packed this way.
    void CompressKernalToBlob(TField& blob);

    // ---- families ----
    // A purchase document's lines as a lacking-items request; vendorId is not used.
    std::string ItemLacking_Export_Rec_Gen(int16_t Store_ID, int16_t Trans_type, int32_t Trans_Id, int32_t Transdate,
                                           int16_t UserId, int32_t vendorId);
    // The transfers from FromStor_ID to ToStore_Id (one, or all with Trans_Id 0).
    std::string ItemTransfer_Export_Rec_gen(int16_t ToStore_Id, int32_t FromStor_ID, int32_t Trans_Id);
    std::string Stores_Export_Rec_gen(Tx11AdoConnection& Conn);
    // The store's stock rows; the session's Items_Stock_Log_P_ID takes the stock log's
    // position of that store read with them, and a copy is kept beside the program.
    std::string ItemsStock_Export_Rec_gen(int16_t Store_ID);
    // The store's stock-log rows after P_ID, which advances to the last one written.
    std::string Item_Stock_Log_Changes_Export(int16_t Store_ID, int32_t& P_ID);
    // OperationTime and OperationDate are not used.
    std::string Items_Export_Rec_gen(Tx11AdoConnection& Conn, int32_t OperationTime, int32_t OperationDate);
    std::string Item_Log_Changes_Export(Tx11AdoConnection& Conn, int32_t P_ID);
    // Any query's rows (the caller's own SQL), with side sections and a detail query.
    std::string General_Export_Rec_gen(const std::string& XMlTitle, const std::string& SQL,
                                       const std::string& SQLDetails, const std::string& Vendors,
                                       const std::string& Customers, const std::string& Items,
                                       const std::string& Stores);
    // The unposted, undeleted stock documents of the type in the store: one, or all with
    // Trans_Id 0; type 4 only those going to ToStore_Id.
    std::string Trans_Export_Rec_gen(int16_t Trans_type, int32_t Store_ID, int16_t ToStore_Id, int32_t Trans_Id);
};

class TImportVoucher {
public:
    std::string ErrorMsg;

    // ---- packing: the text; a file that is no exchange file throws TBiTextError (and
    // leaves its text in ErrorMsg) ----
    std::string CompressedBlobToConvertXmlStr(const TField& blob);
    std::string CompressedFileToConvertXmlStr(const std::filesystem::path& ZipFileName);

    // ---- families ----
    // CurUser_ID is not used: the request is stored with user 1.
    bool ItemLacking_Import_Rec(Tx11AdoConnection& Conn, const std::string& XmlStr, int32_t CurUser_ID);
    // One document of the type per document of the text, numbered after the highest of the
    // type, without stock postings; IdList gathers the exporter's numbers (", " between).
    bool ItemTransfer_Import_Rec(Tx11AdoConnection& Conn, const std::string& XmlStr, std::string& IdList,
                                 const std::string& Trans_type);
    // Replaces the whole stock of the text's store (above 0), the stock tables held
    // against postings meanwhile.
    bool ItemsStock_Import_Rec_gen(Tx11AdoConnection& Conn, const std::string& XmlStr);
    bool Items_Stock_Log_Changes_Import(Tx11AdoConnection& Conn, const std::string& XmlStr);
    bool Stores_Data_Update(Tx11AdoConnection& Conn, const std::string& XmlStr);
    // Units, groups, items, barcodes, units of items, prices, kit parts, alternatives; the
    // text is also kept beside the program. A kit's flag and parts change only as the items
    // screen lets them: once rows hold the item, a text that changes either is refused.
    bool Items_Data_Import_All(Tx11AdoConnection& Conn, const std::string& XmlStr);
    // Replays the item log's statements; the last position goes to the Options row
    // "Items_Log_P_ID" of user -1 in the same unit.
    bool Item_Log_Changes_Import(Tx11AdoConnection& Conn, const std::string& XmlStr);
    // One document of Trans_type per document of the text, in the text's store, numbered
    // after the highest of the type; with AddToStock each line's Qty x Unit_qty is its
    // Qty_in and is posted to stock and to the month of trans_date. IdList as above.
    bool Trans_Import_Rec(int16_t Trans_type, const std::string& XmlStr, std::string& IdList, bool AddToStock);
};

}  // namespace tallyra
