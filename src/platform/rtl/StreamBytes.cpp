#include "platform/rtl/StreamBytes.h"

namespace tallyra {

std::vector<std::uint8_t> ReadStreamBytes(std::istream& in, std::uintmax_t sizeHint) {
    std::vector<std::uint8_t> bytes;
    if (sizeHint > 0) bytes.reserve(sizeHint);
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) bytes.insert(bytes.end(), block, block + in.gcount());
    return bytes;
}

}  // namespace tallyra
