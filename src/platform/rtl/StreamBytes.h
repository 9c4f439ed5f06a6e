#pragma once
// The rest of a stream's bytes, read in blocks: a file of a megabyte taken a character at a
// time through a stream iterator cost a fifth of a photo's decode. The caller opens the
// stream and tells its own errors (in.bad() after the read).
#include <cstdint>
#include <istream>
#include <vector>

namespace tallyra {

// sizeHint: the bytes expected (a file's size), reserved at once; 0 when unknown.
std::vector<std::uint8_t> ReadStreamBytes(std::istream& in, std::uintmax_t sizeHint = 0);

}  // namespace tallyra
