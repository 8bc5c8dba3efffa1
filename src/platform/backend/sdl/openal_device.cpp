/*
 * Plays clips through OpenAL on a fixed pool of sources, either to the default output or to a
 * loopback device that mixes into a caller's buffer. Both open functions hand a device to init(),
 * which makes the context and the slots. play() turns a sound into a cached buffer, takes a slot
 * and returns a voice id, by which the other calls find the slot again. advance() is to be called
 * regularly: it records loopback output when asked and frees slots whose sound has ended. AL calls
 * act on the current context, so the methods that use it call make_current() first.
 */
#include "platform/backend/sdl/openal_device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define FIRELINE_AL_LOOPBACK 1
#else
// The browser's OpenAL has no loopback device: it plays, but tests cannot mix it into a buffer.
#define FIRELINE_AL_LOOPBACK 0
#endif

#include "platform/files/data_folder.h"
#include "platform/wav/wav.h"

namespace platform {

namespace {

ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

void set_error(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Two periods of 256 frames: about 12 ms of queue at 44.1 kHz instead of the default 4 x 1024 (about 93 ms).
// ALC_REFRESH given to alcCreateContext would be the obvious knob, but OpenAL Soft 1.19 ignores it (measured
// on our machines), so the period goes in through its settings file.
constexpr const char* kConfigName = "fireline-alsoft.conf";
constexpr const char* kLowLatencyConfig = "[general]\nperiod_size=256\nperiods=2\n";

// std::clamp and std::max do not reliably remove a NaN, so it is replaced before they see it.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// OpenAL Soft refuses pitches outside 0..255 and negative gains.
float al_pitch(float p) { return std::clamp(finite_or(p, 1), 0.0f, 255.0f); }
// A NaN or infinite volume becomes 0, which is silence, while a bad pitch becomes 1, the normal
// speed.
float al_gain(float v) { return std::max(0.0f, finite_or(v, 0)); }

}  // namespace

// Returns the settings file now named by ALSOFT_CONF, or an empty path when the player's own is
// kept or a step fails. A variable that already names a file called kConfigName does not count as
// the player's, so a second call in the same process goes through again.
std::filesystem::path write_openal_config(const std::filesystem::path& where) {
    // The player's own settings file wins over ours.
    if (const char* own = std::getenv("ALSOFT_CONF");
        own && *own && std::filesystem::path(own).filename() != kConfigName)
        return {};
    // The error code is only set when the temporary folder is looked up, which happens when no
    // folder is given.
    std::error_code ec;
    const std::filesystem::path dir = where.empty() ? std::filesystem::temp_directory_path(ec) : where;
    if (ec || dir.empty()) return {};
    // Through the folder's checks and its atomic write: a link planted in the file's place is replaced, never
    // followed.
    DataFolder folder(dir);
    // Written once: the same text every launch, read back through the same checks.
    if (folder.read_text(kConfigName) != std::optional<std::string>(kLowLatencyConfig) &&
        !folder.write_text(kConfigName, kLowLatencyConfig))
        return {};
    const std::filesystem::path file = folder.root() / kConfigName;
    if (setenv("ALSOFT_CONF", file.c_str(), 1) != 0) return {};
    return file;
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::open_default(const OpenAlOptions& options, std::string* error) {
    // Must come before the device is opened, as OpenAL Soft reads its settings when it starts up.
    // The result is ignored: without the file, sound still plays with the default queue.
    write_openal_config(options.config_dir);
    ALCdevice* d = alcOpenDevice(nullptr);
    if (!d) {
        set_error(error, "no sound output could be opened");
        return nullptr;
    }
    std::unique_ptr<OpenAlDevice> a(new OpenAlDevice());
    // Rate 0 leaves the choice to the device; init() reads back the real one. On failure the
    // destructor closes d, which init() stores first.
    if (!a->init(d, false, 0, LoopbackFormat::float32, options, error)) return nullptr;
    return a;
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::open_loopback(int sample_rate, LoopbackFormat format,
                                                          const OpenAlOptions& options, std::string* error) {
#if !FIRELINE_AL_LOOPBACK
    (void)sample_rate, (void)format, (void)options;
    set_error(error, "this OpenAL has no ALC_SOFT_loopback");
    return nullptr;
#else
    // Asked with a null device because the extension is needed to open one at all.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        set_error(error, "this OpenAL has no ALC_SOFT_loopback");
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) {
        set_error(error, "alcLoopbackOpenDeviceSOFT is missing");
        return nullptr;
    }
    ALCdevice* d = open(nullptr);
    if (!d) {
        set_error(error, "the loopback device did not open");
        return nullptr;
    }
    std::unique_ptr<OpenAlDevice> a(new OpenAlDevice());
    if (!a->init(d, true, sample_rate, format, options, error)) return nullptr;
    return a;
#endif
}

// Sets up context, sources and the silent loop on a device opened by the caller, and takes
// ownership of it even when it returns false. The destructor copes with whatever had been made by
// then.
bool OpenAlDevice::init(void* device, bool loopback, int rate, LoopbackFormat format, const OpenAlOptions& options,
                        std::string* error) {
    const int sources = options.sources;
    device_ = device;
    loopback_ = loopback;
    format_ = format;
    std::vector<ALCint> attrs;
#if FIRELINE_AL_LOOPBACK
    if (loopback) {
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(dev(device_), "alcIsRenderFormatSupportedSOFT"));
        render_fn_ = reinterpret_cast<void*>(alcGetProcAddress(dev(device_), "alcRenderSamplesSOFT"));
        const ALCenum type = format == LoopbackFormat::float32 ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT;
        // Format and rate are checked up front, since the context is asked for exactly these
        // below.
        if (!supported || !render_fn_ || !supported(dev(device_), rate, ALC_STEREO_SOFT, type)) {
            set_error(error, "the loopback device cannot mix stereo at " + std::to_string(rate) + " Hz in that format");
            return false;
        }
        attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, type, ALC_FREQUENCY, rate};
    }
#endif
#ifdef ALC_OUTPUT_LIMITER_SOFT
    // The game's gains keep the sum under -1 dBFS; the limiter is there for whatever still piles up, so the output
    // never clips (OpenAL Soft leaves it off for float output unless asked).
    const bool limit = options.output_limiter < 0 ? !loopback : options.output_limiter > 0;
    // A negative output_limiter means on for a real output and off for loopback; 0 turns it off
    // and a positive value on. The attribute is passed only where the device knows it.
    if (alcIsExtensionPresent(dev(device_), "ALC_SOFT_output_limiter")) {
        attrs.push_back(ALC_OUTPUT_LIMITER_SOFT);
        attrs.push_back(limit ? ALC_TRUE : ALC_FALSE);
    }
#endif
    // The attribute list is name and value pairs closed by a zero.
    attrs.push_back(0);
    context_ = alcCreateContext(dev(device_), attrs.data());
    if (!context_) {
        set_error(error, "the OpenAL context could not be made");
        return false;
    }
    make_current();
    ALCint freq = 0;
    alcGetIntegerv(dev(device_), ALC_FREQUENCY, 1, &freq);
    // The device may run at another rate than asked, so its own answer wins when it gives one.
    sample_rate_ = freq > 0 ? freq : rate;

    // Clears any older error, so the check in the loop speaks of its own alGenSources call.
    alGetError();
    slots_.resize(static_cast<std::size_t>(std::max(1, sources)));
    for (Slot& s : slots_) {
        ALuint id = 0;
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR) break;
        s.source = id;
        // Our sounds are not placed in space: every voice sits on the listener.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0, 0, 0);
        alSourcef(id, AL_ROLLOFF_FACTOR, 0);
    }
    // A device that runs out of sources early keeps the ones it got.
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.source == 0; }),
                 slots_.end());
    if (slots_.empty()) {
        set_error(error, "OpenAL gave no sources");
        return false;
    }

    // Silence on a loop keeps the output busy from the start.
    const std::vector<ALshort> zeros(256, 0);
    alGenBuffers(1, &silence_buffer_);
    alBufferData(silence_buffer_, AL_FORMAT_MONO16, zeros.data(), static_cast<ALsizei>(zeros.size() * sizeof(ALshort)),
                 sample_rate_ > 0 ? sample_rate_ : 44100);
    alGenSources(1, &keep_alive_source_);
    alSourcei(keep_alive_source_, AL_BUFFER, static_cast<ALint>(silence_buffer_));
    alSourcei(keep_alive_source_, AL_LOOPING, AL_TRUE);
    alSourcei(keep_alive_source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcePlay(keep_alive_source_);
    // Errors from the silent loop are dropped: it is a help, and the device counts as ready
    // without it.
    alGetError();
    return true;
}

// Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a source.
// The context goes before its device.
OpenAlDevice::~OpenAlDevice() {
    if (context_) {
        make_current();
        for (Slot& s : slots_) {
            alSourceStop(s.source);
            alDeleteSources(1, &s.source);
        }
        if (keep_alive_source_) {
            alSourceStop(keep_alive_source_);
            alDeleteSources(1, &keep_alive_source_);
        }
        if (silence_buffer_) alDeleteBuffers(1, &silence_buffer_);
        for (auto& [key, b] : buffers_) alDeleteBuffers(1, &b.id);
        // A context must not be current when it is destroyed. If another device's context is
        // current, it is left so.
        if (alcGetCurrentContext() == ctx(context_)) alcMakeContextCurrent(nullptr);
        alcDestroyContext(ctx(context_));
    }
    // Outside the context check, so a device whose context could not be made is closed too.
    if (device_) alcCloseDevice(dev(device_));
}

// Tests open several devices in one process; the AL calls go to whichever context is current.
void OpenAlDevice::make_current() const {
    if (alcGetCurrentContext() != ctx(context_)) alcMakeContextCurrent(ctx(context_));
}

// Returns the AL buffer for a sound, converting it on first use and keeping it for later plays
// under the sound's address. 0 means there is nothing playable or OpenAL refused.
unsigned OpenAlDevice::buffer_for(const std::shared_ptr<const Sound>& s) {
    if (auto it = buffers_.find(s.get()); it != buffers_.end()) return it->second.id;
    if (!s || s->sample_count() == 0 || s->channels <= 0 || s->sample_rate <= 0) return 0;
    // Mono 16-bit: every voice is centred, and half the memory of float.
    const std::size_t ch = static_cast<std::size_t>(s->channels);
    // Whole frames only: five samples in two channels give two frames, and the last sample is left
    // out.
    const std::size_t frames = s->sample_count() / ch;
    if (frames == 0) return 0;
    std::vector<ALshort> pcm(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (std::size_t c = 0; c < ch; ++c) sum += s->sample(i * ch + c);
        // Channels are averaged, not summed, so the mix stays in range: 0.5 and -0.1 give 0.2,
        // stored as 6553. A result that is not finite becomes silence.
        const float v = std::clamp(finite_or(sum / static_cast<float>(ch), 0), -1.0f, 1.0f);
        pcm[i] = static_cast<ALshort>(std::lround(v * 32767.0f));
    }
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), s->sample_rate);
    if (alGetError() != AL_NO_ERROR) {
        if (id) alDeleteBuffers(1, &id);
        // Nothing is cached on failure, so a later play tries again.
        return 0;
    }
    buffers_[s.get()] = {s, id};
    return id;
}

OpenAlDevice::Slot* OpenAlDevice::find(VoiceId v) {
    // Free slots carry voice 0, so without this check the id for "no voice" would find one of
    // them.
    if (v == 0) return nullptr;
    for (Slot& s : slots_)
        if (s.voice == v) return &s;
    return nullptr;
}

const OpenAlDevice::Slot* OpenAlDevice::find(VoiceId v) const { return const_cast<OpenAlDevice*>(this)->find(v); }

bool OpenAlDevice::source_running(const Slot& s) const {
    // A held voice may not have started yet, when play() was called during a pause. OpenAL would
    // not report it as playing or paused, and its slot would be taken for free.
    if (s.held) return true;
    ALint state = AL_STOPPED;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlDevice::release(Slot& s) {
    // Stopped first, because a source's buffer cannot be changed while it plays or is paused.
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    s.voice = 0;
    s.held = false;
    s.loop = false;
}

// Starts a clip and returns its id, or 0 when it has no usable sound, no slot can be had or OpenAL
// reports an error.
VoiceId OpenAlDevice::play(const AudioClip& clip, const VoiceParams& p) {
    if (!clip.sound) return 0;
    make_current();
    const unsigned buffer = buffer_for(clip.sound);
    if (!buffer) return 0;

    Slot* slot = nullptr;
    for (Slot& s : slots_)
        if (s.voice == 0 || !source_running(s)) {
            slot = &s;
            break;
        }
    if (!slot) {
        // Full: the oldest one-shot gives way; loops (engines, ambience) are never cut for a new sound.
        for (Slot& s : slots_)
            if (!s.loop && (!slot || s.started < slot->started)) slot = &s;
        // Every slot holds a loop, so the new sound is dropped. Otherwise the lowest start number
        // went: of one-shots started as 7 and 9, 7 is cut.
        if (!slot) return 0;
    }
    // Clears the old voice id too, so its holder can no longer reach this slot.
    release(*slot);

    const ALuint src = slot->source;
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    alSourcef(src, AL_GAIN, al_gain(p.volume));
    alSourcef(src, AL_PITCH, al_pitch(p.pitch));
    // During a pause the voice is only marked; pause_all(false) starts it.
    if (paused_) slot->held = true;
    else alSourcePlay(src);
    if (alGetError() != AL_NO_ERROR) {
        release(*slot);
        return 0;
    }
    // Ids count up and are not tied to slots, so an id kept from an earlier sound does not control
    // the one that replaced it.
    slot->voice = ++next_voice_;
    slot->started = ++started_;
    slot->loop = p.loop;
    return slot->voice;
}

// An id whose slot has been released or reused is ignored.
void OpenAlDevice::set(VoiceId v, float volume, float pitch) {
    make_current();
    if (Slot* s = find(v)) {
        alSourcef(s->source, AL_GAIN, al_gain(volume));
        alSourcef(s->source, AL_PITCH, al_pitch(pitch));
    }
}

void OpenAlDevice::stop(VoiceId v) {
    make_current();
    if (Slot* s = find(v)) release(*s);
}

// Stays true for a voice held by pause_all(), so a pause does not look like the sound's end.
bool OpenAlDevice::playing(VoiceId v) const {
    make_current();
    const Slot* s = find(v);
    return s && source_running(*s);
}

// Seconds into the sound; 0 also stands for a voice that is unknown or over.
double OpenAlDevice::position(VoiceId v) const {
    make_current();
    const Slot* s = find(v);
    if (!s || !source_running(*s)) return 0;
    ALfloat sec = 0;
    alGetSourcef(s->source, AL_SEC_OFFSET, &sec);
    return sec;
}

void OpenAlDevice::advance(double real_dt) {
    make_current();
    if (recording_ && loopback_ && format_ == LoopbackFormat::float32 && real_dt > 0) {
        // The fraction of a frame is carried to the next call, so the recording keeps pace with
        // time. At 44100 Hz, two steps of 1/8 s are 5512.5 frames each and give 5512, then 5513.
        record_carry_ += real_dt * sample_rate_;
        const auto frames = static_cast<int>(record_carry_);
        record_carry_ -= frames;
        const std::size_t at = recorded_.size();
        // Two floats per frame, as the loopback mix is stereo.
        recorded_.resize(at + static_cast<std::size_t>(frames) * 2);
        render(recorded_.data() + at, frames);
    }
    // Done after the recording step, so a voice that ended in that mix is freed in the same call.
    for (Slot& s : slots_)
        if (s.voice != 0 && !source_running(s)) release(s);
}

bool OpenAlDevice::limiter() const {
#ifdef ALC_OUTPUT_LIMITER_SOFT
    ALCint on = ALC_FALSE;
    // Asks the device for its actual state, which can differ from the option given.
    alcGetIntegerv(dev(device_), ALC_OUTPUT_LIMITER_SOFT, 1, &on);
    return on == ALC_TRUE;
#else
    return false;
#endif
}

void OpenAlDevice::pause_all(bool paused) {
    // A repeated call changes nothing.
    if (paused == paused_) return;
    make_current();
    paused_ = paused;
    for (Slot& s : slots_) {
        if (s.voice == 0) continue;
        if (paused) {
            ALint state = AL_STOPPED;
            alGetSourcei(s.source, AL_SOURCE_STATE, &state);
            // Only sources that are really playing are held. One that had already ended is left
            // alone, or resuming would play it again from the start.
            if (state == AL_PLAYING) {
                alSourcePause(s.source);
                s.held = true;
            }
        } else if (s.held) {
            s.held = false;
            // Resumes a paused source where it stopped, and starts one that was added during the
            // pause.
            alSourcePlay(s.source);
        }
    }
}

// Held voices count; ended ones that advance() has not yet released do not.
std::size_t OpenAlDevice::voice_count() const {
    make_current();
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.voice != 0 && source_running(s); }));
}

bool OpenAlDevice::render([[maybe_unused]] float* interleaved, int frames) {
    // Each overload serves the sample type the device was opened with, since the mixing call
    // writes that type into an untyped buffer.
    if (!loopback_ || format_ != LoopbackFormat::float32 || frames < 0) return false;
#if FIRELINE_AL_LOOPBACK
    make_current();
    // The count is in frames, so the caller's buffer must hold twice as many samples.
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(render_fn_)(dev(device_), interleaved, frames);
#endif
    return true;
}

bool OpenAlDevice::render([[maybe_unused]] std::int16_t* interleaved, int frames) {
    if (!loopback_ || format_ != LoopbackFormat::int16 || frames < 0) return false;
#if FIRELINE_AL_LOOPBACK
    make_current();
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(render_fn_)(dev(device_), interleaved, frames);
#endif
    return true;
}

}  // namespace platform
