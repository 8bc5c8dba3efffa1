// The banners in the real main scene, fed by the sample feed (build/<preset>/banner-feed) from a local server:
// they come up beside the menu's controls, never on them, and a tap on one opens its own page.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "banners/_banner.h"
#include "banners/banner_feed.h"
#include "feed_server.h"
#include "platform/session.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

constexpr const char* kMenu1 = "InitMenu/Panel_main-menu1";
constexpr const char* kMenu2 = "InitMenu/Panel_main-menu2";

// Members are built in the order declared, so the server is already up when the constructor asks
// it for its base address. The process id in the directory name keeps test processes running side
// by side out of each other's data.
struct MainWithFeed {
    fs::path dir = fs::temp_directory_path() / ("fireline-banners-main-" + std::to_string(::getpid()));
    fixtures::FeedServer server{{}, FIRELINE_BINARY_DIR "/banner-feed"};
    std::unique_ptr<Session> session;

    MainWithFeed() {
        fs::remove_all(dir);
        SessionConfig c{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1920, 1080, "main"};
        c.banner_feed = server.base();
        session = std::make_unique<Session>(c);
        // EXPECT_TRUE rather than ASSERT_TRUE, because a fatal gtest assertion returns from its
        // function and cannot be used in a constructor.
        EXPECT_TRUE(session->boot([](World& w) { return std::make_unique<RecordingHost>(&w.time().frame); },
                                  [](World& w) {
                                      w.log().set_stderr(false);
                                      // A fixed date keeps the run independent of the day on the
                                      // machine's own clock.
                                      w.clock().set(make_date_time(2026, 12, 23, 18), 0);
                                  }));
    }
    ~MainWithFeed() {
        // Members are destroyed only after this body, so the session must be ended by hand before
        // its data directory is deleted.
        session.reset();
        fs::remove_all(dir);
    }
    World& w() { return session->world(); }
    GameObject* at(const std::string& path) { return w().find_path(path); }
    // The limit is in wall-clock seconds, since the feed arrives from a server in real time, while
    // each pass moves the game on by 1/60 s. The condition is checked after a step, so at least
    // one step normally runs; false means time ran out.
    bool run_until(const std::function<bool()>& done, double seconds = 15) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            w().step(1.0 / 60);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Press and release each get a step of their own; set together before one step, the release
    // would overwrite the press. The object must exist and have a RectTransform.
    void tap(GameObject* o) {
        const Vec2 p = o->get<RectTransform>()->screen_center();
        w().input().set_pointer(p, true);
        w().step(1.0 / 60);
        w().input().set_pointer(p, false);
        w().step(1.0 / 60);
    }
};

// The comparisons are strict, so rectangles that only share an edge do not overlap: x ranges 0 to
// 10 and 10 to 20 are clear, because 10 < 10 is false.
bool overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Every shown button under the panel lies clear of every banner place.
void expect_clear_of_controls(World& w, const std::string& panel, const std::vector<std::string>& places) {
    std::vector<UiRect> banners;
    for (const auto& p : places) banners.push_back(w.find_path(p)->get<RectTransform>()->screen_rect());
    int buttons = 0;
    w.each_object([&](GameObject& o) {
        if (!o.active_in_hierarchy() || !o.get<Button>() || o.path().rfind(panel, 0) != 0) return;
        for (const auto& p : places)
            if (o.path().rfind(p, 0) == 0) return;  // the banner's own click
        ++buttons;
        for (std::size_t i = 0; i < banners.size(); ++i)
            EXPECT_FALSE(overlap(o.get<RectTransform>()->screen_rect(), banners[i]))
                << o.path() << " under " << places[i];
    });
    EXPECT_GT(buttons, 3);
}

TEST(MainSceneBanners, TheSampleFeedComesUpBesideTheControlsAndEachTapOpensItsPage) {
    MainWithFeed m;
    const std::string feed = std::string(kMenu1) + "/banner_feed", pair0 = std::string(kMenu1) + "/banner_pair0",
                      pair1 = std::string(kMenu1) + "/banner_pair1";
    ASSERT_TRUE(m.run_until([&] {
        return m.at(feed)->active_self() && m.at(pair0)->active_self() && m.at(pair1)->active_self();
    })) << "the banners never came up";
    m.run_until([&] { return m.w().time().time > 1.5; });  // past the start-up second of the settings panel
    expect_clear_of_controls(m.w(), kMenu1, {feed, pair0, pair1});
    // Pictures are kept at twice the largest size a place draws them at this screen size, and no bigger.
    float widest = 0, tallest = 0;
    auto measure = [&](const std::string& place) {
        const UiRect r = m.at(place)->get<RectTransform>()->screen_rect();
        widest = std::max(widest, r.max.x - r.min.x);
        tallest = std::max(tallest, r.max.y - r.min.y);
    };
    for (const auto& place : {feed + "/BANNER", pair0, pair1}) measure(place);

    // The feed's tap: the link of the picture on display.
    std::ifstream list(FIRELINE_BINARY_DIR "/banner-feed/fireline.wide.desktop.txt");
    const auto links = fireline::split_links(std::string(std::istreambuf_iterator<char>(list), {}));
    ASSERT_EQ(links.size(), 3u);
    const int on_display = fireline::_banner::currentNum - 1;
    m.tap(m.at(feed + "/BANNER"));
    ASSERT_FALSE(m.w().opened_urls().empty());
    EXPECT_EQ(m.w().opened_urls().back(), links[static_cast<std::size_t>(on_display - 1)]);

    m.tap(m.at(pair0));
    EXPECT_EQ(m.w().opened_urls().back(), "https://fireline.example/store/apps/details?id=example.fireline.rangeclock");
    m.tap(m.at(pair1));
    EXPECT_EQ(m.w().opened_urls().back(), "https://fireline.example/store/apps/details?id=example.fireline.fieldradio");

    // In the carousel the feed's second view sits in its corner, clear of the arrows, the panel and the back button.
    m.tap(m.at(std::string(kMenu1) + "/btn_play"));
    m.run_until([&] { return m.at(kMenu2) && m.at(std::string(kMenu2) + "/banner_feed_small")->active_in_hierarchy(); },
                10);
    ASSERT_TRUE(m.at(std::string(kMenu2) + "/banner_feed_small")->active_in_hierarchy());
    expect_clear_of_controls(m.w(), kMenu2, {std::string(kMenu2) + "/banner_feed_small"});
    measure(std::string(kMenu2) + "/banner_feed_small");
    EXPECT_FLOAT_EQ(2 * widest, static_cast<float>(fireline::kBannerKeptWidth));
    EXPECT_FLOAT_EQ(2 * tallest, static_cast<float>(fireline::kBannerKeptHeight));
}

// The sample feed as a player sees it: no game on both sides at once, nothing asked for that is not there, and the
// feed's frame fitting its 3:1 picture with even margins.
TEST(MainSceneBanners, TheSampleFeedNeverShowsOneGameTwiceAndAsksOnlyForWhatItHas) {
    MainWithFeed m;
    const std::string feed = std::string(kMenu1) + "/banner_feed", pair0 = std::string(kMenu1) + "/banner_pair0",
                      pair1 = std::string(kMenu1) + "/banner_pair1";
    ASSERT_TRUE(m.run_until([&] {
        return m.at(feed)->active_self() && m.at(pair0)->active_self() && m.at(pair1)->active_self();
    })) << "the banners never came up";
    // The pictures' middle rows tell the games apart (each game has its own colours).
    auto row_of = [](const Picture& p) {
        return std::vector<std::uint8_t>(
            p.rgba.begin() + static_cast<std::ptrdiff_t>(p.width * 4 * (p.height / 2)),
            p.rgba.begin() + static_cast<std::ptrdiff_t>(p.width * 4 * (p.height / 2 + 1)));
    };
    auto shown = [&](const std::string& path) -> const Picture* {
        GameObject* o = m.at(path);
        if (!o || !o->active_in_hierarchy()) return nullptr;
        if (auto* raw = o->get<RawImage>()) return raw->picture().get();
        if (auto* img = o->get<Image>()) return img->sprite ? img->sprite->picture.get() : nullptr;
        return nullptr;
    };
    const double until = m.w().time().time + 14;
    int looked = 0;
    while (m.w().time().time < until) {
        m.w().step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const Picture* left = shown(feed + "/BANNER");
        if (!left) continue;
        const auto l = row_of(*left);
        for (const std::string& p : {pair0, pair1}) {
            const Picture* right = shown(p);
            if (!right) continue;
            ++looked;
            ASSERT_TRUE(row_of(*right) != l)
                << "the same game on the left and at " << p << " at " << m.w().time().time << " s";
        }
    }
    EXPECT_GT(looked, 100);
    for (const auto& line : m.w().log().lines()) EXPECT_EQ(line.text.find("404"), std::string::npos) << line.text;

    const UiRect frame = m.at(feed)->get<RectTransform>()->screen_rect();
    const UiRect pic = m.at(feed + "/BANNER")->get<RectTransform>()->screen_rect();
    EXPECT_NEAR(pic.width() / pic.height(), 3.0, 0.02) << "the picture is stretched inside its frame";
    const float left = pic.min.x - frame.min.x, right = frame.max.x - pic.max.x;
    const float top = frame.max.y - pic.max.y, bottom = pic.min.y - frame.min.y;
    EXPECT_NEAR(left, right, 0.6f);
    EXPECT_NEAR(top, bottom, 0.6f);
    EXPECT_NEAR(left, top, 0.6f) << "the frame's margins differ across and along";
}

}  // namespace
