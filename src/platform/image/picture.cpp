/*
 * Turns PNG bytes into RGBA pixels, and RGBA pixels back into PNG files. Bytes from a caller or
 * from read_picture_file first pass png_fault, which walks the chunks without decoding;
 * decode_rgba then decodes them, and its callers copy the buffer, shrink it or hand it over.
 * Reasons for failure travel between these steps as text, where an empty string means success.
 * Saving runs the other way, from encode_png to a temporary file that is renamed into place.
 */
#include "platform/image/picture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

namespace platform {
namespace {

// Reading a picture file bigger than this is a mistake, not a picture.
constexpr std::uintmax_t max_picture_file_bytes = 64u << 20;

// Pictures the game draws are never bigger than this a side, whatever a caller allows.
constexpr int max_picture_side = 4096;

// The length is tested first, so data shorter than the signature is refused without reading past
// its end.
bool is_png(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    return b.size() >= 8 && std::equal(sig, sig + 8, b.begin());
}

PictureResult fail(std::string why) { return PictureResult{std::nullopt, std::move(why)}; }

// The PNG writer's output callback: context is the vector encode_png passes in, and each call adds
// its piece after the earlier ones.
void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Why bytes are not a PNG we read, or empty with its size in w and h.
std::string png_fault(std::span<const std::uint8_t> bytes, int& w, int& h) {
    if (bytes.empty()) return "not a picture: no data";
    if (!is_png(bytes)) return "not a picture: only PNG is read";
    // PNG stores numbers with the high byte first: 00 00 01 00 reads as 256. The caller must know
    // that four bytes are left at that place.
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
               std::uint32_t{bytes[at + 3]};
    };
    // Every chunk, before any decoding: the decoder sizes its buffers from chunk lengths it has not yet read.
    bool sized = false;
    // Starts after the 8 signature bytes. The length checks below keep at no greater than
    // bytes.size(), so the unsigned subtractions cannot wrap.
    for (std::size_t at = 8;;) {
        // A chunk takes 12 bytes besides its data: 4 of length, 4 of type and 4 of checksum.
        if (bytes.size() - at < 12) return "truncated PNG: a chunk header runs past the end of the file";
        const std::uint32_t len = be32(at);
        const bool ihdr = std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), "IHDR");
        // Compared by subtraction because at + 12 + len could overflow for a huge len, while the
        // check above proves that this difference is not negative.
        if (len > bytes.size() - at - 12) return "damaged PNG: a chunk is longer than the file";
        if (!sized) {
            // The first chunk must be IHDR with its 13 bytes of data, which also proves that the
            // width and height read next are there.
            if (!ihdr || len != 13) return "damaged PNG: it does not start with its size (IHDR)";
            const std::uint32_t pw = be32(at + 8), ph = be32(at + 12);
            if (pw == 0 || ph == 0) return "damaged PNG: the picture is empty";
            // Compared while still unsigned: a value above INT_MAX would turn negative as an int
            // and slip under the limit.
            if (pw > static_cast<std::uint32_t>(max_picture_side) || ph > static_cast<std::uint32_t>(max_picture_side))
                return "picture " + std::to_string(pw) + "x" + std::to_string(ph) + " is over the " +
                       std::to_string(max_picture_side) + " pixel limit";
            w = static_cast<int>(pw), h = static_cast<int>(ph), sized = true;
        }
        // IEND ends the walk, and bytes after it are not looked at. Data that runs out before an
        // IEND ends in one of the errors above.
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), "IEND"))
            return {};
        // On to the next chunk: an IHDR at 8 with 13 bytes of data puts the next one at 8 + 12 +
        // 13 = 33.
        at += 12 + len;
    }
}

}  // namespace

// The walk goes on to IEND, so a cut-off file fails even when its header is whole. Results go
// through pw and ph because png_fault may set them and then still find a fault; w and h change
// only on success.
bool picture_size(std::span<const std::uint8_t> bytes, int& w, int& h) {
    int pw = 0, ph = 0;
    if (!png_fault(bytes, pw, ph).empty()) return false;
    w = pw;
    h = ph;
    return true;
}

namespace {

// The decoder's buffer must go back through stbi_image_free, not delete.
struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};
using Decoded = std::unique_ptr<stbi_uc, StbFree>;

// The decoder's RGBA buffer, w x h; null with why in error.
Decoded decode_rgba(std::span<const std::uint8_t> bytes, int max_dim, int& w, int& h, std::string& error) {
    if (max_dim <= 0) {
        error = "picture size limit must be positive";
        return nullptr;
    }
    // png_fault applies the fixed side limit here, so a max_dim above max_picture_side does not
    // raise it.
    if (std::string why = png_fault(bytes, w, h); !why.empty()) {
        error = why;
        return nullptr;
    }
    if (w > max_dim || h > max_dim) {
        error = "picture " + std::to_string(w) + "x" + std::to_string(h) + " is over the " + std::to_string(max_dim) +
                " pixel limit";
        return nullptr;
    }
    // The decoder takes the length as an int, so a larger one would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "picture file too large";
        return nullptr;
    }
    int dw = 0, dh = 0, comp = 0;
    // The final 4 asks for RGBA whatever the file holds; comp receives the file's own channel
    // count and is not used.
    Decoded pixels(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &dw, &dh, &comp, 4));
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = std::string("could not decode picture: ") + (why ? why : "unknown reason");
        return nullptr;
    }
    // Callers work out the buffer's length from w and h, so a different decoded size would have
    // them read outside it.
    if (dw != w || dh != h) {
        error = "could not decode picture: size changed while decoding";
        return nullptr;
    }
    return pixels;
}

// Box average, each source pixel's colour weighted by its opacity so transparent edges do not darken.
Picture scale_down(const stbi_uc* src, int w, int h, int nw, int nh) {
    Picture p;
    p.width = nw;
    p.height = nh;
    p.rgba.resize(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * 4);
    for (int y = 0; y < nh; ++y) {
        // Each box ends where the next begins, so when shrinking no source pixel is skipped or
        // counted twice: 5 rows into 2 gives rows 0-1 and 2-4. The max keeps a box at least one
        // pixel wide.
        const int y0 = static_cast<int>(static_cast<long long>(y) * h / nh);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * h / nh));
        for (int x = 0; x < nw; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * w / nw);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * w / nw));
            std::uint64_t r = 0, g = 0, b = 0, a = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const stbi_uc* px = src + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, px += 4) {
                    // Opaque red beside a fully transparent black pixel sums to r = 65025 and a =
                    // 255, which gives red 255 at alpha 128; a plain average would have halved the
                    // red.
                    r += std::uint64_t{px[0]} * px[3];
                    g += std::uint64_t{px[1]} * px[3];
                    b += std::uint64_t{px[2]} * px[3];
                    a += px[3];
                }
            }
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
            std::uint8_t* out = p.rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(nw) + x) * 4;
            // With no opacity at all there is nothing to divide by, and the colour stays at the
            // zeros resize put there.
            if (a > 0) {
                out[0] = static_cast<std::uint8_t>((r + a / 2) / a);
                out[1] = static_cast<std::uint8_t>((g + a / 2) / a);
                out[2] = static_cast<std::uint8_t>((b + a / 2) / a);
            }
            // Alpha is averaged over all n pixels of the box, unlike colour, which is divided by
            // the opacity; adding half the divisor rounds to nearest.
            out[3] = static_cast<std::uint8_t>((a + n / 2) / n);
        }
    }
    return p;
}

}  // namespace

// Copies the pixels into a vector the caller owns. The decoder's buffer is freed on return, so
// both exist for a moment; load_picture_pixels avoids that.
PictureResult decode_picture(std::span<const std::uint8_t> bytes, int max_dim) {
    int w = 0, h = 0;
    std::string error;
    const Decoded pixels = decode_rgba(bytes, max_dim, w, h, error);
    if (!pixels) return fail(error);
    Picture p;
    p.width = w;
    p.height = h;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    p.rgba.assign(pixels.get(), pixels.get() + n);
    return PictureResult{std::move(p), {}};
}

PictureResult decode_picture_within(std::span<const std::uint8_t> bytes, int fit_w, int fit_h, int max_dim) {
    if (fit_w <= 0 || fit_h <= 0) return fail("picture fit must be positive");
    int w = 0, h = 0;
    // A picture that already fits is decoded as it is and never enlarged. A faulty one falls
    // through, so that decode_rgba reports the reason before w and h are divided by.
    if (png_fault(bytes, w, h).empty() && w <= fit_w && h <= fit_h) return decode_picture(bytes, max_dim);
    std::string error;
    const Decoded pixels = decode_rgba(bytes, max_dim, w, h, error);
    if (!pixels) return fail(error);
    // The tighter side decides: 4000x1000 into 1000x1000 gives min(0.25, 1) = 0.25, so 1000x250.
    const double s = std::min(static_cast<double>(fit_w) / w, static_cast<double>(fit_h) / h);
    // The lower bound keeps a very thin picture visible: 4000x1 into 100x100 would round to a
    // height of 0 and becomes 100x1.
    const int nw = std::clamp(static_cast<int>(w * s + 0.5), 1, fit_w);
    const int nh = std::clamp(static_cast<int>(h * s + 0.5), 1, fit_h);
    return PictureResult{scale_down(pixels.get(), w, h, nw, nh), {}};
}

namespace {

// The file's bytes; empty with why in error.
std::vector<std::uint8_t> read_picture_file(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const auto why = [&](const char* what) {
        error = what + file.string();
        return std::vector<std::uint8_t>();
    };
    // Refuses folders, pipes and devices, which have no size to read up to. A link to a regular
    // file is followed.
    if (!std::filesystem::is_regular_file(file, ec)) return why("picture file not found: ");
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return why("could not read picture file: ");
    if (size > max_picture_file_bytes) return why("picture file too large: ");
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that became shorter after its size was taken fails here. An empty file passes with no
    // bytes and no error, which is why callers test error rather than the vector; png_fault then
    // reports that there is no data.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return why("could not read picture file: ");
    return bytes;
}

}  // namespace

PictureResult load_picture_file(const std::filesystem::path& file, int max_dim) {
    std::string error;
    const std::vector<std::uint8_t> bytes = read_picture_file(file, error);
    if (!error.empty()) return fail(error);
    PictureResult r = decode_picture(bytes, max_dim);
    // Errors from reading already name the file, while those from decoding do not, so the name is
    // added here.
    if (!r.picture) r.error = file.string() + ": " + r.error;
    return r;
}

// Returns the reason for failure, or an empty string on success; out is left as it was on failure.
std::string load_picture_pixels(const std::filesystem::path& file, PixelBuffer& out, int max_dim) {
    std::string error;
    const std::vector<std::uint8_t> bytes = read_picture_file(file, error);
    if (!error.empty()) return error;
    int w = 0, h = 0;
    Decoded pixels = decode_rgba(bytes, max_dim, w, h, error);
    if (!pixels) return file.string() + ": " + error;
    out.width = w, out.height = h;
    // Ownership passes to out together with the matching deleter, so the caller frees the pixels
    // without knowing the decoder.
    out.rgba = {pixels.release(), [](std::uint8_t* p) { stbi_image_free(p); }};
    return "";
}

std::vector<std::uint8_t> encode_png(const Picture& p) {
    // The row length, width * 4, is passed as an int and must not overflow.
    if (p.width <= 0 || p.height <= 0 || p.width > INT_MAX / 4) return {};
    const std::size_t n = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4;
    // The writer reads height rows of width * 4 bytes unchecked, so a shorter vector would be read
    // past its end.
    if (p.rgba.size() != n) return {};
    std::vector<std::uint8_t> out;
    if (stbi_write_png_to_func(append_bytes, &out, p.width, p.height, 4, p.rgba.data(), p.width * 4) == 0) return {};
    return out;
}

bool picture_target_ok(const std::filesystem::path& file, std::string* why) {
    // lstat looks at a link itself; stat would follow it and report the file behind it.
    struct stat st {};
    // Nothing there (or no way there): nothing to replace, and the write itself says why it fails.
    if (::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    const char* what = S_ISLNK(st.st_mode)                          ? "a link"
                       : S_ISDIR(st.st_mode)                        ? "a folder"
                       : S_ISFIFO(st.st_mode)                       ? "a pipe"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "not a file";
    if (why)
        *why =
            file.string() + " exists and is not a regular file (" + what + "); name a new file or a picture to replace";
    return false;
}

// Gives no reason on failure; a caller that wants one for a refused target asks picture_target_ok
// first.
bool save_png(const std::filesystem::path& file, const Picture& p) {
    if (!picture_target_ok(file)) return false;
    const std::vector<std::uint8_t> png = encode_png(p);
    if (png.empty()) return false;
    // Same folder as the target so rename() stays on one file system and is atomic.
    std::string tmp = file.string() + ".tmp-XXXXXX";
    // mkstemp writes the chosen name over the X's, so from here tmp names the real file.
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; a saved picture is an ordinary file.
    bool ok = ::fchmod(fd, 0644) == 0;
    std::size_t done = 0;
    // write may take only part of the data, so done moves on by what was taken; a call interrupted
    // by a signal is tried again.
    while (ok && done < png.size()) {
        const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so that a crash does not leave the target's name on
    // unwritten contents.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failure; the other order would leak the
    // descriptor.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace platform
