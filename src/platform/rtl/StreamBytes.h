#pragma once
// The rest of a stream's bytes, read in blocks: a file of a megabyte taken a character at a
// time through a stream iterator cost a fifth of a photo's decode. The caller opens the
// stream and tells its own errors (in.bad() after the read).
#include <cstdint>
#include <filesystem>
#include <istream>
#include <vector>

namespace tallyra {

// file: the stream's file, whose size is reserved at once (nothing when it cannot be told).
std::vector<std::uint8_t> ReadStreamBytes(std::istream& in, const std::filesystem::path& file);

}  // namespace tallyra
