#include "platform/image/picture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using platform::Picture;

// Every pixel different, alpha included, so a swapped channel or flipped row shows.
Picture gradient(int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels go in row by row, four bytes each. The casts keep the low eight bits, so in
            // wide pictures the values wrap: x = 7 gives 280, stored as 24.
            p.rgba.push_back(static_cast<std::uint8_t>(x * 40));
            p.rgba.push_back(static_cast<std::uint8_t>(y * 90));
            p.rgba.push_back(static_cast<std::uint8_t>(255 - x * 10 - y));
            p.rgba.push_back(static_cast<std::uint8_t>(50 + x + y * 7));
        }
    }
    return p;
}

TEST(Picture, PngRoundTripKeepsEveryPixel) {
    // Width and height differ, so swapping them cannot go unnoticed.
    const Picture in = gradient(5, 3);
    const auto png = platform::encode_png(in);
    ASSERT_FALSE(png.empty());
    int w = 0, h = 0;
    ASSERT_TRUE(platform::picture_size(png, w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    const auto out = platform::decode_picture(png);
    ASSERT_TRUE(out.picture) << out.error;
    EXPECT_TRUE(out.error.empty());
    EXPECT_EQ(out.picture->width, 5);
    EXPECT_EQ(out.picture->height, 3);
    EXPECT_EQ(out.picture->rgba, in.rgba);
}

TEST(Picture, SaveIsAtomicAndLoadsBack) {
    const auto dir = std::filesystem::temp_directory_path() / ("fireline-picture-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "shot.png";
    ASSERT_TRUE(platform::save_png(file, gradient(4, 4)));
    ASSERT_TRUE(platform::save_png(file, gradient(2, 7)));  // overwrite in place
    const auto loaded = platform::load_picture_file(file);
    ASSERT_TRUE(loaded.picture) << loaded.error;
    EXPECT_EQ(loaded.picture->rgba, gradient(2, 7).rgba);
    // No temporary file left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    EXPECT_FALSE(platform::save_png(dir / "no-such-folder" / "x.png", gradient(1, 1)));
    EXPECT_FALSE(platform::load_picture_file(dir / "missing.png").picture);
    // The decoder's own buffer holds the same pixels; a missing file is the same error.
    platform::PixelBuffer raw;
    ASSERT_EQ(platform::load_picture_pixels(file, raw), "");
    ASSERT_EQ(raw.width, 2);
    ASSERT_EQ(raw.height, 7);
    EXPECT_EQ(std::vector<std::uint8_t>(raw.rgba.get(), raw.rgba.get() + 2 * 7 * 4), gradient(2, 7).rgba);
    platform::PixelBuffer none;
    EXPECT_EQ(platform::load_picture_pixels(dir / "missing.png", none),
              platform::load_picture_file(dir / "missing.png").error);
    EXPECT_FALSE(none.rgba);
    std::filesystem::remove_all(dir);
}

TEST(Picture, JpegIsRefusedBeforeTheDecoderSeesIt) {
    // The game ships PNG only; the JPEG decoder read out of bounds on ten bytes.
    Picture flat;
    flat.width = 16;
    flat.height = 8;
    for (int i = 0; i < 16 * 8; ++i) flat.rgba.insert(flat.rgba.end(), {200, 40, 90, 255});
    std::vector<std::uint8_t> jpeg;
    // The writer may deliver its output in several pieces, so the callback appends to the vector
    // passed as context.
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &jpeg, 16, 8, 4, flat.rgba.data(), 95);
    const std::vector<std::uint8_t> hostile = {0xff, 0xd8, 0xff, 0xc4, 0x1f, 0x00, 0x00, 0x00, 0x3a, 0xd2};
    for (const std::vector<std::uint8_t>& bytes : {jpeg, hostile}) {
        const auto out = platform::decode_picture(bytes);
        EXPECT_FALSE(out.picture);
        EXPECT_NE(out.error.find("only PNG"), std::string::npos) << out.error;
        int w = 0, h = 0;
        // The size query has to refuse these bytes as well, not only the decoder.
        EXPECT_FALSE(platform::picture_size(bytes, w, h));
    }
}

// A PNG's chunk: length, type, data, and a CRC we do not check.
void put_chunk(std::vector<std::uint8_t>& out, const char* type, std::uint32_t len, std::vector<std::uint8_t> data) {
    // Writes the length with the highest byte first and takes it apart from the data, so a chunk
    // can claim more than it holds: 0x7ffffff0 becomes 7f ff ff f0 whatever follows.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(len >> s));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), 4, 0);
}

std::vector<std::uint8_t> png_head(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
    // Two 4-byte sizes plus these five bytes make the 13 that the chunk announces below.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    put_chunk(out, "IHDR", 13, ihdr);
    return out;
}

TEST(Picture, ChunksAndSizeAreCheckedBeforeDecoding) {
    // An IDAT that claims 2 GiB in a file of a few dozen bytes: the decoder would size its buffer from it.
    std::vector<std::uint8_t> long_chunk = png_head(16, 16);
    put_chunk(long_chunk, "IDAT", 0x7ffffff0u, {0x78, 0x9c, 0, 0});
    std::vector<std::uint8_t> no_size = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    put_chunk(no_size, "IDAT", 2, {0, 0});
    put_chunk(no_size, "IEND", 0, {});
    // Only a header with no pixel data behind it, so the size in the error must have come from the
    // header.
    const std::vector<std::uint8_t> huge_header = png_head(60000, 60000);
    const struct {
        const char* name;
        std::vector<std::uint8_t> data;
        const char* says;
    } cases[] = {
        {"chunk longer than the file", long_chunk, "longer than the file"},
        {"no IHDR first", no_size, "IHDR"},
        {"huge header", huge_header, "60000x60000"},
        {"wider than 4096", platform::encode_png(gradient(4097, 1)), "4097x1"},
    };
    for (const auto& c : cases) {
        // A cap of 1048576 passed here would admit 4097, so its refusal shows the fixed limit at
        // work; 4096 itself must pass below.
        const auto r = platform::decode_picture(c.data, 1 << 20);  // the 4096 cap holds whatever a caller allows
        EXPECT_FALSE(r.picture) << c.name;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.name << ": " << r.error;
    }
    EXPECT_TRUE(platform::decode_picture(platform::encode_png(gradient(4096, 1)), 1 << 20).picture);
}

TEST(Picture, SizeCapIsCheckedFromTheHeader) {
    const auto png = platform::encode_png(gradient(40, 2));
    // The cap applies to a side, not to the pixel count: 40 is over 16 although the height is only
    // 2.
    const auto refused = platform::decode_picture(png, 16);
    EXPECT_FALSE(refused.picture);
    EXPECT_NE(refused.error.find("40x2"), std::string::npos) << refused.error;
    EXPECT_TRUE(platform::decode_picture(png, 40).picture);  // the cap itself is allowed
}

TEST(Picture, BadBytesGiveAClearErrorNotACrash) {
    const auto png = platform::encode_png(gradient(8, 8));
    auto bytes = [](std::string s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // Forty bytes cover the 8-byte signature and the 25-byte IHDR chunk, so this cut and the
    // garbling below leave a good header and spoil what follows.
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + 40);
    std::vector<std::uint8_t> garbled = png;
    for (std::size_t i = 40; i < garbled.size(); ++i) garbled[i] = static_cast<std::uint8_t>(i * 31);
    std::vector<std::uint8_t> bmp = bytes("BM");
    // Padded to 64 bytes so that it is not turned down merely for being short.
    bmp.resize(64, 0);

    const struct {
        const char* name;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"text", bytes("<html>not a picture</html>")},
        {"other format", bmp},
        {"truncated png", truncated},
        {"garbled png", garbled},
        {"jpeg magic only", {0xff, 0xd8, 0xff, 0xe0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto r = platform::decode_picture(c.data);
        EXPECT_FALSE(r.picture) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
    }
}

TEST(Picture, EncodeRefusesInconsistentPictures) {
    Picture short_pixels = gradient(3, 3);
    // A 3x3 picture needs 36 bytes; this leaves 35, and encoding must return nothing instead of
    // reading past the end.
    short_pixels.rgba.pop_back();
    Picture empty;
    EXPECT_TRUE(platform::encode_png(short_pixels).empty());
    EXPECT_TRUE(platform::encode_png(empty).empty());
}

}  // namespace

namespace {

// Scaled down to fit, the shape kept; each new pixel averages the ones it covers, a transparent one lending no
// colour; a picture that fits already is left as it is.
TEST(DecodePictureWithin, ScalesDownOnceToFitKeepingItsShape) {
    platform::Picture p;
    p.width = 4;
    p.height = 2;
    // Left half: red and a transparent white beside it; right half: blue over green.
    const std::uint8_t px[8][4] = {{255, 0, 0, 255}, {255, 255, 255, 0}, {0, 0, 255, 255}, {0, 0, 255, 255},
                                   {255, 0, 0, 255}, {255, 255, 255, 0}, {0, 255, 0, 255}, {0, 255, 0, 255}};
    for (const auto& c : px) p.rgba.insert(p.rgba.end(), c, c + 4);
    const auto png = platform::encode_png(p);

    const auto half = platform::decode_picture_within(png, 2, 100);
    ASSERT_TRUE(half.picture) << half.error;
    EXPECT_EQ(half.picture->width, 2);
    EXPECT_EQ(half.picture->height, 1);
    EXPECT_EQ(half.picture->rgba, (std::vector<std::uint8_t>{255, 0, 0, 128, 0, 128, 128, 255}));

    const auto as_is = platform::decode_picture_within(png, 4, 2);
    ASSERT_TRUE(as_is.picture);
    EXPECT_EQ(as_is.picture->rgba, p.rgba);

    EXPECT_FALSE(
        platform::decode_picture_within(std::vector<std::uint8_t>(png.begin(), png.begin() + 40), 2, 2).picture);
}

}  // namespace
