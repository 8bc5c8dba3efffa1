/*
 * Turns RIFF/WAVE bytes into float samples and back, and packs float samples into 16-bit steps
 * where that is exact. load_wav_file() reads a file whole and hands it to decode_wav(), which
 * walks the chunks, has parse_format() check the format, and converts the samples only once both
 * the format and the data are found, in whichever order they come. Failures travel back as text in
 * SoundResult. encode_wav16() goes the other way through Sound::sample(), so it takes a sound in
 * either storage form.
 */
#include "platform/wav/wav.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {

double Sound::seconds() const {
    if (sample_rate <= 0 || channels <= 0) return 0.0;
    // Integer division counts whole frames first: 88200 stereo samples are 44100 frames, one
    // second at 44100 Hz.
    return static_cast<double>(sample_count() / static_cast<std::size_t>(channels)) / sample_rate;
}

// All or nothing: the steps are built aside, and the first sample that is not exactly a 16-bit
// step returns with the sound unchanged.
void Sound::keep_as_16_bit() {
    std::vector<std::int16_t> packed(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float v = samples[i] * 32768.0f;
        // The range test comes first because casting an out-of-range float is undefined; written
        // negated, it also catches NaN. 0.5 gives 16384 and passes, 1.0 gives 32768 and is out of
        // range, and 0.00001 gives 0.32768, which truncates to 0 and no longer matches.
        if (!(v >= -32768.0f && v <= 32767.0f) || static_cast<float>(static_cast<std::int16_t>(v)) != v) return;
        packed[i] = static_cast<std::int16_t>(v);
    }
    steps = std::move(packed);
    std::vector<float>().swap(samples);  // assigning {} would keep the storage
}

namespace {

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_float = 3;
constexpr std::uint16_t format_extensible = 0xFFFE;
constexpr std::uint32_t size_to_end = 0xFFFFFFFF;  // what streaming writers leave when they never seek back

// Little-endian, whatever the host's byte order. Neither reader checks bounds: the caller must
// know the bytes are there.
std::uint16_t read_u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
    // Widened to unsigned before shifting, since a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool tag_is(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

// For error texts: bytes outside printable ASCII become '?', so a damaged tag cannot garble the
// message.
std::string tag_text(std::span<const std::uint8_t> b, std::size_t at) {
    std::string s;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = static_cast<char>(b[at + i]);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

SoundResult fail(std::string message) { return SoundResult{std::nullopt, "wav: " + std::move(message)}; }

struct Format {
    std::uint16_t code = 0;
    int channels = 0;
    int sample_rate = 0;
    int block_align = 0;
    int bits = 0;
};

// Returns an error text, empty when the format is one we read.
std::string parse_format(std::span<const std::uint8_t> body, Format& f) {
    // The fields read below end at byte 16, so this check covers all of them.
    if (body.size() < 16) return "fmt chunk is " + std::to_string(body.size()) + " bytes, needs at least 16";
    f.code = read_u16(body, 0);
    f.channels = read_u16(body, 2);
    const std::uint32_t rate = read_u32(body, 4);
    f.block_align = read_u16(body, 12);
    f.bits = read_u16(body, 14);
    if (f.code == format_extensible) {
        // The sub-format GUID takes up bytes 24 to 39.
        if (body.size() < 40) return "extensible fmt chunk is too short";
        f.code = read_u16(body, 24);  // the sub-format GUID starts with the plain format code
    }
    if (f.code != format_pcm && f.code != format_float)
        return "unsupported sample format " + std::to_string(f.code) + " (want PCM or float)";
    if (f.code == format_pcm && f.bits != 16)
        return "unsupported PCM depth of " + std::to_string(f.bits) + " bits (want 16)";
    if (f.code == format_float && f.bits != 32)
        return "unsupported float depth of " + std::to_string(f.bits) + " bits (want 32)";
    if (f.channels != 1 && f.channels != 2)
        return "unsupported channel count " + std::to_string(f.channels) + " (want 1 or 2)";
    // The upper limit also keeps the cast to int in range.
    if (rate == 0 || rate > 768000) return "implausible sample rate " + std::to_string(rate);
    f.sample_rate = static_cast<int>(rate);
    // Stereo 16-bit must say 2 * 16 / 8 = 4. Past this check the value is 2, 4 or 8, so
    // decode_wav() can divide by it.
    if (f.block_align != f.channels * f.bits / 8)
        return "block align " + std::to_string(f.block_align) + " does not match " + std::to_string(f.channels) +
               " channels of " + std::to_string(f.bits) + " bits";
    return {};
}

}  // namespace

SoundResult decode_wav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12) return fail("file is " + std::to_string(bytes.size()) + " bytes, too short for a header");
    if (!tag_is(bytes, 0, "RIFF") || !tag_is(bytes, 8, "WAVE")) return fail("not a RIFF/WAVE file");

    // The RIFF size is not trusted: writers get it wrong often; the chunk sizes are checked against the bytes instead.
    const std::size_t limit = bytes.size();

    std::optional<Format> format;
    std::span<const std::uint8_t> data;
    bool have_data = false;
    bool data_to_end = false;
    std::size_t pos = 12;
    // Stops as soon as both chunks are found, so whatever follows them is not looked at. A tail
    // under 8 bytes cannot hold a chunk header and ends the walk too.
    while (pos + 8 <= limit && !(format && have_data)) {
        const std::uint32_t declared = read_u32(bytes, pos + 4);
        const std::size_t body_at = pos + 8;
        // Cannot wrap: the loop condition guarantees that the header fits.
        const std::size_t room = limit - body_at;
        const bool is_data = tag_is(bytes, pos, "data");
        std::size_t size = declared;
        if (is_data && declared == size_to_end) {
            size = room;
            data_to_end = true;
        }
        if (size > room) {
            if (is_data)
                return fail("truncated: data chunk says " + std::to_string(declared) + " bytes, file holds " +
                            std::to_string(room));
            return fail("truncated: chunk '" + tag_text(bytes, pos) + "' runs past the end of the file");
        }
        const auto body = bytes.subspan(body_at, size);
        if (tag_is(bytes, pos, "fmt ")) {
            if (format) return fail("more than one fmt chunk");
            Format f;
            if (auto err = parse_format(body, f); !err.empty()) return fail(err);
            format = f;
        } else if (is_data) {
            if (have_data) return fail("more than one data chunk");
            data = body;
            have_data = true;
        }
        // A 5-byte chunk moves on by 6. If the last chunk lacks its padding byte, pos lands one
        // past the limit and the loop ends.
        pos = body_at + size + (size & 1);  // chunks are padded to even length
    }
    if (!format) return fail("no fmt chunk");
    if (!have_data) return fail("no data chunk");
    const auto align = static_cast<std::size_t>(format->block_align);
    // With 4-byte frames, 1003 bytes are cut to 1000. A data chunk with a declared size gets no
    // such trimming and fails the next check instead.
    if (data_to_end) data = data.first(data.size() - data.size() % align);  // an unfinished stream: whole frames only
    if (data.size() % align != 0)
        return fail("data chunk of " + std::to_string(data.size()) + " bytes ends inside a frame");

    Sound sound;
    sound.sample_rate = format->sample_rate;
    sound.channels = format->channels;
    if (format->code == format_pcm) {
        sound.samples.resize(data.size() / 2);
        for (std::size_t i = 0; i < sound.samples.size(); ++i)
            sound.samples[i] = static_cast<std::int16_t>(read_u16(data, i * 2)) / 32768.0f;
    } else {
        sound.samples.resize(data.size() / 4);
        for (std::size_t i = 0; i < sound.samples.size(); ++i) {
            const float v = std::bit_cast<float>(read_u32(data, i * 4));
            // Must come before the clamp, which would let NaN through.
            if (!std::isfinite(v))
                return fail("non-finite float sample at frame " + std::to_string(i / sound.channels));
            sound.samples[i] = std::clamp(v, -1.0f, 1.0f);
        }
    }
    return SoundResult{std::move(sound), {}};
}

SoundResult load_wav_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return SoundResult{std::nullopt, "wav: cannot open " + file.string()};
    // Sized once and read whole: a byte-at-a-time stream copy cost milliseconds for the music.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return SoundResult{std::nullopt, "wav: cannot read " + file.string()};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Keeps only what was really read, so if the file turned out shorter than its reported size,
    // the decoder does not take the zero-filled rest for sound.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return SoundResult{std::nullopt, "wav: read error on " + file.string()};
    SoundResult r = decode_wav(bytes);
    if (!r.sound) r.error += " (" + file.string() + ")";
    return r;
}

std::vector<std::uint8_t> encode_wav16(const Sound& sound) {
    // At least 1, as the frame count is divided by it, and at most what the 16-bit header field
    // holds.
    const auto channels = static_cast<std::uint32_t>(std::clamp(sound.channels, 1, 0xFFFF));
    const auto rate = static_cast<std::uint32_t>(std::max(sound.sample_rate, 1));
    // Whole frames only, and never more than the 32-bit sizes can say.
    std::size_t frames = sound.sample_count() / channels;
    // The RIFF size is 36 plus the data bytes and must fit 32 bits; for stereo that allows
    // (4294967295 - 36) / 4 = 1073741814 frames. Longer sounds are cut there.
    frames = std::min<std::size_t>(frames, (0xFFFFFFFFu - 36u) / (2u * channels));
    const auto data_bytes = static_cast<std::uint32_t>(frames * channels * 2);

    // Sized once and written by index: simple, and it keeps GCC's overflow checker quiet about vector::insert.
    std::vector<std::uint8_t> out(44 + std::size_t{data_bytes});
    // Shared by the put helpers, each of which moves it on, so the calls below must stay in file
    // order and add up to the 44 header bytes.
    std::size_t at = 0;
    auto put_tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(t[i]);
    };
    auto put16 = [&](std::uint32_t v) {
        out[at++] = static_cast<std::uint8_t>(v & 0xFF);
        out[at++] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put_tag("RIFF");
    // Counts everything after this field: the 44-byte header less its first 8 bytes, plus the
    // data.
    put32(36 + data_bytes);
    put_tag("WAVE");
    put_tag("fmt ");
    put32(16);
    put16(format_pcm);
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);
    put16(channels * 2);
    put16(16);
    put_tag("data");
    put32(data_bytes);
    for (std::size_t i = 0; i < frames * channels; ++i) {
        const float v = sound.sample(i);
        // NaN and infinities are written as silence.
        const long q = std::isfinite(v) ? std::lround(static_cast<double>(v) * 32768.0) : 0L;
        // 1.0 rounds to 32768 and is clamped to 32767, while -1.0 fits exactly as -32768. Samples
        // that came from 16-bit steps give the same steps again.
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(q, -32768L, 32767L))));
    }
    return out;
}

}  // namespace platform
