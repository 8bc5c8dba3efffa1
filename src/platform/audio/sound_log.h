#pragma once
// Sound starts, for the state snapshot and the tests: every start is counted per clip; the details of the
// latest starts are kept only when asked for (a snapshot is wanted), and then only so many, so a long run of
// full-automatic fire does not grow memory.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SoundStart {
    std::uint64_t frame = 0;
    std::string object;  // path
    std::string clip;    // resource path
    bool one_shot = false;
    float volume = 1, pitch = 1;
};

class SoundLog {
public:
    // Counts the start; keeps its details when details are kept.
    void record(SoundStart s);

    // Starts of clip since the world began, exact whatever is kept.
    std::uint64_t count(std::string_view clip) const;
    const std::map<std::string, std::uint64_t, std::less<>>& counts() const { return counts_; }
    // Every start since the world began; a mark for since().
    std::uint64_t total() const { return total_; }

    // Keeps the details of the latest capacity starts from now on (0, the default: none).
    void keep_details(std::size_t capacity);
    std::size_t capacity() const { return capacity_; }
    // The kept starts, oldest first.
    const std::deque<SoundStart>& starts() const { return kept_; }
    // The kept starts from the mark (a total() taken earlier) on.
    std::vector<SoundStart> since(std::uint64_t mark) const;

private:
    std::map<std::string, std::uint64_t, std::less<>> counts_;
    std::deque<SoundStart> kept_;
    std::size_t capacity_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace platform
