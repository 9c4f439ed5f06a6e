#pragma once
// Photos shown smaller than they are stored (the shop's item cards, the item page): each is
// read, decoded and shrunk once per size, and the small picture is kept in one bounded
// process-wide cache; every image control that shows it, in any session, points into the
// cache instead of holding a copy.
//
//     ShowScaledPicture(card.Photo, folder / name);   // scaled to the control's box and fit
//
// An entry is known by the file's path, its modification time and size, and the box: a
// photo replaced on disk is read again, an unchanged one never. A file that is no picture
// we read is remembered as such while it is unchanged, so a damaged or hostile photo costs
// one decode, not one per visitor. Many sessions asking for the same photo at once wait for
// the one decode. The decoding itself runs under the picture layer's process-wide limits.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/image/Image.h"

namespace tallyra {

namespace ui {
class TUniImage;
}

struct TScaledPicture {
    std::shared_ptr<const std::string> Bytes;  // a JPEG, or a PNG when the picture has transparency
    int Width = 0, Height = 0;
};

class TScaledPictures {
public:
    // maxBytes bounds the encoded pictures kept; the least recently used go first.
    explicit TScaledPictures(size_t maxBytes = 64u * 1024 * 1024);

    // The program's cache, shared by every session.
    static TScaledPictures& Process();

    // The picture of file fitted into a box of width by height; null when the file is
    // missing, too large to read or no picture we read (why, when given, says which).
    std::shared_ptr<const TScaledPicture> Get(const std::filesystem::path& file, int width, int height, image::Fit fit,
                                              std::string* why = nullptr);

    size_t CachedBytes() const;
    size_t Count() const;
    void Clear();

    // Photo files larger than this are not read at all.
    static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024 * 1024;

private:
    struct TEntry;
    std::shared_ptr<TEntry> Claim(const std::string& key, const std::filesystem::file_time_type& stamp,
                                  std::uintmax_t size, bool& mine);
    void Settle(const std::string& key, const std::shared_ptr<TEntry>& entry);

    const size_t maxBytes_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, std::shared_ptr<TEntry>> entries_;
    std::list<std::string> recent_;  // most recently used first
    size_t bytes_ = 0;
};

// Shows file in the control, fitted to the control's size (stretched for pfStretch, kept in
// proportion otherwise) at twice its pixels, so that it stays sharp on dense screens. False,
// with the control cleared, when the picture cannot be shown; why, when given, says why.
bool ShowScaledPicture(ui::TUniImage& image, const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace tallyra
