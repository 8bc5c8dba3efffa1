/*
 * Decodes banner pictures within the size limits and encodes them as PNG, noting the thread each
 * time. The list of threads is the only shared state; a mutex guards it because the work and the
 * queries may come from different threads.
 */
#include "banners/banner_picture.h"

#include <algorithm>
#include <mutex>

#include "banners/banner_feed.h"
#include "platform/files/data_folder.h"

namespace fireline {

using namespace platform;

namespace {

std::mutex threads_mutex;
std::vector<std::thread::id> threads_seen;

void note_thread() {
    std::lock_guard lock(threads_mutex);
    const auto id = std::this_thread::get_id();
    // A thread is listed once, however many pictures it handles.
    if (std::find(threads_seen.begin(), threads_seen.end(), id) == threads_seen.end()) threads_seen.push_back(id);
}

}  // namespace

BannerDecode decode_banner(std::span<const std::uint8_t> bytes) {
    note_thread();
    BannerDecode d;
    d.result = decode_picture_within(bytes, kBannerKeptWidth, kBannerKeptHeight, kBannerMaxSide);
    int w = 0, h = 0;
    // The original size is read from the bytes again, since the decoded picture has only its final
    // size; scaled stays empty when the two match.
    if (d.result.picture && picture_size(bytes, w, h) &&
        (w != d.result.picture->width || h != d.result.picture->height))
        d.scaled = std::to_string(w) + "x" + std::to_string(h) + " scaled down to " +
                   std::to_string(d.result.picture->width) + "x" + std::to_string(d.result.picture->height);
    return d;
}

BannerDecode load_banner_file(const std::filesystem::path& file) {
    std::string why;
    const auto bytes = read_file_capped(file, kBannerPictureBytes, why);
    // A failed read takes the same form as a failed decode, with the reason in the result, so
    // callers check one place.
    if (!bytes) return {PictureResult{std::nullopt, why}, {}};
    return decode_banner(*bytes);
}

std::vector<std::uint8_t> encode_banner(const Picture& picture) {
    note_thread();
    return encode_png(picture);
}

std::vector<std::thread::id> banner_picture_threads() {
    std::lock_guard lock(threads_mutex);
    return threads_seen;
}

void forget_banner_picture_threads() {
    std::lock_guard lock(threads_mutex);
    threads_seen.clear();
}

}  // namespace fireline
