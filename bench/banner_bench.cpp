// The menu against a banner server whose every picture is a black 4096 x 4096 PNG (about 50 KB, inside every
// cap): the game boots, drawn at 1920 x 1080 as a window draws it, goes on to the menu and plays 25 s of it while the
// feed refreshes and its slide show turns. Reports the worst frame, the time frames spent over 50 ms (the stall), and
// the process's peak memory. `none` plays the same menu without a feed, for the baseline.
//
//   fireline_banner_bench [black4096|none]

#include <httplib.h>
#include <zlib.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "platform/backend/headless/scenario.h"
#include "platform/backend/sdl/offscreen.h"
#include "platform/backend/sdl/sdl_front_end.h"

namespace fs = std::filesystem;

namespace {

// A black RGBA PNG of this size a side, deflated at the best level (the game's own encoder would make it ten
// times bigger): about 65 KB that decode to 64 MB.
std::string black_png(int side) {
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const auto crc = static_cast<std::uint32_t>(
            ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
    };
    std::string raw(static_cast<std::size_t>(side) * (1 + static_cast<std::size_t>(side) * 4), '\0');
    for (std::size_t row = 0; row < static_cast<std::size_t>(side); ++row)
        for (std::size_t x = 0; x < static_cast<std::size_t>(side); ++x)
            raw[row * (1 + side * 4) + 1 + x * 4 + 3] = '\xff';
    uLongf packed_size = ::compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    ::compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9);
    packed.resize(packed_size);
    const std::string ihdr =
        be32(static_cast<std::uint32_t>(side)) + be32(static_cast<std::uint32_t>(side)) + std::string{8, 6, 0, 0, 0};
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IDAT", packed) + chunk("IEND", "");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "black4096";
    if (mode != "black4096" && mode != "none") {
        std::fprintf(stderr, "usage: fireline_banner_bench [black4096|none]\n");
        return 2;
    }
    const std::string picture = black_png(4096);

    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    httplib::Server server;
    server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.path.ends_with(".txt")) res.set_content("https://one.example|https://two.example", "text/plain");
        else res.set_content(picture, "image/png");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const fs::path data = fs::temp_directory_path() / ("fireline-banner-bench-" + std::to_string(::getpid()));
    platform::SessionConfig c{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, data, 1920, 1080};
    c.wait_for_off_frame = false;
    std::ostringstream script, err;
    script << "fresh\ndate 2026-12-23\n";
    if (mode != "none") script << "banner-feed http://127.0.0.1:" << port << "\n";
    script << "draw\nboot\nframes 100\ntap Canvas/ContinueBtn\nmeasure 1500\n";
    if (mode != "none") script << "expect-log SAVE\n";  // the feed was cached, so the run measured it
    int code = 0;
    std::vector<double> t;
    {
        platform::ScenarioRunner runner(c, err);
        runner.draw_hook = platform::offscreen_drawing(platform::window_renderer_options());
        code = runner.run_text(script.str());
        t = runner.measured();
    }
    server.stop();
    serving.join();
    std::error_code ec;
    fs::remove_all(data, ec);
    if (code != 0) {
        std::printf("FAILED (exit %d): %s", code, err.str().c_str());
        return code;
    }
    double total = 0, stall = 0, worst = 0;
    for (double x : t) {
        total += x;
        if (x > 0.050) stall += x;
        worst = std::max(worst, x);
    }
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    std::printf(
        "feed %-9s picture %zu bytes  frames %zu  all frames %.2f s  stall (frames over 50 ms) %.2f s  "
        "worst frame %.0f ms  peak memory %.0f MB\n",
        mode.c_str(), picture.size(), t.size(), total, stall, worst * 1e3, use.ru_maxrss / 1024.0);
    return 0;
}
