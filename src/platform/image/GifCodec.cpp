// GIF through giflib. Only the first frame of an animation is decoded (a still picture is
// all a screen or report shows); writing quantises to at most 256 colours.
#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <optional>

#include "platform/image/ImageCodecs.h"

namespace image::detail {
namespace {

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

int ReadGif(GifFileType* gif, GifByteType* to, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    std::size_t take = std::min<std::size_t>(std::size_t(n), r->bytes.size() - r->pos);
    std::memcpy(to, r->bytes.data() + r->pos, take);
    r->pos += take;
    return int(take);
}

int WriteGif(GifFileType* gif, const GifByteType* from, int n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), from, from + n);
    return n;
}

struct CloseDecoder {
    void operator()(GifFileType* gif) const {
        int ignored;
        DGifCloseFile(gif, &ignored);
    }
};

std::string Why(int code) {
    const char* text = GifErrorString(code);
    return std::string("GIF: ") + (text ? text : "damaged file");
}

}  // namespace

// Every frame's size and place are checked against the pixel limit as its descriptor is
// read, before anything of it is decoded: a small canvas says nothing of the frames on it.
// Only the first frame's pixels are decoded; the later frames' data are skipped unread.
Bitmap DecodeGif(std::span<const std::uint8_t> bytes) {
    Reader reader{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, CloseDecoder> gif(DGifOpen(&reader, ReadGif, &error));
    if (!gif) throw ImageError(Why(error));
    CheckDimensions(gif->SWidth, gif->SHeight);
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    std::vector<GifPixelType> raster;
    GifImageDesc first{};
    bool haveFrame = false;
    std::optional<DecodeTurn> turn;
    for (GifRecordType type = UNDEFINED_RECORD_TYPE; type != TERMINATE_RECORD_TYPE;) {
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) throw ImageError(Why(gif->Error));
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) throw ImageError(Why(gif->Error));
            if (code == GRAPHICS_EXT_FUNC_CODE && block && !haveFrame) DGifExtensionToGCB(block[0], block + 1, &gcb);
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) throw ImageError(Why(gif->Error));
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) != GIF_OK) throw ImageError(Why(gif->Error));
            const GifImageDesc& d = gif->Image;
            CheckDimensions(d.Width, d.Height);
            // The frame's far corner, measured from the canvas's origin, within the limit too.
            if (std::int64_t(d.Left) + d.Width > 0xFFFF || std::int64_t(d.Top) + d.Height > 0xFFFF ||
                (std::int64_t(d.Left) + d.Width) * (std::int64_t(d.Top) + d.Height) > kMaxPixels)
                throw ImageError("GIF: a frame lies outside the picture");
            if (haveFrame) {
                int codeSize = 0;
                GifByteType* block = nullptr;
                if (DGifGetCode(gif.get(), &codeSize, &block) != GIF_OK) throw ImageError(Why(gif->Error));
                while (block)
                    if (DGifGetCodeNext(gif.get(), &block) != GIF_OK) throw ImageError(Why(gif->Error));
                continue;
            }
            // The canvas (four bytes a pixel) and the frame's indices (one a pixel).
            turn.emplace(std::int64_t(gif->SWidth) * gif->SHeight + (std::int64_t(d.Width) * d.Height + 3) / 4);
            first = d;
            raster.resize(std::size_t(d.Width) * d.Height);
            // Interlaced frames arrive in four passes of rows.
            static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < (d.Interlace ? 4 : 1); ++pass)
                for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1)
                    if (DGifGetLine(gif.get(), raster.data() + std::size_t(y) * d.Width, d.Width) != GIF_OK)
                        throw ImageError(Why(gif->Error));
            haveFrame = true;
        }
    }
    if (!haveFrame || gif->ImageCount < 1) throw ImageError("GIF: no picture in the file");
    // The reader keeps its own copy of each frame's colour table (the one of the frame being
    // read is replaced by the next frame's).
    const ColorMapObject* map =
        gif->SavedImages[0].ImageDesc.ColorMap ? gif->SavedImages[0].ImageDesc.ColorMap : gif->SColorMap;
    if (!map) throw ImageError("GIF: no colour table");

    // The logical screen starts transparent; the frame is laid where its descriptor says,
    // clipped to the screen.
    Bitmap out(gif->SWidth, gif->SHeight);
    std::fill(out.rgba.begin(), out.rgba.end(), 0);
    const GifImageDesc& d = first;
    for (int y = 0; y < d.Height; ++y) {
        int sy = d.Top + y;
        if (sy < 0 || sy >= out.height) continue;
        for (int x = 0; x < d.Width; ++x) {
            int sx = d.Left + x;
            if (sx < 0 || sx >= out.width) continue;
            int index = raster[std::size_t(y) * d.Width + x];
            if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
            const GifColorType& c = map->Colors[index];
            std::uint8_t* p = out.pixel(sx, sy);
            p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
        }
    }
    return out;
}

std::vector<std::uint8_t> EncodeGif(const Bitmap& bitmap, const EncodeOptions& options) {
    const std::size_t n = std::size_t(bitmap.width) * bitmap.height;
    std::vector<GifByteType> indices(n), planes[3];
    GifColorType colours[256]{};
    int colourCount = 256;
    if (options.monochrome) {
        colourCount = 2;
        colours[1] = {255, 255, 255};
        for (std::size_t i = 0; i < n; ++i) indices[i] = IsLightPixel(bitmap.rgba.data() + i * 4) ? 1 : 0;
    } else {
        // GIF has no partial transparency: pixels are laid on white first.
        for (auto& plane : planes) plane.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* p = bitmap.rgba.data() + i * 4;
            for (int c = 0; c < 3; ++c) planes[c][i] = GifByteType((p[c] * p[3] + 255 * (255 - p[3])) / 255);
        }
        if (GifQuantizeBuffer(unsigned(bitmap.width), unsigned(bitmap.height), &colourCount, planes[0].data(),
                              planes[1].data(), planes[2].data(), indices.data(), colours) != GIF_OK)
            throw ImageError("GIF: cannot reduce the colours");
    }
    int bits = 1;
    while ((1 << bits) < colourCount) ++bits;
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteGif, &error);
    if (!gif) throw ImageError(Why(error));
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours);
    bool ok = map && EGifPutScreenDesc(gif, bitmap.width, bitmap.height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, bitmap.width, bitmap.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < bitmap.height; ++y)
        ok = EGifPutLine(gif, indices.data() + std::size_t(y) * bitmap.width, bitmap.width) == GIF_OK;
    if (!ok) error = gif->Error;
    GifFreeMapObject(map);
    int closeError = 0;
    if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) ok = false, error = closeError;
    if (!ok) throw ImageError(Why(error));
    return out;
}

}  // namespace image::detail
