/*
 * Shrinks photo files to a requested box, re-encodes them and keeps the results in a
 * least-recently-used cache. Get reads the file's size and time, then Claim hands back the
 * matching entry or makes the caller the one that must fill it. That caller decodes without
 * holding the cache's lock, wakes the waiters and lets Settle list the entry and evict old ones.
 * The cache's lock guards the map, the order and the byte total; each entry's own lock guards its
 * result. Entries and pictures are held by shared pointer, so eviction or Clear leaves those in
 * use intact.
 */
#include "common/ScaledPictures.h"

#include <condition_variable>

#include "platform/ui/Widgets.h"

namespace tallyra {

struct TScaledPictures::TEntry {
    std::filesystem::file_time_type stamp;
    std::uintmax_t size = 0;
    std::mutex lock;
    std::condition_variable made;
    bool done = false;
    bool transient = false;  // a failure that says nothing of the file (busy, unreadable now)
    std::shared_ptr<const TScaledPicture> picture;
    std::string why;
    // Under the cache's lock:
    bool listed = false;
    // Points at this entry's key in recent_ and may be used only while listed is true.
    std::list<std::string>::iterator place;
    size_t cost = 0;
};

namespace {

constexpr int kJpegQuality = 85;

std::shared_ptr<const TScaledPicture> Make(const std::vector<std::uint8_t>& bytes, int width, int height,
                                           image::Fit fit) {
    const image::Bitmap small = image::DecodeToFit(bytes, width, height, fit);
    const bool clear = image::HasTransparency(small);
    // JPEG cannot store transparency, so a picture that has any is written as PNG.
    const std::vector<std::uint8_t> encoded =
        image::Encode(small, clear ? image::Format::Png : image::Format::Jpeg, {.jpegQuality = kJpegQuality});
    auto picture = std::make_shared<TScaledPicture>();
    picture->Bytes = std::make_shared<const std::string>(encoded.begin(), encoded.end());
    picture->Width = small.width;
    picture->Height = small.height;
    return picture;
}

}  // namespace

TScaledPictures::TScaledPictures(size_t maxBytes) : maxBytes_(maxBytes) {}

TScaledPictures& TScaledPictures::Process() {
    static TScaledPictures cache;
    return cache;
}

std::shared_ptr<TScaledPictures::TEntry> TScaledPictures::Claim(const std::string& key,
                                                                const std::filesystem::file_time_type& stamp,
                                                                std::uintmax_t size, bool& mine) {
    std::lock_guard guard(lock_);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second->stamp == stamp && it->second->size == size) {
        TEntry& e = *it->second;
        // The splice moves the node without invalidating place. An entry still being decoded is
        // not in the list yet, so there is nothing to move.
        if (e.listed) recent_.splice(recent_.begin(), recent_, e.place);
        mine = false;
        return it->second;
    }
    // The file has changed: the old entry must leave the list and the byte total before its map
    // slot is overwritten, or its bytes would stay counted and its key could be listed twice.
    if (it != entries_.end() && it->second->listed) {
        bytes_ -= it->second->cost;
        recent_.erase(it->second->place);
        it->second->listed = false;
    }
    auto entry = std::make_shared<TEntry>();
    entry->stamp = stamp;
    entry->size = size;
    entries_[key] = entry;
    mine = true;
    return entry;
}

void TScaledPictures::Settle(const std::string& key, const std::shared_ptr<TEntry>& entry) {
    std::lock_guard guard(lock_);
    auto it = entries_.find(key);
    // Clear during the decode also ends here; the waiters still get their result, since they hold
    // the entry itself.
    if (it == entries_.end() || it->second != entry) return;  // replaced meanwhile
    // With the entry gone, the next request tries the file again; callers already waiting on it
    // receive this failure.
    if (entry->transient) {
        entries_.erase(it);
        return;
    }
    // The key and the failure text count too, so remembered failures also use up the limit and are
    // evicted in their turn.
    entry->cost = key.size() + entry->why.size() + (entry->picture ? entry->picture->Bytes->size() : 0);
    recent_.push_front(key);
    entry->place = recent_.begin();
    entry->listed = true;
    bytes_ += entry->cost;
    // The newest entry stays even when it alone exceeds the limit: with a limit of 16384, a single
    // entry costing 20000 is kept until another one settles.
    while (bytes_ > maxBytes_ && recent_.size() > 1) {
        auto last = entries_.find(recent_.back());
        bytes_ -= last->second->cost;
        last->second->listed = false;
        entries_.erase(last);
        recent_.pop_back();
    }
}

std::shared_ptr<const TScaledPicture> TScaledPictures::Get(const std::filesystem::path& file, int width, int height,
                                                           image::Fit fit, std::string* why) {
    auto fail = [&](std::string reason) -> std::shared_ptr<const TScaledPicture> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail(ec.message());
    const std::filesystem::file_time_type stamp = std::filesystem::last_write_time(file, ec);
    if (ec) return fail(ec.message());
    if (size > kMaxFileBytes) return fail("the file is too large to show");
    // Each box and fit has its own entry: the same file at 300 by 280 ends in "300x280s" when
    // stretched and "300x280k" otherwise.
    const std::string key = file.string() + '\n' + std::to_string(width) + 'x' + std::to_string(height) +
                            (fit == image::Fit::Stretch ? "s" : "k");
    bool mine = false;
    std::shared_ptr<TEntry> entry = Claim(key, stamp, size, mine);
    if (mine) {
        std::shared_ptr<const TScaledPicture> picture;
        std::string reason;
        // A file that cannot be read now, or a decoder that is busy, says nothing of the
        // picture; a picture that cannot be decoded stays so while the file is unchanged.
        bool transient = true;
        try {
            const std::vector<std::uint8_t> bytes = image::ReadFileBytes(file.string());
            try {
                picture = Make(bytes, width, height, fit);
                transient = false;
            } catch (const image::ImageBusy&) {
                // Rethrown to the outer catch so that transient stays true; the next handler would
                // record it as a lasting failure.
                throw;
            } catch (const image::ImageError& e) {
                reason = e.what();
                transient = false;
            }
        } catch (const std::exception& e) {
            reason = e.what();
        }
        {
            std::lock_guard guard(entry->lock);
            entry->picture = std::move(picture);
            entry->why = std::move(reason);
            entry->transient = transient;
            entry->done = true;
        }
        entry->made.notify_all();
        Settle(key, entry);
    }
    // The caller that filled the entry passes straight through, because done is already true.
    std::unique_lock wait(entry->lock);
    entry->made.wait(wait, [&] { return entry->done; });
    if (!entry->picture) return fail(entry->why);
    return entry->picture;
}

size_t TScaledPictures::CachedBytes() const {
    std::lock_guard guard(lock_);
    return bytes_;
}

size_t TScaledPictures::Count() const {
    std::lock_guard guard(lock_);
    return recent_.size();
}

void TScaledPictures::Clear() {
    std::lock_guard guard(lock_);
    entries_.clear();
    recent_.clear();
    bytes_ = 0;
}

bool ShowScaledPicture(ui::TUniImage& image, const std::filesystem::path& file, std::string* why) {
    const image::Fit fit = image.Fit == ui::pfStretch ? image::Fit::Stretch : image::Fit::KeepAspect;
    // A control of 150 by 140 asks for 300 by 280; a width or height of zero or less counts as 1
    // and asks for 2.
    auto picture = TScaledPictures::Process().Get(file, 2 * std::max(1, int(image.Width)),
                                                  2 * std::max(1, int(image.Height)), fit, why);
    if (picture && image.SetSharedPicture(picture->Bytes)) return true;
    image.ClearPicture();
    return false;
}

}  // namespace tallyra
