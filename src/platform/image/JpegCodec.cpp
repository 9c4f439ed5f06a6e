// JPEG through libjpeg(-turbo). libjpeg reports errors by calling a function that must not
// return; we leave with longjmp to a point in the same function, and every object with a
// destructor is made before that point so none is skipped.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "platform/image/ImageCodecs.h"

namespace image::detail {
namespace {

// libjpeg knows only the mgr part. The jump point and the message travel behind it, so the error
// callback can reach both from the pointer that libjpeg hands back.
struct JpegError {
    // Must stay the first member: OnJpegError casts the pointer to mgr back to the whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    // info->err was set to &err.mgr, which has the same address as the JpegError around it.
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    // Makes setjmp in the decoder or encoder return a second time, now with 1, which takes its
    // failure branch. The text has to be formatted before this, while info still describes the
    // error.
    std::longjmp(err->jump, 1);
}

// Replaces libjpeg's default, which prints to stderr. Warnings therefore leave no trace and do not
// stop the work; only errors do.
void IgnoreJpegMessage(j_common_ptr) {}

}  // namespace

namespace {

// The largest JPEG scaling (1/8, 1/4, 1/2) whose picture still covers the fitted size.
int ScaleDenominator(const jpeg_decompress_struct& info, int boxWidth, int boxHeight, Fit fit) {
    // No box means full size, which is also what DecodeJpeg's default arguments ask for.
    if (boxWidth <= 0 || boxHeight <= 0) return 1;
    int w = 0, h = 0;
    // Tries the strongest reduction first and rounds up as libjpeg does. For a 1600x1200 picture
    // fitted to 150x113, 1/8 gives 200x150, which covers both sides, so 8 is returned. Had the
    // fitted width been 300, 1/8 would be too narrow and 1/4 (400x300) would be taken.
    FittedSize(int(info.image_width), int(info.image_height), boxWidth, boxHeight, fit, w, h);
    for (int denominator : {8, 4, 2})
        if ((info.image_width + denominator - 1) / denominator >= unsigned(w) &&
            (info.image_height + denominator - 1) / denominator >= unsigned(h))
            return denominator;
    return 1;
}

}  // namespace

// The result may still be larger than the box: only libjpeg's coarse scaling happens here, and the
// exact fit is left to the caller. Errors inside libjpeg and a refused size or turn both run
// through the same clean-up before anything is thrown.
Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes, int boxWidth, int boxHeight, Fit fit) {
    Bitmap out;
    std::vector<std::uint8_t> row;
    std::optional<DecodeTurn> turn;
    std::string refusal;  // a C++ error met between setjmp and the end: thrown after clean-up
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.output_message = IgnoreJpegMessage;
    volatile bool failed = false;
    if (setjmp(err.jump)) {
        failed = true;
    } else {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        // CMYK pictures (from print shops) come inverted from Adobe tools; libjpeg gives
        // them as stored, so they are converted below; everything else arrives as RGB.
        info.out_color_space =
            info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_RGB;
        info.scale_num = 1;
        // Needs the header's dimensions, so it comes after jpeg_read_header, and it must be set
        // before the output size is calculated.
        info.scale_denom = unsigned(ScaleDenominator(info, boxWidth, boxHeight, fit));
        // Fills output_width and output_height without starting the decoder, so the turn can be
        // taken before the large allocations.
        jpeg_calc_output_dimensions(&info);
        try {
            // The size limit applies to the stored picture, while the turn counts just the scaled
            // pixels that will be held.
            CheckDimensions(info.image_width, info.image_height);
            turn.emplace(std::int64_t(info.output_width) * info.output_height);
        } catch (const ImageError& e) {
            // Kept as text instead of leaving the function here, since the decompressor must be
            // destroyed first.
            refusal = e.what();
        }
        if (refusal.empty()) {
            jpeg_start_decompress(&info);
            out.width = int(info.output_width);
            out.height = int(info.output_height);
            out.rgba.resize(std::size_t(out.width) * out.height * 4);
            row.resize(std::size_t(out.width) * info.output_components);
            while (info.output_scanline < info.output_height) {
                JSAMPROW rows[1] = {row.data()};
                // Read before the call below, which advances output_scanline.
                int y = int(info.output_scanline);
                jpeg_read_scanlines(&info, rows, 1);
                std::uint8_t* o = out.pixel(0, y);
                for (int x = 0; x < out.width; ++x, o += 4) {
                    const std::uint8_t* p = row.data() + std::size_t(x) * info.output_components;
                    if (info.out_color_space == JCS_CMYK) {
                        bool inverted = info.saw_Adobe_marker;
                        // With the Adobe marker, 255 means no ink, so the values multiply
                        // directly: 128 with k 128 gives 128 * 128 / 255 = 64. Without it, 255
                        // means full ink and both are turned round first.
                        int k = inverted ? p[3] : 255 - p[3];
                        for (int c = 0; c < 3; ++c) o[c] = std::uint8_t((inverted ? p[c] : 255 - p[c]) * k / 255);
                    } else {
                        o[0] = p[0], o[1] = p[1], o[2] = p[2];
                    }
                    o[3] = 0xFF;
                }
            }
            // Allowed only once all scanlines are read; libjpeg treats an earlier call as an
            // error. A refused picture skips it and is just destroyed.
            jpeg_finish_decompress(&info);
        }
    }
    jpeg_destroy_decompress(&info);
    if (failed) throw ImageError(std::string("JPEG: ") + err.message);
    if (!refusal.empty()) throw ImageError(refusal);
    return out;
}

}  // namespace image::detail

namespace image::detail {

// Writes RGB, or one gray channel holding only 0 and 255 when monochrome is asked for. Rows are
// converted one at a time, so only a single row is held besides the compressed output.
std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, const EncodeOptions& options) {
    std::vector<std::uint8_t> result, row;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.output_message = IgnoreJpegMessage;
    // Sized for RGB; the gray case uses just the first third, one byte per pixel.
    row.resize(std::size_t(bitmap.width) * 3);
    volatile bool failed = false;
    if (setjmp(err.jump)) {
        failed = true;
    } else {
        jpeg_create_compress(&info);
        // Given a null buffer, libjpeg allocates one itself with malloc and leaves it to us to
        // free.
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = JDIMENSION(bitmap.width);
        info.image_height = JDIMENSION(bitmap.height);
        bool gray = options.monochrome;
        info.input_components = gray ? 1 : 3;
        info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
        // Derives its settings from in_color_space, so that must be set first; quality and density
        // come after, or the defaults would overwrite them.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, std::clamp(options.jpegQuality, 1, 100), TRUE);
        info.density_unit = 1;
        // Unit 1 is dots per inch. The file stores the density in 16 bits, hence the upper bound.
        info.X_density = info.Y_density = UINT16(std::clamp(options.pixelsPerInch, 1, 65535));
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            const std::uint8_t* p = bitmap.pixel(0, int(info.next_scanline));
            for (int x = 0; x < bitmap.width; ++x, p += 4) {
                // JPEG has no transparency: transparent parts go onto white.
                std::uint8_t rgb[3];
                // A channel of 200 at alpha 128 becomes (200 * 128 + 255 * 127) / 255 = 227.
                for (int c = 0; c < 3; ++c) rgb[c] = std::uint8_t((p[c] * p[3] + 255 * (255 - p[3])) / 255);
                if (gray) {
                    row[x] = IsLightPixel(p) ? 255 : 0;
                } else {
                    std::copy(rgb, rgb + 3, row.data() + std::size_t(x) * 3);
                }
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        // Flushes the last bytes and sets the final buffer and size, so both are read only after
        // it.
        jpeg_finish_compress(&info);
    }
    jpeg_destroy_compress(&info);
    if (buffer) {
        if (!failed) result.assign(buffer, buffer + size);
        std::free(buffer);
    }
    if (failed) throw ImageError(std::string("JPEG: ") + err.message);
    return result;
}

}  // namespace image::detail
