/*
 * Counts sound starts by clip and keeps the latest ones in a queue of limited length. record
 * counts before it looks at the capacity, so totals stay exact when no details are kept. since
 * turns an earlier total into an offset in the queue.
 */
#include "platform/audio/sound_log.h"

#include <algorithm>

namespace platform {

void SoundLog::record(SoundStart s) {
    ++total_;
    if (auto it = counts_.find(s.clip); it != counts_.end()) ++it->second;
    else counts_.emplace(s.clip, 1);
    if (capacity_ == 0) return;
    if (kept_.size() == capacity_) kept_.pop_front();
    kept_.push_back(std::move(s));
}

std::uint64_t SoundLog::count(std::string_view clip) const {
    auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second;
}

void SoundLog::keep_details(std::size_t capacity) {
    capacity_ = capacity;
    while (kept_.size() > capacity_) kept_.pop_front();
}

std::vector<SoundStart> SoundLog::since(std::uint64_t mark) const {
    // kept_ holds the starts numbered total_ - kept_.size() up to total_ - 1.
    const std::uint64_t first = total_ - kept_.size();
    // With a total of 10 and 4 kept, first is 6: mark 8 skips 2, mark 3 skips none.
    const std::uint64_t skip = mark > first ? std::min<std::uint64_t>(mark - first, kept_.size()) : 0;
    return {kept_.begin() + static_cast<std::ptrdiff_t>(skip), kept_.end()};
}

}  // namespace platform
