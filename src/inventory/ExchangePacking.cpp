// Packing an exchange text: a .zip archive with one entry, "exchange.xml" (UTF-8), deflated
// with zlib, which any unzip tool opens. The reader takes only archives of one entry,
// stored or deflated, of at most kExchangeUnpackedLimit bytes unpacked (checked while it
// inflates, not only as the archive declares), and checks the entry's CRC.
#include <zlib.h>

#include <fstream>

#include "common/Messages.h"
#include "inventory/ExchangeXml.h"
#include "inventory/Export_Import_Vouchers.h"
#include "lib/Tx60ADODataSet.h"

namespace tallyra {

using namespace exchange;

namespace {

// The name length in both headers is sizeof less the closing zero, 12 here. Unpack never compares
// the name, so an archive whose one entry is called otherwise is read too.
constexpr char kEntryName[] = "exchange.xml";
constexpr uint32_t kLocalSig = 0x04034b50, kCentralSig = 0x02014b50, kEndSig = 0x06054b50;
constexpr uint16_t kUtf8Name = 0x0800, kEncrypted = 0x0001;
// 1 January 2020, 00:00 in the archive's DOS date and time: the entry carries no date of
// its own meaning.
constexpr uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1, kDosTime = 0;

void Put16(std::string& out, uint32_t v) {
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}
// Checks no bounds: the caller must know that at + 1 lies inside the string. The step through
// uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher bits.
uint32_t Get16(const std::string& in, size_t at) {
    return uint32_t(uint8_t(in[at])) | uint32_t(uint8_t(in[at + 1])) << 8;
}
uint32_t Get32(const std::string& in, size_t at) { return Get16(in, at) | Get16(in, at + 2) << 16; }

[[noreturn]] void BadArchive(std::string_view whyA, std::string_view whyE) {
    Refuse({"الملف ليس ملف تبادل صالحاً: " + std::string(whyA),
            "The file is no valid exchange file: " + std::string(whyE)});
}

std::string Deflate(const std::string& text) {
    z_stream z{};
    // Negative window bits give bare deflate data without zlib's own header and checksum, which is
    // the form a zip entry holds.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives the largest size this stream can need, so one call with Z_FINISH ends it
    // and no loop for more room is needed.
    std::string out(deflateBound(&z, uLong(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::string Pack(const std::string& text) {
    if (text.size() >= 0xffffffffu) throw std::length_error("The exchange text is too large to pack");
    const std::string data = Deflate(text);
    const uint32_t crc =
        uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
    const uint32_t nameLen = sizeof kEntryName - 1;
    // Writes both headers, since they share the run of fields from the version to the extra
    // length, so sizes and CRC cannot differ between them. Without the name the local header takes
    // 30 bytes and the central one 46, the numbers Unpack counts with.
    auto header = [&](std::string& out, bool central) {
        Put32(out, central ? kCentralSig : kLocalSig);
        if (central) Put16(out, 20);  // made by
        Put16(out, 20);               // needed to extract
        Put16(out, kUtf8Name);
        Put16(out, 8);  // deflated
        Put16(out, kDosTime);
        Put16(out, kDosDate);
        Put32(out, crc);
        Put32(out, uint32_t(data.size()));
        Put32(out, uint32_t(text.size()));
        Put16(out, nameLen);
        Put16(out, 0);  // extra field
        if (central) {
            Put16(out, 0);  // comment
            Put16(out, 0);  // disk
            Put16(out, 0);  // internal attributes
            Put32(out, 0);  // external attributes
            Put32(out, 0);  // local header offset
        }
        out += kEntryName;
    };
    std::string zip;
    // Headers, both names and the end record take 30 + 12 + 46 + 12 + 22 = 122 bytes, so 200
    // spares the string a second allocation.
    zip.reserve(data.size() + 200);
    header(zip, false);
    zip += data;
    const size_t centralAt = zip.size();
    header(zip, true);
    const size_t centralSize = zip.size() - centralAt;
    Put32(zip, kEndSig);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, uint32_t(centralSize));
    Put32(zip, uint32_t(centralAt));
    Put16(zip, 0);
    return zip;
}

// The buffer has exactly the declared size: a stream that holds more cannot reach its end, one
// that holds less produces too few bytes, and both are refused. The caller must have checked that
// the packed bytes lie inside zip and that size is within the limit.
std::string Inflate(const std::string& zip, size_t at, size_t packed, size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2 failed");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + at));
    z.avail_in = uInt(packed);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced != size) BadArchive("المحتوى تالف.", "its content is damaged.");
    return out;
}

// Works backwards from the end record to the directory record to the local header, checking each
// before reading on. Sizes, method and CRC come from the directory, because a tool that writes an
// entry as a stream may leave them zero in the local header.
std::string Unpack(const std::string& zip) {
    if (zip.empty()) return {};
    if (zip.size() < 22) BadArchive("ليس ملفاً مضغوطاً.", "it is no zip archive.");
    size_t end = std::string::npos;
    const size_t lowest = zip.size() > 22 + 0xffff ? zip.size() - 22 - 0xffff : 0;
    // The end record may be followed by a comment, so the search runs from the back. The index
    // drops before the body runs: for 100 bytes it starts at 79, looks at 78 first and at 0 last.
    for (size_t at = zip.size() - 22 + 1; at-- > lowest;)
        if (Get32(zip, at) == kEndSig) {
            end = at;
            break;
        }
    if (end == std::string::npos) BadArchive("ليس ملفاً مضغوطاً.", "it is no zip archive.");
    const uint32_t entries = Get16(zip, end + 10);
    if (entries != 1 || Get16(zip, end + 8) != 1)
        BadArchive("يجب أن يحتوي على ملف واحد فقط، وفيه " + std::to_string(entries) + ".",
                   "it must hold exactly one entry and holds " + std::to_string(entries) + ".");
    const size_t central = Get32(zip, end + 16);
    // The fixed 46 bytes of the directory record must end before the end record, which keeps the
    // reads below, up to central + 45, inside the archive.
    if (central + 46 > end || Get32(zip, central) != kCentralSig)
        BadArchive("فهرسه تالف.", "its directory is damaged.");
    const uint32_t flags = Get16(zip, central + 8), method = Get16(zip, central + 10), crc = Get32(zip, central + 16);
    const uint64_t packed = Get32(zip, central + 20), size = Get32(zip, central + 24);
    const size_t local = Get32(zip, central + 42);
    if (flags & kEncrypted) BadArchive("محمي بكلمة مرور.", "it is encrypted.");
    if (size > kExchangeUnpackedLimit) BadArchive("محتواه أكبر من 50 ميجابايت.", "its content is larger than 50 MB.");
    if (local + 30 > zip.size() || Get32(zip, local) != kLocalSig)
        BadArchive("فهرسه تالف.", "its directory is damaged.");
    // The two lengths come from the local header, as its extra field may differ in length from the
    // directory's.
    const size_t data = local + 30 + Get16(zip, local + 26) + Get16(zip, local + 28);
    if (data + packed > zip.size()) BadArchive("مقطوع.", "it is cut short.");
    std::string text;
    if (method == 0) {
        if (packed != size) BadArchive("المحتوى تالف.", "its content is damaged.");
        text = zip.substr(data, packed);
    } else if (method == 8) {
        text = Inflate(zip, data, packed, size);
    } else {
        BadArchive("طريقة ضغط غير مدعومة.", "it is packed in a way this system does not read.");
    }
    // The CRC is that of the unpacked text, so it is compared after either method; for a stored
    // entry it is the one check of the content itself.
    if (uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()))) != crc)
        BadArchive("المحتوى تالف.", "its content is damaged.");
    return text;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec)
        Refuse({"تعذرت قراءة الملف " + file.filename().string() + ".",
                "The file " + file.filename().string() + " cannot be read."});
    // A stored entry of the largest allowed text, its headers and a comment.
    if (size > kExchangeUnpackedLimit + 0x20000)
        BadArchive("محتواه أكبر من 50 ميجابايت.", "its content is larger than 50 MB.");
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    // A read that gets fewer than size bytes sets the fail bit, so a file that shrank since its
    // size was taken is refused, not filled up with zeros.
    in.read(bytes.data(), std::streamsize(size));
    if (!in)
        Refuse({"تعذرت قراءة الملف " + file.filename().string() + ".",
                "The file " + file.filename().string() + " cannot be read."});
    return bytes;
}

// Runs an unpacking; a refusal also lands in errorMsg.
std::string Unpacked(std::string& errorMsg, const std::function<std::string()>& read) {
    errorMsg.clear();
    try {
        return read();
    } catch (const TBiTextError& e) {
        errorMsg = e.Text(IsArabicSession());
        throw;
    }
}

}  // namespace

void TExpVoucher::ConvertXmlStrToCompressedBlob(TField& blob, const std::string& XmlStr) {
    const std::string zip = Pack(XmlStr);
    blob.SetValue(Variant(Blob(zip.begin(), zip.end())));
}

// Failure is told by false and ErrorMsg, not by an exception; success leaves ErrorMsg as it was.
// Packing comes before the file is opened, so a text that cannot be packed does not truncate an
// existing file.
bool TExpVoucher::ConvertXmlStrToCompressedFile(const std::filesystem::path& ZipFileName, const std::string& XmlStr) {
    try {
        const std::string zip = Pack(XmlStr);
        std::ofstream out(ZipFileName, std::ios::binary | std::ios::trunc);
        out.write(zip.data(), std::streamsize(zip.size()));
        // Written bytes may still sit in the stream's buffer; flushing first lets the test below
        // see a write that failed.
        out.flush();
        if (out) return true;
    } catch (const std::exception&) {
    }
    ErrorMsg = SessionBiText("تعذرت كتابة الملف " + ZipFileName.filename().string() + ".",
                             "The file " + ZipFileName.filename().string() + " cannot be written.");
    return false;
}

void TExpVoucher::CompressKernalToBlob(TField&) {}

std::string TImportVoucher::CompressedBlobToConvertXmlStr(const TField& blob) {
    return Unpacked(ErrorMsg, [&] {
        const Variant& v = blob.Value();
        // The field may hold the archive as a blob or as text; no value counts as an empty text.
        if (const Blob* b = v.AsBlob()) return Unpack(std::string(b->begin(), b->end()));
        return Unpack(v.IsNothing() ? std::string() : v.AsString());
    });
}

std::string TImportVoucher::CompressedFileToConvertXmlStr(const std::filesystem::path& ZipFileName) {
    return Unpacked(ErrorMsg, [&] { return Unpack(ReadWholeFile(ZipFileName)); });
}

}  // namespace tallyra
