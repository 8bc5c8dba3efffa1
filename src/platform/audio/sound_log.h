#pragma once
// Every start of a sound, for the state snapshot.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct SoundStart {
    std::uint64_t frame = 0;
    std::string object;  // path
    std::string clip;    // resource path
    bool one_shot = false;
    float volume = 1, pitch = 1;
};

struct SoundLog {
    std::vector<SoundStart> starts;
};

}  // namespace platform
