#pragma once
// RIFF/WAVE reading and writing: what the sound tool writes and what the audio loads; Ogg Vorbis reading for the
// browser's compressed download.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct Sound {
    int sample_rate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1
    // Or, once kept_as_16_bit(), the same values as 16-bit steps (sample = step / 32768): half the memory.
    std::vector<std::int16_t> steps;

    double seconds() const;
    std::size_t sample_count() const { return steps.empty() ? samples.size() : steps.size(); }
    float sample(std::size_t i) const { return steps.empty() ? samples[i] : static_cast<float>(steps[i]) / 32768.0f; }
    // A sound read from 16-bit samples (a WAV or Ogg file) moves them into `steps`, exactly; any other stays.
    void keep_as_16_bit();
};

struct SoundResult {
    std::optional<Sound> sound;
    std::string error;  // set when sound is empty
};

// Reads 16-bit PCM and 32-bit float, mono or stereo (plain or extensible format chunk).
// Unknown chunks are skipped; anything short or malformed gives an error, never a partial sound.
SoundResult decode_wav(std::span<const std::uint8_t> bytes);
SoundResult load_wav_file(const std::filesystem::path& file);

// Ogg Vorbis, mono or stereo, decoded whole (stb_vorbis); a broken stream gives an error, never a partial sound.
SoundResult decode_ogg(std::span<const std::uint8_t> bytes);
// By the file's extension: ".ogg" is Ogg Vorbis, anything else RIFF/WAVE.
SoundResult load_sound_file(const std::filesystem::path& file);

// 16-bit PCM, rounded to nearest and clamped; no dither, so the same input always gives the same bytes.
std::vector<std::uint8_t> encode_wav16(const Sound& sound);

}  // namespace platform
