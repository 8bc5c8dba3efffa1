// The daily banner feed against a real local server: the refresh, the cache files and stored keys, the
// day-of-month rule, the slide show's order and pause, the click, the cache clearing, and what the feed does
// with every kind of bad answer.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <sys/resource.h>

#include "banner_places.h"
#include "banner_world.h"
#include "banners/_banner.h"
#include "banners/_bannerURL.h"
#include "feed_server.h"
#include "platform/store/settings_store.h"
#include "platform/ui/graphic.h"

namespace {

using namespace platform;
using fireline::_banner;
using fixtures::add_feed;
using fixtures::BannerWorld;
using fixtures::Feed;
using fixtures::FeedServer;
using fixtures::kList;
using fixtures::normal_feed;
using fixtures::Reply;

LocalDateTime day(int y, int m, int d) { return make_date_time(y, m, d, 12); }

void write_cache(BannerWorld& b, int k, const std::string& bytes) {
    std::filesystem::create_directories(b.dir);
    std::ofstream(b.dir / ("Com" + std::to_string(k) + ".png"), std::ios::binary) << bytes;
}

TEST(BannerFeed, ARefreshCachesThePicturesAndTheSlideShowWalksThemWithTheirLinks) {
    FeedServer server(normal_feed());
    BannerWorld b("refresh", server.base(), day(2026, 12, 23));
    Feed f = add_feed(b);
    b.frames(1);
    EXPECT_FALSE(f.shown());

    ASSERT_TRUE(b.run_until([&] { return f.shown(); })) << "the slide show never started";
    // Pictures 1 to 3 are kept; picture 4 is still asked for and refused over the limit.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(b.cached(k));
        const auto pic = load_picture_file(b.dir / ("Com" + std::to_string(k) + ".png"));
        ASSERT_TRUE(pic.picture) << pic.error;
        EXPECT_EQ(pic.picture->rgba, fixtures::banner_picture(k).rgba);
    }
    EXPECT_FALSE(b.cached(4));
    EXPECT_TRUE(b.logged("Max image limit error"));
    EXPECT_TRUE(b.logged("DELLETEDALL"));
    EXPECT_TRUE(b.logged("SAVE" + (b.dir / "Com1.png").string()));
    const std::vector<std::string> asked = {"/pkg.wide.test.txt", "/pkg.wide.test_1.png?q=", "/pkg.wide.test_2.png?q=",
                                            "/pkg.wide.test_3.png?q=", "/pkg.wide.test_4.png?q="};
    EXPECT_EQ(server.requests(), asked);

    SettingsStore& st = b.w->store();
    EXPECT_EQ(st.get_int("Last", -1), 23);
    EXPECT_EQ(st.get_int("maxNu", -1), 3);
    EXPECT_EQ(st.get_string("Links", "?"), kList);
    EXPECT_FALSE(st.dirty());

    // Picture after picture, each up for the pause, then round again; both views get each one.
    const char* links[] = {"https://one.example/a", "https://two.example/b", "https://three.example/c"};
    for (int round = 0; round < 4; ++round) {
        const int k = round % 3 + 1;
        SCOPED_TRACE(k);
        EXPECT_TRUE(f.shown());
        EXPECT_EQ(f.shown_width(), 200 + k);
        EXPECT_EQ(f.view2->picture(), f.view->picture());
        EXPECT_EQ(_banner::newcurrentUrl, links[k - 1]);
        EXPECT_EQ(_banner::currentNum, k + 1);

        // A click opens the link of the picture on display.
        b.host->clear_calls();
        f.view->object().send("openHere");
        EXPECT_EQ(b.w->opened_urls().back(), links[k - 1]);
        EXPECT_EQ(b.host_args("callFlurry_single"),
                  std::vector<std::string>{"[ Baner: " + std::to_string(k + 1) + " ] "});

        // Up for the 2 s pause, then the next one in the same frame.
        int frames = 0;
        while (f.shown_width() == 200 + k && frames < 200) {
            b.frames(1);
            ++frames;
            EXPECT_TRUE(f.shown()) << "hidden between pictures at frame " << frames;
        }
        EXPECT_NEAR(frames, 120, 1);
    }
    EXPECT_EQ(f.view->object().tag(), "banner");
    EXPECT_EQ(server.requests().size(), asked.size()) << "the slide show reads the cache, not the server";
}

// A real 1x1 PNG made over 50000 bytes by a large text chunk after its header: it passes the size rule, and
// re-encoded it is far under 512 bytes.
std::string tiny_picture_in_a_big_file() {
    const std::string png = fixtures::png_text(fixtures::noisy(1, 1, 9));
    const std::string type_and_data = "tEXt" + std::string("Comment") + '\0' + std::string(60000, 'c');
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char ch : type_and_data) {
        crc ^= ch;
        for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const std::size_t after_header = 8 + 25;  // signature, then the IHDR chunk
    return png.substr(0, after_header) + be32(static_cast<std::uint32_t>(type_and_data.size() - 4)) + type_and_data +
           be32(crc) + png.substr(after_header);
}

// How a refresh ends for each kind of answer. "Last" 9 and "maxNu" 9 are the stored leftovers of an earlier day.
TEST(BannerFeed, EveryWayARefreshEnds) {
    const std::string small = fixtures::png_text(fixtures::noisy(60, 60, 1));  // a real picture, under 50000 bytes
    ASSERT_LE(small.size(), 50000u);
    const std::string junk(60000, 'j');
    const std::string huge = fixtures::png_text(fixtures::noisy(4097, 4, 2));  // over 4096 pixels wide
    ASSERT_GT(huge.size(), 50000u);
    const std::string pic = "/pkg.wide.test_";
    struct Case {
        const char* name;
        std::map<std::string, Reply> changes;
        int limit;
        std::set<int> cached;
        int last;  // stored "Last" afterwards
        int max_nu;
        bool shown;
        const char* log;
    };
    const Case cases[] = {
        {"list DELETE", {{"/pkg.wide.test.txt", {200, "DELETE"}}}, 3, {}, 0, 0, false, "DELLETEDALL"},
        {"list missing", {{"/pkg.wide.test.txt", {404, "gone"}}}, 3, {}, 0, 0, false, "NO TXT FILE FOUND :"},
        {"list over 64 KiB",
         {{"/pkg.wide.test.txt", {200, std::string(70000, 'l')}}},
         3,
         {},
         0,
         0,
         false,
         "NO TXT FILE FOUND :"},
        {"picture 1 small", {{pic + "1.png", {200, small}}}, 3, {}, 0, 0, false, ""},
        {"picture 1 missing", {{pic + "1.png", {404, "gone"}}}, 3, {}, 23, 0, false, "HTTP 404"},
        {"picture 1 not a picture", {{pic + "1.png", {200, junk}}}, 3, {}, 0, 0, false, "not a picture"},
        {"picture 1 too wide", {{pic + "1.png", {200, huge}}}, 3, {}, 0, 0, false, "4097x4"},
        {"picture 2 missing", {{pic + "2.png", {404, "gone"}}}, 3, {1}, 23, 1, true, "HTTP 404"},
        {"picture 2 endless", {{pic + "2.png", {.kind = Reply::Kind::endless}}}, 3, {1}, 23, 1, true, "body over"},
        {"picture 3 small", {{pic + "3.png", {200, small}}}, 3, {1, 2}, 23, 2, true, ""},
        {"picture 1 empty",
         {{pic + "1.png", {200, tiny_picture_in_a_big_file()}}},
         3,
         {},
         0,
         0,
         false,
         "Server error - empty picture"},
        {"picture 2 empty",
         {{pic + "2.png", {200, tiny_picture_in_a_big_file()}}},
         3,
         {1},
         23,
         1,
         true,
         "Server error - empty picture"},
        {"limit of four", {}, 4, {1, 2, 3, 4}, 23, 4, false, "SAVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto routes = normal_feed();
        for (auto& [path, r] : c.changes) routes[path] = r;
        FeedServer server(routes);
        BannerWorld b("ends", server.base(), day(2026, 12, 23));
        b.w->store().set_int("Last", 9);
        b.w->store().set_int("maxNu", 9);
        Feed f = add_feed(b, c.limit);
        b.settle();
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(b.cached(k), c.cached.count(k) == 1) << "Com" << k;
        EXPECT_EQ(b.w->store().get_int("Last", -1), c.last);
        EXPECT_EQ(b.w->store().get_int("maxNu", -1), c.max_nu);
        EXPECT_EQ(f.shown(), c.shown);
        if (!c.shown) {
            EXPECT_EQ(f.view->picture(), nullptr) << "nothing refused is ever shown";
        }
        if (*c.log) {
            EXPECT_TRUE(b.logged(c.log));
        }
    }
}

// What a click opens, picture by picture, for each kind of list ("" opens nothing).
TEST(BannerFeed, WhatAClickOpensForEachList) {
    const struct {
        const char* list;
        std::vector<std::string> opens;  // one per picture on the server
        const char* says;                // logged for a click that opens nothing
    } cases[] = {
        {"https://only.example/page\n", {"https://only.example/page", "https://only.example/page"}, ""},
        {"javascript:alert(1)|file:///etc/passwd", {"", ""}, "refused to open 'javascript:alert(1)'"},
        {"https://a.example|https://b.example", {"https://a.example", "https://b.example", ""}, "has no link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        auto routes = normal_feed(static_cast<int>(c.opens.size()));
        routes["/pkg.wide.test.txt"] = {200, c.list};
        FeedServer server(routes);
        BannerWorld b("click", server.base(), day(2026, 12, 23));
        Feed f = add_feed(b);
        ASSERT_TRUE(b.run_until([&] { return f.shown(); }));
        for (std::size_t k = 1; k <= c.opens.size(); ++k) {
            EXPECT_EQ(f.shown_width(), 200 + static_cast<int>(k));
            const std::size_t before = b.w->opened_urls().size();
            f.view->object().send("openHere");
            if (c.opens[k - 1].empty()) {
                EXPECT_EQ(b.w->opened_urls().size(), before);
                EXPECT_TRUE(b.logged(c.says));
            } else {
                ASSERT_EQ(b.w->opened_urls().size(), before + 1);
                EXPECT_EQ(b.w->opened_urls().back(), c.opens[k - 1]);
            }
            b.frames(121);
        }
    }
}

// Only the day of the month counts: a start on the same day number shows the cache and asks the server nothing.
TEST(BannerFeed, TheDayOfTheMonthDecidesWhetherToRefresh) {
    const struct {
        LocalDateTime today;
        bool refresh;
    } cases[] = {
        {day(2026, 12, 5), false},
        {day(2027, 1, 5), false},  // another month, the same day number
        {day(2026, 12, 6), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.month * 100 + c.today.day);
        FeedServer server(normal_feed());
        BannerWorld b("day", server.base(), c.today);
        SettingsStore& st = b.w->store();
        st.set_int("Last", 5);
        st.set_int("maxNu", 2);
        st.set_string("Links", "https://x.example/1|https://x.example/2");
        write_cache(b, 1, fixtures::png_text(fixtures::noisy(301, 20, 3)));
        write_cache(b, 2, fixtures::png_text(fixtures::noisy(302, 20, 4)));
        Feed f = add_feed(b);
        ASSERT_TRUE(b.run_until([&] { return f.shown(); }));
        EXPECT_EQ(b.logged("IS UPDATED"), !c.refresh);
        EXPECT_EQ(server.requests().empty(), !c.refresh);
        if (!c.refresh) {
            EXPECT_EQ(f.shown_width(), 301);
            EXPECT_EQ(_banner::newcurrentUrl, "https://x.example/1");
            b.frames(121);
            EXPECT_EQ(f.shown_width(), 302);
            EXPECT_EQ(_banner::newcurrentUrl, "https://x.example/2");
        } else {
            EXPECT_EQ(f.shown_width(), 201) << "the fresh picture 1 replaced the cached one";
        }
    }
}

// A cached file that no longer decodes is not shown: the show starts again at picture 1, and the next
// refresh puts a good file in its place.
TEST(BannerFeed, ADamagedCacheFileIsSkippedAndReplacedAtTheNextRefresh) {
    FeedServer server(normal_feed());
    {
        BannerWorld b("damaged", server.base(), day(2026, 12, 5));
        SettingsStore& st = b.w->store();
        st.set_int("Last", 5);
        st.set_int("maxNu", 2);
        write_cache(b, 1, fixtures::png_text(fixtures::noisy(301, 20, 3)));
        write_cache(b, 2, "\x89PNG\r\n\x1a\n damaged on disk");
        Feed f = add_feed(b);
        ASSERT_TRUE(b.run_until([&] { return f.shown(); }));
        EXPECT_EQ(f.shown_width(), 301);
        b.frames(121);
        EXPECT_FALSE(f.shown());
        EXPECT_EQ(f.shown_width(), 301) << "the damaged picture never reached the views";
        EXPECT_EQ(_banner::currentNum, 1);
        b.frames(121);
        EXPECT_TRUE(f.shown());
        EXPECT_EQ(f.shown_width(), 301);

        // The next day's refresh.
        b.w->clock().set(day(2026, 12, 6), b.w->time().realtime);
        add_feed(b);
        ASSERT_TRUE(b.run_until([&] { return b.logged("Max image limit error"); }));
        EXPECT_TRUE(load_picture_file(b.dir / "Com2.png").picture);
    }
}

TEST(BannerFeed, DebugOnOnlyClearsTheCacheUpToTheFirstMissingFile) {
    const struct {
        std::set<int> before, after;
    } cases[] = {
        {{1, 2, 3}, {}},
        {{1, 3}, {3}},  // the clearing stops at the first file missing
        {{2}, {2}},
    };
    for (const auto& c : cases) {
        FeedServer server(normal_feed());
        BannerWorld b("debug", server.base(), day(2026, 12, 5));
        SettingsStore& st = b.w->store();
        st.set_int("Last", 5);
        st.set_int("maxNu", 3);
        st.set_string("Links", kList);
        for (int k : c.before) write_cache(b, k, "cached");
        Feed f = add_feed(b, 3, true);
        b.frames(5);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(b.cached(k), c.after.count(k) == 1) << k;
        EXPECT_EQ(st.get_int("Last", -1), 0);
        EXPECT_EQ(st.get_int("maxNu", -1), 0);
        EXPECT_EQ(st.get_string("Links", "?"), " ");
        EXPECT_TRUE(b.logged("DELLETEDALL"));
        EXPECT_FALSE(f.shown());
        EXPECT_TRUE(server.requests().empty());
    }
}

// The cache never grows past its names: a damaged count cannot send the show after files that are not there.
TEST(BannerFeed, AStoredCountOutOfRangeIsHeldToTheLimit) {
    FeedServer server;
    BannerWorld b("count", server.base(), day(2026, 12, 5));
    b.w->store().set_int("Last", 5);
    b.w->store().set_int("maxNu", 1000000);
    write_cache(b, 1, fixtures::png_text(fixtures::noisy(301, 20, 3)));
    Feed f = add_feed(b);
    b.frames(2);
    EXPECT_EQ(f.banner->maxNum, 3);
}

// A stalled server (it answers after a minute, or when it stops) holds up nothing but its own banner: the frames
// keep coming.
TEST(BannerFeed, AStalledListDoesNotHoldUpTheFrames) {
    FeedServer server({{"/pkg.wide.test.txt", {.kind = Reply::Kind::stalled}}});
    BannerWorld b("stall", server.base(), day(2026, 12, 23));
    Feed f = add_feed(b);
    ASSERT_TRUE(b.run_until([&] { return !server.requests().empty(); })) << "the list was never asked for";
    const std::uint64_t before = b.w->time().frame;
    // A frame that waited on the answer would end only when the server lets go, and the list would no longer be
    // on its way. (How long the frames take is measured as a whole run beside a run without a feed.)
    b.frames(600);
    EXPECT_EQ(b.w->time().frame, before + 600);
    EXPECT_EQ(b.w->web().active(), 1u) << "the list is still on its way";
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/pkg.wide.test.txt"});
}

TEST(BannerFeed, WithoutAFeedNothingIsAskedAndOneLineSaysSo) {
    FeedServer server(normal_feed());
    BannerWorld b("nofeed", "", day(2026, 12, 23));
    Feed f = add_feed(b);
    f.banner->URL_LOCATION = server.base();  // even a scene base that would answer is left alone
    add_feed(b);
    b.frames(120);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(f.shown());
    int lines = 0;
    for (const auto& l : b.w->log().lines())
        lines += l.text.find("no feed given (--banner-feed BASE)") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace

namespace {

// The disk is full: a file may grow to 1 KiB and no further (the process's file size limit). The failed cache
// write is said once, and so is the picture the show then cannot read: slide after slide only counts, and the
// count is said when the show ends.
struct FullDisk {
    rlimit before{};
    FullDisk() {
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit full = before;
        full.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() { ::setrlimit(RLIMIT_FSIZE, &before); }
};

TEST(BannerFeed, AFailedCacheWriteIsSaidOnceAndThenCounted) {
    FeedServer server(normal_feed());
    BannerWorld b("full", server.base(), day(2026, 12, 23));
    FullDisk full;
    Feed f = add_feed(b);
    ASSERT_TRUE(b.run_until([&] { return b.logged("cannot write Com1.png"); }));
    b.frames(30 * 121);
    auto lines_about = [&](const std::string& part) {
        int n = 0;
        for (const auto& l : b.w->log().lines())
            n += l.level == LogLevel::error && l.text.find(part) != std::string::npos;
        return n;
    };
    EXPECT_EQ(lines_about("cannot write Com1.png"), 1);
    EXPECT_LE(lines_about("Com1.png"), 2) << "the write, and the picture the show cannot read";
    EXPECT_FALSE(f.shown());

    b.w->destroy(&f.banner->object());
    b.frames(1);
    bool counted = false;
    for (const auto& l : b.w->log().lines()) {
        const auto at = l.text.find("(failed ");
        if (l.text.find("Com1.png") == std::string::npos || at == std::string::npos) continue;
        counted = std::stoi(l.text.substr(at + 8)) >= 30;
    }
    EXPECT_TRUE(counted) << "the slides that missed the picture are summed up once";
}

}  // namespace
