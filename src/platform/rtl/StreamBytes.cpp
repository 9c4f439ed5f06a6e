/*
 * Reads a stream to its end in 64 KiB blocks.
 */
#include "platform/rtl/StreamBytes.h"

namespace tallyra {

std::vector<std::uint8_t> ReadStreamBytes(std::istream& in, const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    std::error_code sizeUnknown;
    if (const std::uintmax_t size = std::filesystem::file_size(file, sizeUnknown); !sizeUnknown) bytes.reserve(size);
    // The last read usually falls short and fails; gcount still tells how many bytes it brought.
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) bytes.insert(bytes.end(), block, block + in.gcount());
    return bytes;
}

}  // namespace tallyra
