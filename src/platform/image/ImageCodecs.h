// The codec entry points behind Image.h; only the image layer includes this.
#pragma once

#include "platform/image/Image.h"

namespace image::detail {

Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes);
Bitmap DecodePng(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, const EncodeOptions& options);
std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap, const EncodeOptions& options);
Bitmap DecodeGif(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeGif(const Bitmap& bitmap, const EncodeOptions& options);
Bitmap DecodeBmp(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap, const EncodeOptions& options);
Bitmap DecodeTiff(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeTiff(const Bitmap& bitmap, const EncodeOptions& options);

// The one black-or-white rule of 1-bit pictures: the pixel laid on white, then its
// luminance against the middle grey.
inline bool IsLightPixel(const std::uint8_t* rgba) {
    int luma = 0;
    const int weights[3] = {299, 587, 114};
    for (int c = 0; c < 3; ++c) luma += weights[c] * ((rgba[c] * rgba[3] + 255 * (255 - rgba[3])) / 255);
    return luma >= 128 * 1000;
}

// Throws when width by height is empty or above kMaxPixels.
void CheckDimensions(std::int64_t width, std::int64_t height);

}  // namespace image::detail
