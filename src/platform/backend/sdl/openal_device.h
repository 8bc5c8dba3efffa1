#pragma once
// Voices on OpenAL Soft: a fixed pool of sources, one buffer per decoded clip, and a device that stays open and
// mixing from start-up so the first shot does not pay for waking the sound card.
//
// Two ways to open it: the default output (the game), or a loopback device that mixes only when render() is called
// (tests and the latency benchmark, no sound card needed).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/audio_device.h"

namespace platform {

struct Sound;

enum class LoopbackFormat { float32, int16 };

struct OpenAlOptions {
    int sources = 48;
    // Where the low-latency OpenAL Soft settings are written before the device opens (empty: the temp folder).
    std::filesystem::path config_dir;
    // OpenAL Soft's output limiter (ALC_SOFT_output_limiter, where there is one): -1 on for a sound card and off
    // for the loopback device (its 1 ms look-ahead would blur tests' sample-exact starts and stops), 0 off, 1 on.
    int output_limiter = -1;
};

// Writes OpenAL Soft's low-latency settings (two periods of 256 frames) into dir (empty: the temp folder) and points
// ALSOFT_CONF at them. The file, or empty when the player has set ALSOFT_CONF already or nothing could be written.
std::filesystem::path write_openal_config(const std::filesystem::path& dir);

class OpenAlDevice final : public AudioDevice {
public:
    // The system's default output. Null, with the reason in *error, when no device opens.
    // OpenAL Soft reads its settings once per process, at its first call: open this before anything else touches it.
    static std::unique_ptr<OpenAlDevice> open_default(const OpenAlOptions& options = {}, std::string* error = nullptr);
    // Interleaved stereo at the given rate, mixed only by render().
    static std::unique_ptr<OpenAlDevice> open_loopback(int sample_rate = 44100,
                                                       LoopbackFormat format = LoopbackFormat::float32,
                                                       const OpenAlOptions& options = {}, std::string* error = nullptr);
    ~OpenAlDevice() override;
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    VoiceId play(const AudioClip& clip, const VoiceParams& p) override;
    void set(VoiceId v, float volume, float pitch) override;
    void stop(VoiceId v) override;
    bool playing(VoiceId v) const override;
    double position(VoiceId v) const override;
    void advance(double real_dt) override;
    void pause_all(bool paused) override;

    // Loopback only: mixes the next frames (two samples each, left and right). False on a real device or a
    // format other than the one it was opened with.
    bool render(float* interleaved, int frames);
    bool render(std::int16_t* interleaved, int frames);

    // Loopback only: from now on every advance() mixes its frame's worth of output into a recording (the world
    // then plays into it as it would into a sound card), until take_recording() hands it over.
    void record_frames(bool on) { recording_ = on; }
    std::vector<float> take_recording() { return std::exchange(recorded_, {}); }

    // OpenAL Soft's output limiter (ALC_SOFT_output_limiter) is on: the sum never clips.
    bool limiter() const;

    bool loopback() const { return loopback_; }
    int sample_rate() const { return sample_rate_; }
    std::size_t pool_size() const { return slots_.size(); }
    std::size_t voice_count() const;
    std::size_t buffer_count() const { return buffers_.size(); }

private:
    struct Slot {
        unsigned source = 0;
        VoiceId voice = 0;  // 0: free
        std::uint64_t started = 0;
        bool loop = false;
        bool held = false;  // started or paused while everything is paused: plays on resume
    };
    struct Buffer {
        std::shared_ptr<const Sound> sound;  // kept so the address is never reused by another clip
        unsigned id = 0;
    };

    OpenAlDevice() = default;
    bool init(void* device, bool loopback, int rate, LoopbackFormat format, const OpenAlOptions& options,
              std::string* error);
    void make_current() const;
    unsigned buffer_for(const std::shared_ptr<const Sound>& s);
    Slot* find(VoiceId v);
    const Slot* find(VoiceId v) const;
    bool source_running(const Slot& s) const;
    void release(Slot& s);

    // ALCdevice / ALCcontext; opaque here because their struct names differ between OpenAL Soft releases.
    void* device_ = nullptr;
    void* context_ = nullptr;
    bool loopback_ = false;
    LoopbackFormat format_ = LoopbackFormat::float32;
    int sample_rate_ = 0;
    std::vector<Slot> slots_;
    std::unordered_map<const Sound*, Buffer> buffers_;
    unsigned keep_alive_source_ = 0, silence_buffer_ = 0;
    VoiceId next_voice_ = 0;
    std::uint64_t started_ = 0;
    bool paused_ = false;
    void* render_fn_ = nullptr;
    bool recording_ = false;
    double record_carry_ = 0;
    std::vector<float> recorded_;
};

}  // namespace platform
