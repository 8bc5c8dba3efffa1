#pragma once
// Pictures in memory: 8-bit RGBA, decoded from PNG and written back as PNG.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

struct PictureResult {
    std::optional<Picture> picture;
    std::string error;  // empty when picture holds a value
};

// PNG only. The chunks are walked and the size read from the header first so a hostile file cannot make us
// allocate a huge buffer: a chunk longer than the file, or a picture wider or taller than max_dim (at most 4096),
// is refused before decoding.
PictureResult decode_picture(std::span<const std::uint8_t> bytes, int max_dim = 4096);
// Decoded as above, then, when wider than fit_w or taller than fit_h, scaled down once to the largest size within
// them with its shape kept (each new pixel the average of those it covers, weighted by their opacity). The full
// size is never copied: only the decoder's own buffer holds it, for as long as the scaling takes.
PictureResult decode_picture_within(std::span<const std::uint8_t> bytes, int fit_w, int fit_h, int max_dim = 4096);
PictureResult load_picture_file(const std::filesystem::path& file, int max_dim = 4096);

// A file's pixels in the decoder's own buffer, for a caller that hands them on (a texture) without a copy: a
// full-screen picture is then never held twice. The same checks and pixels as load_picture_file.
struct PixelBuffer {
    int width = 0, height = 0;
    std::unique_ptr<std::uint8_t, void (*)(std::uint8_t*)> rgba{nullptr, nullptr};  // width * height * 4 bytes
};
std::string load_picture_pixels(const std::filesystem::path& file, PixelBuffer& out, int max_dim = 4096);

// Header only; false when the bytes are not a PNG we would decode.
bool picture_size(std::span<const std::uint8_t> bytes, int& w, int& h);

// Empty on failure (bad size, pixel count not matching).
std::vector<std::uint8_t> encode_png(const Picture& p);
// Written to a temporary file next to the target and renamed over it, so readers never see half a file. A target
// that exists and is not a regular file is refused (see picture_target_ok).
bool save_png(const std::filesystem::path& file, const Picture& p);
// Whether a picture may be written at file: nothing is there yet, or a regular file is. A link, a device, a pipe or
// a folder would be replaced by the rename (as root even /dev/full), so they are refused; why says which.
bool picture_target_ok(const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace platform
