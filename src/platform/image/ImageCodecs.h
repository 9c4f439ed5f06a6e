// The codec entry points behind Image.h; only the image layer includes this.
#pragma once

#include "platform/image/Image.h"

namespace image::detail {

// With a box (0: the full size), the decoder reads the picture at 1/2, 1/4 or 1/8 of its size
// (JPEG's own scaling) as long as that still covers the picture's fitted size in the box.
Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes, int boxWidth = 0, int boxHeight = 0, Fit fit = Fit::Stretch);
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

// A decoder's turn under the process's DecodeLimits, held while it works: taken after the
// picture's size is known and before its pixels are allocated. Throws ImageError when the
// turn does not come within the limits' wait, or when `pixels` could never fit.
class DecodeTurn {
public:
    explicit DecodeTurn(std::int64_t pixels);
    ~DecodeTurn();
    DecodeTurn(const DecodeTurn&) = delete;
    DecodeTurn& operator=(const DecodeTurn&) = delete;

private:
    std::int64_t pixels_;
};

}  // namespace image::detail
