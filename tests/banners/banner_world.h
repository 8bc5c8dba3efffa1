#pragma once
// A small world for the banner tests: a data folder of its own, a fixed date, the recording host, and the feed
// of the launch pointing at the test's server. Frames advance game time by 1/60 s while real time passes, so
// the downloads arrive as they would in the game.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/image/picture.h"
#include "platform/net/web_loader.h"
#include "platform/world.h"

namespace fixtures {

// Pixels that do not compress, so the PNG is about as large as the pixels; its width tells pictures apart.
inline platform::Picture noisy(int w, int h, unsigned seed) {
    platform::Picture p;
    p.width = w;
    p.height = h;
    std::mt19937 gen(seed);
    p.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (auto& b : p.rgba) b = static_cast<std::uint8_t>(gen());
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}
inline std::string png_text(const platform::Picture& p) {
    const auto png = platform::encode_png(p);
    return std::string(png.begin(), png.end());
}
// A picture of well over 50000 bytes, 200 + k pixels wide.
inline platform::Picture banner_picture(int k) { return noisy(200 + k, 90, static_cast<unsigned>(k)); }

struct BannerWorld {
    std::filesystem::path dir;
    std::unique_ptr<platform::World> w;
    platform::RecordingHost* host = nullptr;

    // feed "" gives a launch without a banner feed.
    BannerWorld(const std::string& tag, const std::string& feed, platform::LocalDateTime date) {
        dir = std::filesystem::temp_directory_path() / ("fireline-banners-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        platform::WorldConfig c{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir};
        c.banner_feed = feed;
        w = std::make_unique<platform::World>(c);
        w->log().set_stderr(false);
        auto h = std::make_unique<platform::RecordingHost>(&w->time().frame);
        host = h.get();
        w->set_host(std::move(h));
        w->clock().set(date, 0);
        w->random().seed(7);
        w->create_scene("test");
    }
    ~BannerWorld() {
        w.reset();
        std::filesystem::remove_all(dir);
    }
    BannerWorld(const BannerWorld&) = delete;
    BannerWorld& operator=(const BannerWorld&) = delete;

    void frames(int n) {
        for (int i = 0; i < n; ++i) w->step(1.0 / 60);
    }
    // Frames until the condition holds; false after `seconds` of real time.
    bool run_until(const std::function<bool()>& done, double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            w->step(1.0 / 60);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Frames until no download has been in flight for a while (a picture is saved 0.1 s after it arrives).
    void settle(int idle_frames = 40) {
        int idle = 0;
        run_until([&] {
            idle = w->web().active() == 0 ? idle + 1 : 0;
            return idle >= idle_frames;
        });
    }
    bool logged(const std::string& part) const {
        for (const auto& l : w->log().lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> host_args(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& c : host->calls())
            if (c.method == method) out.push_back(c.arg ? *c.arg : "");
        return out;
    }
    bool cached(int k) const { return std::filesystem::exists(dir / ("Com" + std::to_string(k) + ".png")); }
};

}  // namespace fixtures
