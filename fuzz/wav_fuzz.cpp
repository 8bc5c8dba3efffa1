// Sound files: any bytes give a sound or a clear error.
#include "platform/wav/wav.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::SoundResult r = platform::decode_wav({data, size});
    // Exactly one of the two must be present: the sides are equal when a result has both a sound
    // and an error, or neither.
    if (r.sound.has_value() == !r.error.empty()) std::abort();
    if (r.sound) {
        if (r.sound->channels <= 0 || r.sound->sample_rate <= 0) std::abort();
        // Samples must share out evenly among the channels: 7 samples over 2 channels leave 1 and
        // abort.
        if (r.sound->samples.size() % static_cast<std::size_t>(r.sound->channels) != 0) std::abort();
        for (float s : r.sound->samples)
            if (!std::isfinite(s) || s < -1.0001f || s > 1.0001f) std::abort();
    }
    return 0;
}
