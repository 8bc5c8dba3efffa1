// The WAV codec: what we write reads back, foreign files we accept decode right, and broken bytes are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/wav/wav.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds WAV files byte by byte, independently of the encoder, so that the decoder also meets
// other layouts and damaged headers. Numbers go in low byte first, 0x1234 as 34 12. The put
// helpers feed fmt_body and wav_file, and a test then passes the bytes to decode_wav, which must
// return either a sound or an error text. Round trips check the encoder and decoder against each
// other. Several tests patch bytes at fixed offsets, which depend on the order and sizes that
// wav_file writes.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// Low half first, so 0x12345678 becomes 78 56 34 12.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Reads exactly four characters, so a shorter tag must be padded, as "fmt " is with its space.
void put_tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(t[i]));  // not insert(): GCC 12 misreads it at -O2
}
// The declared size is written as given and not checked against the body.
void put_chunk(Bytes& b, const char* tag, const Bytes& body, std::uint32_t declared) {
    put_tag(b, tag);
    put32(b, declared);
    b.insert(b.end(), body.begin(), body.end());
    // Chunks start at even offsets. The pad byte is not part of the declared size: a 3-byte body
    // declares 3 and takes up 4.
    if (body.size() % 2) b.push_back(0);
}

// The defaults describe plain 16-bit mono, so a test names only the fields it changes.
struct Fmt {
    std::uint16_t code = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    std::uint16_t block_align = 0;  // 0: the right value
    bool extensible = false;
};

Bytes fmt_body(const Fmt& f) {
    Bytes b;
    // Bytes per frame: two channels of 32 bits give 8. For 4-bit mono the division gives 0, so the
    // ADPCM case sets its own value.
    const std::uint16_t align = f.block_align ? f.block_align : static_cast<std::uint16_t>(f.channels * f.bits / 8);
    // 0xFFFE says that the real format code is in the sub-format below.
    put16(b, f.extensible ? 0xFFFE : f.code);
    put16(b, f.channels);
    put32(b, f.rate);
    put32(b, f.rate * align);
    put16(b, align);
    put16(b, f.bits);
    if (f.extensible) {
        // The size of what follows: 2 bytes of valid bits, 4 of channel mask and 16 of GUID make
        // 22.
        put16(b, 22);
        put16(b, f.bits);
        // The speaker mask: front left plus front right is 3, front centre alone is 4.
        put32(b, f.channels == 2 ? 3 : 4);
        put16(b, f.code);  // sub-format GUID: the format code, then the fixed tail
        const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), tail, tail + 14);
    }
    return b;
}

// A file as another tool might write it: optional chunks around fmt and data.
Bytes wav_file(const Fmt& f, const Bytes& data, const std::vector<std::pair<const char*, Bytes>>& before_data = {}) {
    Bytes b;
    put_tag(b, "RIFF");
    // A placeholder, as the size is known only once all the chunks are in.
    put32(b, 0);
    put_tag(b, "WAVE");
    const Bytes fb = fmt_body(f);
    put_chunk(b, "fmt ", fb, static_cast<std::uint32_t>(fb.size()));
    for (const auto& [tag, body] : before_data) put_chunk(b, tag, body, static_cast<std::uint32_t>(body.size()));
    put_chunk(b, "data", data, static_cast<std::uint32_t>(data.size()));
    // The RIFF size leaves out its own tag and size field, 8 bytes. Two mono 16-bit samples make a
    // 48-byte file that declares 40.
    const auto riff = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);  // little-endian host, as everywhere we build
    return b;
}

Bytes pcm16(std::initializer_list<int> values) {
    Bytes b;
    // Through int16_t first, so a negative value keeps its two's complement bits: -32768 is stored
    // as 00 80.
    for (int v : values) put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    return b;
}

Bytes float32(std::initializer_list<float> values) {
    Bytes b;
    for (float v : values) {
        std::uint32_t u;
        // Copies the bits, not the value, so a NaN or an out-of-range float reaches the decoder as
        // it is.
        std::memcpy(&u, &v, 4);
        put32(b, u);
    }
    return b;
}

// The samples are interleaved and repeatable. They stay within 0.9 of full scale, so a round trip
// never clamps them. Zero frames give an empty sound that still has a format.
platform::Sound make_sound(int rate, int channels, std::size_t frames) {
    platform::Sound s;
    s.sample_rate = rate;
    s.channels = channels;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i)
        s.samples.push_back(static_cast<float>(0.9 * std::sin(0.01 * static_cast<double>(i * i % 1000))));
    return s;
}

TEST(Wav, RoundTripKeepsFormatAndSamples) {
    const platform::Sound cases[] = {make_sound(44100, 1, 1000), make_sound(22050, 2, 777), make_sound(48000, 1, 0)};
    for (const auto& in : cases) {
        const Bytes bytes = platform::encode_wav16(in);
        const auto r = platform::decode_wav(bytes);
        ASSERT_TRUE(r.sound) << r.error;
        EXPECT_EQ(r.sound->sample_rate, in.sample_rate);
        EXPECT_EQ(r.sound->channels, in.channels);
        ASSERT_EQ(r.sound->samples.size(), in.samples.size());
        // Rounding to the nearest 16-bit step moves a sample by half a step at most.
        for (std::size_t i = 0; i < in.samples.size(); ++i)
            ASSERT_NEAR(r.sound->samples[i], in.samples[i], 0.5 / 32768.0 + 1e-7) << "sample " << i;
        EXPECT_NEAR(r.sound->seconds(), in.seconds(), 1e-12);
        // After one pass the samples already sit on 16-bit steps, so encoding them again has
        // nothing left to round.
        EXPECT_EQ(platform::encode_wav16(*r.sound), bytes) << "a second pass must be lossless";
    }
}

// Sounds the game keeps hold 16-bit files' samples as 16-bit steps: the same values, the same file written back.
TEST(Wav, SixteenBitSamplesAreKeptExactlyAsSteps) {
    for (const auto& in : {make_sound(44100, 1, 1000), make_sound(22050, 2, 777)}) {
        const Bytes bytes = platform::encode_wav16(in);
        const auto read = platform::decode_wav(bytes);
        ASSERT_TRUE(read.sound) << read.error;
        // Works on a copy, so the floats in read stay as the reference.
        platform::Sound kept = *read.sound;
        kept.keep_as_16_bit();
        // Checks the capacity because a cleared vector may still hold its memory.
        EXPECT_EQ(kept.samples.capacity(), 0u) << "the floats' storage goes";
        ASSERT_EQ(kept.sample_count(), read.sound->samples.size());
        // Exact equality is fair: a float has room for any 16-bit step divided by 32768.
        for (std::size_t i = 0; i < kept.sample_count(); ++i)
            ASSERT_EQ(kept.sample(i), read.sound->samples[i]) << "sample " << i;
        EXPECT_EQ(kept.seconds(), read.sound->seconds());
        EXPECT_EQ(platform::encode_wav16(kept), bytes);
    }
    // Finer than a 16-bit step, or past full scale: kept as it is.
    for (float odd : {0.3f, 1.0f, -1.5f, std::numeric_limits<float>::quiet_NaN()}) {
        platform::Sound s;
        // 0.5 is an exact step, so a single odd sample must hold back the whole sound. 0.3 falls
        // between steps at 9830.4, and 1.0 would be step 32768, one more than 16 bits can hold.
        s.samples = {0.5f, odd};
        s.keep_as_16_bit();
        EXPECT_TRUE(s.steps.empty()) << odd;
        EXPECT_EQ(s.sample_count(), 2u);
    }
}

TEST(Wav, EncodeClampsAndRounds) {
    platform::Sound s;
    s.samples = {2.0f,
                 -2.0f,
                 1.0f,
                 -1.0f,
                 0.5f / 32768.0f * 0.9f,
                 std::numeric_limits<float>::quiet_NaN(),
                 std::numeric_limits<float>::infinity()};
    const auto r = platform::decode_wav(platform::encode_wav16(s));
    ASSERT_TRUE(r.sound) << r.error;
    // Full scale is lopsided: -1.0 is step -32768, but 1.0 stops at 32767. A sample of 0.45 of a
    // step rounds to 0, and infinity becomes 0 like NaN instead of being clamped.
    const std::vector<float> want = {32767 / 32768.0f, -1.0f, 32767 / 32768.0f, -1.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(r.sound->samples, want);
}

TEST(Wav, DecodesFloatExtensibleAndOddChunks) {
    // Float stereo, a float beyond full scale is clamped.
    auto r =
        platform::decode_wav(wav_file({.code = 3, .channels = 2, .bits = 32}, float32({0.25f, -0.5f, 1.5f, 0.0f})));
    ASSERT_TRUE(r.sound) << r.error;
    EXPECT_EQ(r.sound->channels, 2);
    // Decoded floats are clamped to 1.0 itself, not to the highest 16-bit step.
    EXPECT_EQ(r.sound->samples, (std::vector<float>{0.25f, -0.5f, 1.0f, 0.0f}));
    EXPECT_DOUBLE_EQ(r.sound->seconds(), 2.0 / 44100.0);

    // Extensible header, and an odd-sized chunk with its pad byte before the data.
    r = platform::decode_wav(wav_file({.code = 1, .rate = 8000, .extensible = true}, pcm16({16384, -32768, 0}),
                                      {{"LIST", Bytes{'a', 'b', 'c'}}, {"junk", Bytes(5, 0xEE)}}));
    ASSERT_TRUE(r.sound) << r.error;
    EXPECT_EQ(r.sound->sample_rate, 8000);
    // Both extra chunks have odd sizes. If a pad byte were not skipped, the next tag would be read
    // one byte too early.
    EXPECT_EQ(r.sound->samples, (std::vector<float>{0.5f, -1.0f, 0.0f}));

    // A recorder that never went back to fill in the sizes: read to the end, whole frames only.
    Bytes stream = wav_file({}, pcm16({16384, 8192}));
    // Byte 40 is the data chunk's size: 12 bytes of RIFF header, 24 of fmt chunk and 4 of tag come
    // before it.
    std::memset(stream.data() + 40, 0xFF, 4);
    // Half of a 16-bit sample, which the decoder must drop.
    stream.push_back(0x7F);
    r = platform::decode_wav(stream);
    ASSERT_TRUE(r.sound) << r.error;
    EXPECT_EQ(r.sound->samples, (std::vector<float>{0.5f, 0.25f}));
}

TEST(Wav, EveryTruncationIsAnError) {
    const Bytes full = platform::encode_wav16(make_sound(44100, 2, 20));
    for (std::size_t n = 0; n < full.size(); ++n) {
        const auto r = platform::decode_wav(std::span(full.data(), n));
        EXPECT_FALSE(r.sound) << "prefix of " << n << " bytes decoded";
        EXPECT_FALSE(r.error.empty());
    }
    // Here the declared size is a real one, so missing samples are an error, unlike in the
    // unfinished recording above.
    const auto r = platform::decode_wav(std::span(full.data(), full.size() - 3));
    EXPECT_NE(r.error.find("truncated"), std::string::npos) << r.error;
}

TEST(Wav, MalformedInputGivesAClearError) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    Bytes not_wave = wav_file({}, pcm16({1, 2}));
    std::memcpy(not_wave.data() + 8, "AVI ", 4);
    // Put together by hand, because wav_file writes both fmt and data every time.
    Bytes no_fmt;
    put_tag(no_fmt, "RIFF");
    put32(no_fmt, 16);
    put_tag(no_fmt, "WAVE");
    put_chunk(no_fmt, "data", pcm16({1, 2}), 4);
    Bytes no_data;
    put_tag(no_data, "RIFF");
    put32(no_data, 28);
    put_tag(no_data, "WAVE");
    put_chunk(no_data, "fmt ", fmt_body({}), 16);
    Bytes big_chunk = wav_file({}, pcm16({1}), {{"LIST", Bytes(4, 0)}});
    // The low byte of the LIST size, which turns 4 into 255 in a 58-byte file.
    big_chunk[40] = 0xFF;  // the LIST chunk claims far more than the file holds
    // Each format case is otherwise consistent, so that the fault it names is the one found. The
    // block align of 3, for example, divides its 6 data bytes evenly, while the partial frame has
    // 6 bytes for frames of 4.
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"garbage", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a RIFF/WAVE"},
        {"other RIFF", not_wave, "not a RIFF/WAVE"},
        {"no fmt", no_fmt, "no fmt"},
        {"no data", no_data, "no data"},
        {"24-bit", wav_file({.bits = 24}, Bytes(6, 0)), "24 bits"},
        {"ADPCM", wav_file({.code = 2, .bits = 4, .block_align = 1}, Bytes(4, 0)), "sample format 2"},
        {"3 channels", wav_file({.channels = 3}, pcm16({1, 2, 3})), "channel count 3"},
        {"zero rate", wav_file({.rate = 0}, pcm16({1})), "sample rate"},
        {"bad block align", wav_file({.block_align = 3}, pcm16({1, 2, 3})), "block align"},
        {"partial frame", wav_file({.channels = 2}, pcm16({1, 2, 3})), "inside a frame"},
        {"NaN float", wav_file({.code = 3, .bits = 32}, float32({0.0f, std::nanf("")})), "non-finite"},
        {"chunk past end", big_chunk, "runs past the end"},
    };
    for (const Case& c : cases) {
        const auto r = platform::decode_wav(c.bytes);
        EXPECT_FALSE(r.sound) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(Wav, RandomBytesAfterAValidHeaderNeverCrash) {
    // A fixed start value makes a failing round repeat exactly.
    std::uint32_t x = 12345;
    for (int round = 0; round < 300; ++round) {
        Bytes b = platform::encode_wav16(make_sound(44100, 1, 8));
        for (int k = 0; k < 6; ++k) {
            x = x * 1664525u + 1013904223u;
            // Leaves the first 12 bytes alone, so the damage reaches the chunk parsing instead of
            // being refused as not RIFF/WAVE.
            b[12 + (x >> 8) % (b.size() - 12)] = static_cast<std::uint8_t>(x >> 24);
        }
        const auto r = platform::decode_wav(b);
        // Either result is fine, since changed sample bytes are still a valid file, but there must
        // be a sound or an error, not both and not neither.
        EXPECT_TRUE(r.sound.has_value() != !r.error.empty());
    }
}

TEST(Wav, LoadNamesAMissingFile) {
    const auto r = platform::load_wav_file("/nonexistent/fireline/none.wav");
    EXPECT_FALSE(r.sound);
    EXPECT_NE(r.error.find("none.wav"), std::string::npos) << r.error;
}

}  // namespace
