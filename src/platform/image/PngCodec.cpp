// PNG through libpng's simplified interface, which handles every colour type, bit depth,
// palette and transparency chunk and reports errors as values.
#include <png.h>

#include <optional>

#include "platform/image/ImageCodecs.h"

namespace image::detail {

Bitmap DecodePng(std::span<const std::uint8_t> bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw ImageError(std::string("PNG: ") + png.message);
    std::optional<DecodeTurn> turn;
    try {
        CheckDimensions(png.width, png.height);
        turn.emplace(std::int64_t(png.width) * png.height);
    } catch (...) {
        png_image_free(&png);
        throw;
    }
    png.format = PNG_FORMAT_RGBA;
    Bitmap out;
    out.width = int(png.width);
    out.height = int(png.height);
    out.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
        std::string why = png.message;
        png_image_free(&png);
        throw ImageError("PNG: " + why);
    }
    return out;
}

}  // namespace image::detail

namespace image::detail {

std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap, const EncodeOptions& options) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(bitmap.width);
    png.height = png_uint_32(bitmap.height);
    std::vector<std::uint8_t> gray;
    const void* pixels = bitmap.rgba.data();
    png.format = PNG_FORMAT_RGBA;
    if (options.monochrome) {
        // The simplified writer has no 1-bit mode; an 8-bit gray of only black and white
        // compresses to about the same size and reads back as the same picture.
        png.format = PNG_FORMAT_GRAY;
        gray.resize(std::size_t(bitmap.width) * bitmap.height);
        for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = IsLightPixel(bitmap.rgba.data() + i * 4) ? 255 : 0;
        pixels = gray.data();
    }
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, pixels, 0, nullptr))
        throw ImageError(std::string("PNG: ") + png.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr))
        throw ImageError(std::string("PNG: ") + png.message);
    out.resize(size);
    return out;
}

}  // namespace image::detail
