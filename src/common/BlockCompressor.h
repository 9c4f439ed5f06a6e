#pragma once
// Stored documents in blocks: each block of up to 35,840 bytes is compressed on its own
// (zlib) and stored behind an 8-byte header (uncompressed size, stored size, both signed
// 32-bit little-endian), optionally passed through a cipher. Files written by other
// installations in this format restore here and the other way round.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tallyra {

struct TDGBlockDesc {
    int32_t InitialSize = 0;  // uncompressed bytes of the block
    int32_t Size = 0;         // stored bytes that follow the header
};

// A cipher between compression and storage; the system defines none.
class TDGCipherBase {
public:
    virtual ~TDGCipherBase() = default;
    virtual std::vector<uint8_t> EncryptData(const uint8_t* data, size_t size) = 0;
    virtual std::vector<uint8_t> DecryptData(const uint8_t* data, size_t size) = 0;
};

using TDGProgressEvent = std::function<void(int64_t progress, int64_t progressMax)>;
using TDGCompressorEvent =
    std::function<void(const std::string& inFileName, const std::string& outFileName, int64_t inSize, int64_t outSize)>;
// A block whose restored length differs from its header; the restored bytes are written anyway.
using TDGDecompressFailEvent = std::function<void(const TDGBlockDesc& block, int64_t inSize, int64_t outSize)>;

class TDGCompressor {
public:
    static constexpr int kBlockSize = 35840;

    int64_t FInStreamSize = 0;
    int64_t FOutStreamSize = 0;
    int FBufferSize = kBlockSize;
    TDGCipherBase* FCipher = nullptr;  // not owned
    TDGProgressEvent FOnProgress;
    TDGCompressorEvent FOnBeforeCompress, FOnAfterCompress, FOnBeforeDecompress, FOnAfterDecompress;
    TDGDecompressFailEvent FOnDecompressFail;

    // From the input's position to its end, appending blocks to the output. Read and write
    // errors and corrupt data throw std::runtime_error; blocks written before stay.
    void CompressStream(std::istream& in, std::ostream& out);
    void DecompressStream(std::istream& in, std::ostream& out);
    // File to file; the target is created or replaced.
    void CompressFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile);
    void DecompressFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile);
};

// The document store's wrappers: false on any failure, without a message.
bool CompressDocumentFile(const std::filesystem::path& source, const std::filesystem::path& target);
bool DecompressDocumentFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace tallyra
