#include "banners/banner_picture.h"

#include <algorithm>
#include <mutex>

#include "banners/banner_feed.h"

namespace fireline {

using namespace platform;

namespace {

std::mutex threads_mutex;
std::vector<std::thread::id> threads_seen;

void note_thread() {
    std::lock_guard lock(threads_mutex);
    const auto id = std::this_thread::get_id();
    if (std::find(threads_seen.begin(), threads_seen.end(), id) == threads_seen.end()) threads_seen.push_back(id);
}

}  // namespace

PictureResult decode_banner(std::span<const std::uint8_t> bytes) {
    note_thread();
    return decode_picture(bytes, kBannerMaxSide);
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
