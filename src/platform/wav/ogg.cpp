// Ogg Vorbis through stb_vorbis: the browser's download carries its sounds compressed (tools/web/pack).
#include <climits>
#include <cstdlib>
#include <fstream>

#include "platform/wav/wav.h"

// A system header to the build (-isystem): its own warnings stay out of ours.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace platform {

// Decodes in one call to stb_vorbis, which allocates the 16-bit output itself; the buffer then
// belongs to this function, so every way out after the call frees it.
SoundResult decode_ogg(std::span<const std::uint8_t> bytes) {
    // The library takes the length as an int, so a larger size must be turned away before the cast
    // below.
    if (bytes.size() < 4 || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return SoundResult{std::nullopt, "ogg: not an Ogg Vorbis stream (" + std::to_string(bytes.size()) + " bytes)"};
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm) {
        // The buffer may be null here, which free() accepts.
        std::free(pcm);
        return SoundResult{std::nullopt, "ogg: not an Ogg Vorbis stream, or a broken one"};
    }
    if ((channels != 1 && channels != 2) || rate <= 0) {
        std::free(pcm);
        return SoundResult{std::nullopt, "ogg: " + std::to_string(channels) + " channels at " + std::to_string(rate) +
                                             " Hz (mono or stereo only)"};
    }
    Sound s;
    s.sample_rate = rate;
    s.channels = channels;
    // A frame holds one sample per channel, so 100 stereo frames are 200 values in pcm.
    const std::size_t n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    s.samples.resize(n);
    // Dividing by a power of two loses nothing: 16384 becomes exactly 0.5, so keep_as_16_bit() can
    // get the same step back.
    for (std::size_t i = 0; i < n; ++i) s.samples[i] = static_cast<float>(pcm[i]) / 32768.0f;
    std::free(pcm);
    return SoundResult{std::move(s), {}};
}

SoundResult load_sound_file(const std::filesystem::path& file) {
    if (file.extension() != ".ogg") return load_wav_file(file);
    std::ifstream in(file, std::ios::binary);
    if (!in) return SoundResult{std::nullopt, "ogg: cannot open " + file.string()};
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return SoundResult{std::nullopt, "ogg: read error on " + file.string()};
    SoundResult r = decode_ogg(bytes);
    // The decoder sees only bytes, so the path is added here.
    if (!r.sound) r.error += " (" + file.string() + ")";
    return r;
}

}  // namespace platform
