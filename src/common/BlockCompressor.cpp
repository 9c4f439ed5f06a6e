/*
 * Compresses a stream block by block and restores it, so memory depends on the block size and not
 * on the document's length. A stored block is its plain size and its stored size, each a
 * little-endian 32-bit number, followed by a zlib stream that is encrypted after compression if a
 * cipher is set. Nothing marks the end: input that stops after a whole block is complete, and
 * empty input gives empty output. The stream methods throw on failure, the file methods wrap them
 * with events, and the document functions at the end turn exceptions into false.
 */
#include "common/BlockCompressor.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace tallyra {
namespace {

// Written byte by byte, lowest first, so the format does not depend on the machine's byte order:
// 1000 becomes 232, 3, 0, 0.
void PutInt32(std::ostream& out, int32_t v) {
    const uint32_t u = uint32_t(v);
    const char bytes[4] = {char(u & 255), char((u >> 8) & 255), char((u >> 16) & 255), char((u >> 24) & 255)};
    out.write(bytes, 4);
}

// The bytes are widened to unsigned before shifting, as a top byte of 128 or more would overflow a
// signed int. Such a value comes out negative, which DecompressStream refuses as a stored size.
int32_t GetInt32(const unsigned char* b) {
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Looks ahead to the end and returns to the old position, so the stream must be seekable. An
// unknown position counts as nothing left, and a block that claims data is then refused.
int64_t RemainingBytes(std::istream& in) {
    const auto here = in.tellg();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(here);
    return here < 0 || end < 0 ? 0 : int64_t(end - here);
}

int64_t StreamSize(std::istream& in) {
    const auto here = in.tellg();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(here);
    return end < 0 ? 0 : int64_t(end);
}

std::vector<uint8_t> Deflate(const uint8_t* data, size_t size) {
    uLongf length = compressBound(uLong(size));
    std::vector<uint8_t> out(length);
    // length goes in as the buffer's capacity and comes back as the size actually used, which the
    // resize below trims to.
    if (compress2(out.data(), &length, data, uLong(size), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("Compression failed");
    out.resize(length);
    return out;
}

// Inflates one complete zlib stream, writing it to out as it goes through the reused
// scratch buffer (one block's size: a sound block inflates in one step), so a block's
// memory stays bounded whatever it claims. Returns the number of bytes written.
int64_t InflateTo(const uint8_t* data, size_t size, std::vector<uint8_t>& scratch, std::ostream& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::runtime_error("Decompression failed");
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    unsigned char* chunk = scratch.data();
    const uInt chunkSize = uInt(scratch.size());
    int64_t written = 0;
    int rc = Z_OK;
    // Each round empties the scratch buffer into out, so with a 100-byte buffer a 250-byte block
    // is written as 100, 100 and 50. The buffer must not be empty, which DecompressStream ensures
    // by its size.
    while (rc != Z_STREAM_END) {
        z.next_out = chunk;
        z.avail_out = chunkSize;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // z_stream has no destructor, so its memory has to be released before each throw.
            inflateEnd(&z);
            throw std::runtime_error("The stored document is damaged");
        }
        const size_t produced = chunkSize - z.avail_out;
        out.write(reinterpret_cast<const char*>(chunk), std::streamsize(produced));
        written += int64_t(produced);
        // The input is used up and nothing more came out, yet the end of the zlib stream was not
        // reached: the block is incomplete.
        if (produced == 0 && z.avail_in == 0 && rc != Z_STREAM_END) {
            inflateEnd(&z);
            throw std::runtime_error("The stored document is damaged");
        }
    }
    inflateEnd(&z);
    return written;
}

// The most a stored block may hold: what zlib makes of one block at worst, and with a
// cipher room for it to pad, add a header or a tag (up to twice that). A damaged header
// claiming more is refused before anything is allocated for it.
int64_t MaxStoredBlock(int bufferSize, bool cipher) {
    // The larger of the two sizes is used, so a reader with a small buffer still accepts blocks
    // written at the default size. If zlib's bound were 1000, the limit with a cipher would be
    // 6096.
    const int64_t zlibBound = int64_t(compressBound(uLong(std::max(bufferSize, TDGCompressor::kBlockSize))));
    return cipher ? 2 * zlibBound + 4096 : zlibBound;
}

int64_t StreamPosition(std::ostream& out) {
    const auto p = out.tellp();
    return p < 0 ? 0 : int64_t(p);
}

}  // namespace

void TDGCompressor::CompressStream(std::istream& in, std::ostream& out) {
    FInStreamSize = StreamSize(in);
    const int64_t progressMax = FInStreamSize;
    int64_t progress = 0;
    std::vector<uint8_t> buffer(size_t(FBufferSize > 0 ? FBufferSize : kBlockSize));
    while (in && in.peek() != std::char_traits<char>::eof()) {
        in.read(reinterpret_cast<char*>(buffer.data()), std::streamsize(buffer.size()));
        const size_t n = size_t(in.gcount());
        if (n == 0) break;
        std::vector<uint8_t> stored = Deflate(buffer.data(), n);
        // Encryption comes after compression because encrypted bytes hardly compress. The stored
        // size in the header therefore counts the encrypted bytes, while the first number is the
        // plain size.
        if (FCipher) stored = FCipher->EncryptData(stored.data(), stored.size());
        PutInt32(out, int32_t(n));
        PutInt32(out, int32_t(stored.size()));
        out.write(reinterpret_cast<const char*>(stored.data()), std::streamsize(stored.size()));
        if (!out) throw std::runtime_error("Cannot write the compressed document");
        progress += int64_t(n);
        FOutStreamSize = StreamPosition(out);
        if (FOnProgress) FOnProgress(progress, progressMax);
    }
    // The loop also ends on a read error, which would otherwise pass for the end of the document.
    if (in.bad()) throw std::runtime_error("Cannot read the document");
}

void TDGCompressor::DecompressStream(std::istream& in, std::ostream& out) {
    FInStreamSize = StreamSize(in);
    const int64_t progressMax = FInStreamSize;
    int64_t progress = 0;
    std::vector<uint8_t> stored, scratch(size_t(std::max(FBufferSize, kBlockSize)));
    // The end of input is normal only here, between blocks; inside a header or a block it is an
    // error.
    while (in && in.peek() != std::char_traits<char>::eof()) {
        unsigned char header[8];
        in.read(reinterpret_cast<char*>(header), 8);
        if (in.gcount() != 8) throw std::runtime_error("The stored document is cut short");
        TDGBlockDesc block{GetInt32(header), GetInt32(header + 4)};
        // A damaged header must not make us allocate what the file does not hold.
        if (block.Size < 0 || block.Size > MaxStoredBlock(FBufferSize, FCipher != nullptr))
            throw std::runtime_error("The stored document is damaged");
        // Checked before the resize, so a size within the limit but beyond the end of the input
        // allocates nothing either.
        if (block.Size > RemainingBytes(in)) throw std::runtime_error("The stored document is cut short");
        stored.resize(size_t(block.Size));
        in.read(reinterpret_cast<char*>(stored.data()), block.Size);
        const int64_t m = in.gcount();
        std::vector<uint8_t> plain;
        const uint8_t* data = stored.data();
        size_t size = size_t(m);
        if (FCipher) {
            plain = FCipher->DecryptData(stored.data(), size);
            data = plain.data();
            size = plain.size();
        }
        const int64_t o = InflateTo(data, size, scratch, out);
        if (!out) throw std::runtime_error("Cannot write the restored document");
        // A size that differs from the header goes to the handler, if one is set, and restoring
        // continues. The block's bytes are already in out by then.
        if (o != block.InitialSize && FOnDecompressFail) FOnDecompressFail(block, m, o);
        // The 8 header bytes count too, so a block of 500 stored bytes adds 508 and the total can
        // reach the input's size.
        progress += m + 8;
        FOutStreamSize = StreamPosition(out);
        if (FOnProgress) FOnProgress(progress, progressMax);
    }
}

namespace {
template <class Run>
void FileToFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile,
                const TDGCompressorEvent& before, const TDGCompressorEvent& after, TDGCompressor& c, Run run) {
    std::ifstream in(inFile, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + inFile.string());
    // Opened after the source, because opening truncates: a source that cannot be read leaves an
    // existing target as it was.
    std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot create " + outFile.string());
    if (before) before(inFile.string(), outFile.string(), StreamSize(in), 0);
    run(in, out);
    // Buffered data may fail only when it is flushed, so this has to come before the check and
    // before the after event.
    out.flush();
    if (!out) throw std::runtime_error("Cannot write " + outFile.string());
    // The sizes are those the stream method has just set on c. If run throws, this event is not
    // sent.
    if (after) after(inFile.string(), outFile.string(), c.FInStreamSize, c.FOutStreamSize);
}
}  // namespace

void TDGCompressor::CompressFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile) {
    FileToFile(inFile, outFile, FOnBeforeCompress, FOnAfterCompress, *this,
               [this](std::istream& in, std::ostream& out) { CompressStream(in, out); });
}

void TDGCompressor::DecompressFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile) {
    FileToFile(inFile, outFile, FOnBeforeDecompress, FOnAfterDecompress, *this,
               [this](std::istream& in, std::ostream& out) { DecompressStream(in, out); });
}

bool CompressDocumentFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    try {
        std::error_code ec;
        // The error_code form keeps a missing target from counting as a failure. An earlier target
        // is gone even if compression then fails.
        std::filesystem::remove(target, ec);
        TDGCompressor().CompressFile(source, target);
        return true;
    } catch (const std::exception&) {
        // Half a compressed file among the stored documents would restore as a damaged
        // document later; nothing is better than that.
        std::error_code ec;
        // The throwing form of remove could let an exception escape from this handler, and the
        // caller expects a plain false.
        std::filesystem::remove(target, ec);
        return false;
    }
}

// False stands alike for a source that cannot be opened, a damaged or cut-short block and a failed
// write; the caller does not learn which.
bool DecompressDocumentFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    try {
        TDGCompressor().DecompressFile(source, target);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace tallyra
