// Windows bitmaps, read and written here (no library needed): uncompressed 1, 4, 8, 24 and
// 32 bits per pixel, and 32 bits with bit-field masks. Every offset and size from the
// header is checked against the file before it is used.
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/image/ImageCodecs.h"

namespace image::detail {
namespace {

// The bytes are joined lowest first, so the result does not depend on the byte order of the
// machine. The bounds test comes before the first access, and a read past the end throws instead
// of returning a partial value.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 4 > b.size()) throw ImageError("BMP: truncated header");
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 2 > b.size()) throw ImageError("BMP: truncated header");
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// The 8-bit value of a channel under a bit-field mask.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    // A channel with no mask counts as full, which for alpha means opaque.
    if (!mask) return 255;
    int shift = std::countr_zero(mask), width = std::popcount(mask);
    // A mask of all 32 bits gets its own maximum, because shifting a 32-bit one by 32 is
    // undefined.
    std::uint32_t v = (pixel & mask) >> shift, max = (width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1);
    // Stretches the channel's own range to 0..255: under a 5-bit mask 31 becomes 31 * 255 / 31 =
    // 255 and 16 becomes 131. The product is taken in 64 bits because a wide mask would overflow
    // 32.
    return std::uint8_t(std::uint64_t(v) * 255 / max);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v)), out.push_back(std::uint8_t(v >> 8));
}

}  // namespace

// Reads the header into common variables, rejects what it cannot handle, loads the palette if
// there is one, and converts row by row to RGBA. The "BM" signature is not tested here, since
// Decode has already matched it through DetectFormat.
Bitmap DecodeBmp(std::span<const std::uint8_t> b) {
    const std::uint32_t dataOffset = U32(b, 10), headerSize = U32(b, 14);
    // Held in 64 bits so that the lowest 32-bit height can still be negated below.
    std::int64_t width, height;
    int bpp;
    std::uint32_t compression = 0, paletteCount = 0;
    std::size_t paletteEntry = 4;
    // This header has 16-bit sizes and three-byte palette entries. It has no compression or
    // palette count field, so those keep their zero defaults.
    if (headerSize == 12) {  // the old OS/2 core header
        width = U16(b, 18), height = std::int16_t(U16(b, 20)), bpp = U16(b, 24), paletteEntry = 3;
    } else if (headerSize >= 40) {
        width = std::int32_t(U32(b, 18)), height = std::int32_t(U32(b, 22)), bpp = U16(b, 28);
        compression = U32(b, 30), paletteCount = U32(b, 46);
    } else {
        throw ImageError("BMP: unknown header");
    }
    // A negative height marks rows stored from the top down. The sign must be noted before it is
    // removed, because CheckDimensions refuses negative sizes.
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    CheckDimensions(width, height);
    // Held until the function returns, so the pixels count against the process-wide limits for as
    // long as the decoding lasts. It comes after CheckDimensions, which has bounded the product.
    DecodeTurn turn(width * height);
    // Red, green, blue, alpha for plain 32-bit pixels, where blue is the lowest byte. The zero
    // alpha mask makes them opaque.
    std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    if (compression == 3 || compression == 6) {
        if (bpp != 32) throw ImageError("BMP: unsupported bit fields");
        // The masks start at 54, which is 14 + 40: straight after a 40-byte header, or inside a
        // longer one. The fourth, alpha, is read only for compression 6 or a header of at least 56
        // bytes.
        for (int i = 0; i < (compression == 6 || headerSize >= 56 ? 4 : 3); ++i) masks[i] = U32(b, 54 + 4 * i);
    } else if (compression != 0) {
        throw ImageError("BMP: compressed bitmaps are not supported");
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) throw ImageError("BMP: unsupported depth");

    std::vector<std::uint8_t> palette;  // RGB triples
    if (bpp <= 8) {
        // A count of zero means the full table for the depth, so 16 entries at 4 bits. Larger
        // counts are cut to 256, the most an 8-bit index can reach.
        std::size_t count = paletteCount ? std::min<std::size_t>(paletteCount, 256) : std::size_t(1) << bpp;
        std::size_t at = 14 + headerSize + (compression == 3 ? 12 : 0);
        for (std::size_t i = 0; i < count; ++i, at += paletteEntry) {
            if (at + 3 > b.size()) throw ImageError("BMP: truncated palette");
            palette.insert(palette.end(), {b[at + 2], b[at + 1], b[at]});
        }
    }
    // Rows are padded to whole groups of four bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) /
    // 32 = 3 groups, so 12 bytes.
    const std::size_t stride = ((std::size_t(width) * bpp + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot wrap. The row reads below rely on
    // this check and make none of their own.
    if (dataOffset > b.size() || stride * std::size_t(height) > b.size() - dataOffset)
        throw ImageError("BMP: truncated pixels");

    // Starts opaque white, so the palette and 24-bit branches need not set alpha.
    Bitmap out{int(width), int(height)};
    for (int y = 0; y < out.height; ++y) {
        // Bottom-up files store the last row first: with three rows, output row 0 comes from
        // stored row 2.
        const std::uint8_t* row = b.data() + dataOffset + stride * std::size_t(topDown ? y : out.height - 1 - y);
        for (int x = 0; x < out.width; ++x) {
            std::uint8_t* p = out.pixel(x, y);
            if (bpp <= 8) {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives shift 4 and
                // x = 1 gives shift 0.
                int perByte = 8 / bpp, shift = 8 - bpp * (x % perByte + 1);
                std::size_t index = (row[x / perByte] >> shift) & ((1 << bpp) - 1);
                // A short palette may not cover every index; those beyond it become black. With 16
                // colours the palette holds 48 bytes, so index 15 ends at 47 and passes, while 16
                // does not.
                if (index * 3 + 2 < palette.size())
                    p[0] = palette[index * 3], p[1] = palette[index * 3 + 1], p[2] = palette[index * 3 + 2];
                else
                    p[0] = p[1] = p[2] = 0;
            } else if (bpp == 24) {
                p[0] = row[x * 3 + 2], p[1] = row[x * 3 + 1], p[2] = row[x * 3];
            } else {
                std::uint32_t v = U32({row, stride}, std::size_t(x) * 4);
                p[0] = Channel(v, masks[0]), p[1] = Channel(v, masks[1]), p[2] = Channel(v, masks[2]);
                p[3] = masks[3] ? Channel(v, masks[3]) : 255;
            }
        }
    }
    return out;
}

// 32 bits per pixel with alpha in the fourth byte, or 1 bit with a black-and-white palette.
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap, const EncodeOptions& options) {
    const int bpp = options.monochrome ? 1 : 32;
    const std::size_t stride = ((std::size_t(bitmap.width) * bpp + 31) / 32) * 4;
    // The pixels start at 54, or at 62 when the two four-byte palette entries come first.
    const std::uint32_t paletteSize = options.monochrome ? 8 : 0, dataOffset = 14 + 40 + paletteSize;
    const std::size_t imageSize = stride * bitmap.height;
    // Resolution is stored per metre and an inch is 0.0254 m, so 96 per inch becomes 3780.
    const std::uint32_t perMetre = std::uint32_t(std::lround(options.pixelsPerInch / 0.0254));
    std::vector<std::uint8_t> out;
    out.reserve(dataOffset + imageSize);
    out.push_back('B'), out.push_back('M');
    Put32(out, std::uint32_t(dataOffset + imageSize)), Put32(out, 0), Put32(out, dataOffset);
    // The positive height declares bottom-up rows, which the loop below must match.
    Put32(out, 40), Put32(out, std::uint32_t(bitmap.width)), Put32(out, std::uint32_t(bitmap.height));
    Put16(out, 1), Put16(out, std::uint16_t(bpp)), Put32(out, 0), Put32(out, std::uint32_t(imageSize));
    Put32(out, perMetre), Put32(out, perMetre), Put32(out, options.monochrome ? 2 : 0), Put32(out, 0);
    // Entry 0 is black and entry 1 white, so a set bit means a light pixel.
    if (options.monochrome) Put32(out, 0), Put32(out, 0x00FFFFFF);
    for (int y = bitmap.height - 1; y >= 0; --y) {
        std::size_t start = out.size();
        // The zero fill supplies the row padding and the cleared bits that the monochrome branch
        // ORs into.
        out.resize(start + stride, 0);
        std::uint8_t* row = out.data() + start;
        for (int x = 0; x < bitmap.width; ++x) {
            const std::uint8_t* p = bitmap.pixel(x, y);
            if (options.monochrome) {
                // The leftmost pixel takes the highest bit: x = 10 sets 0x20 in byte 1.
                if (IsLightPixel(p)) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
            } else {
                row[x * 4] = p[2], row[x * 4 + 1] = p[1], row[x * 4 + 2] = p[0], row[x * 4 + 3] = p[3];
            }
        }
    }
    return out;
}

}  // namespace image::detail
