// The downloader pair against a real local server: the identifier and its store page, three pictures taking
// turns in the order their downloads finished, each twin with its own state and analytics text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "banner_places.h"
#include "banner_world.h"
#include "banners/BannerDownloader.h"
#include "banners/banerUrl.h"
#include "feed_server.h"
#include "platform/ui/graphic.h"

namespace {

using namespace platform;
using fireline::BannerDownloader;
using fireline::BannerDownloader1;
using fixtures::add_place;
using fixtures::BannerWorld;
using fixtures::FeedServer;
using fixtures::Place;
using fixtures::Reply;

constexpr const char* kStore = "https://fireline.example/store/apps/details?id=";  // content/app.json

// Picture k is 200 + k pixels wide; delays make them finish 2, 3, 1.
std::map<std::string, Reply> pair_feed(const std::string& market, const std::string& text) {
    // The market is part of every path, so two feeds with different markets can live on one server
    // without sharing a route.
    const std::string stem = "/pkg.tile." + market;
    return {{stem + ".txt", {200, text}},
            {stem + "_1.png", {200, fixtures::png_text(fixtures::banner_picture(1)), 0.8}},
            {stem + "_2.png", {200, fixtures::png_text(fixtures::banner_picture(2))}},
            {stem + "_3.png", {200, fixtures::png_text(fixtures::banner_picture(3)), 0.4}}};
}

// Picture widths in list order. Each test picture has a width of its own, so this list shows both
// which pictures arrived and in what order.
std::vector<int> widths(const std::vector<SpriteRef>& sprites) {
    std::vector<int> out;
    for (auto& s : sprites) out.push_back(s->width);
    return out;
}

// Runs both twins at once in one world against one server, so state shared between them by mistake
// would show up as the other's identifier, pictures or link.
TEST(BannerPair, BothTwinsRotateTheirPicturesInArrivalOrderAndOpenTheirStorePages) {
    auto routes = pair_feed("one", "app=com.example.one\n");
    // merge only adds keys that are not there yet; the markets differ, so all four routes of the
    // second feed come over.
    routes.merge(pair_feed("two", "key=com.example.two"));
    FeedServer server(routes);
    BannerWorld b("pair", server.base(), make_date_time(2026, 12, 23));
    auto zero = add_place<BannerDownloader, fireline::banerUrl>(b, "one");
    auto one = add_place<BannerDownloader1, fireline::banerUrl1>(b, "two");
    b.frames(1);
    EXPECT_FALSE(zero.shown());
    ASSERT_TRUE(b.run_until([&] { return zero.shown(); }));

    EXPECT_EQ(widths(zero.d->bannerSprites), (std::vector<int>{202, 203, 201}));
    EXPECT_EQ(BannerDownloader::appToOpen, "com.example.one");
    EXPECT_EQ(BannerDownloader::linkToOpen, std::string(kStore) + "com.example.one");
    // The 2 is the intervalTime that add_place sets on the component.
    EXPECT_DOUBLE_EQ(BannerDownloader::waitTime, 2);
    // The launch's feed stood in for every base of the scene.
    EXPECT_EQ(zero.d->URL_LOCATIONS, (std::vector<std::string>{server.base(), server.base()}));
    EXPECT_EQ(zero.d->URL_LOCATION, server.base());

    // The fourth width repeats the first, which proves that the rotation wraps. Each pass starts
    // on the frame where its picture first showed, because the loop below stops on the very frame
    // the width changes.
    for (int width : {202, 203, 201, 202}) {
        SCOPED_TRACE(width);
        EXPECT_TRUE(zero.shown());
        EXPECT_EQ(zero.shown_width(), width);
        EXPECT_TRUE(zero.view->preserveAspect);
        int frames = 0;
        // The limit of 200 frames ends the loop if the picture never changes; the count check
        // below then fails instead of the test hanging.
        while (zero.shown_width() == width && frames < 200) {
            b.frames(1);
            ++frames;
            EXPECT_TRUE(zero.shown()) << "hidden between pictures at frame " << frames;
        }
        // An interval of 2 s at 1/60 s a frame is 120 frames; the one frame of slack allows for
        // rounding in the summed time.
        EXPECT_NEAR(frames, 120, 1);
    }

    ASSERT_TRUE(b.run_until([&] { return one.shown(); }));
    EXPECT_EQ(widths(one.d->bannerSprites), (std::vector<int>{202, 203, 201}));
    EXPECT_EQ(BannerDownloader1::appToOpen, "com.example.two");
    EXPECT_EQ(BannerDownloader1::linkToOpen, std::string(kStore) + "com.example.two");

    // Every address carries a fresh random number from 0 to 100 in its query.
    std::set<std::string> queries;
    // The server records the target with its query. The number starts three characters after the
    // position of "?q=", and strtod has to stop at the string's end, so nothing may follow the
    // number.
    for (const std::string& r : server.requests()) {
        SCOPED_TRACE(r);
        const auto q = r.find("?q=");
        ASSERT_NE(q, std::string::npos);
        char* end = nullptr;
        const double v = std::strtod(r.c_str() + q + 3, &end);
        EXPECT_EQ(*end, '\0');
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 100);
        queries.insert(r.substr(q));
    }
    // Two twins, each asking for one text and three pictures.
    EXPECT_EQ(server.requests().size(), 8u);
    // Random draws may repeat, so eight different queries are not demanded, just more than four.
    EXPECT_GT(queries.size(), 4u);

    // The message goes to the place's object, which holds the link component, and not to the
    // downloader's object. The order of the two sends is the order expected in both lists below.
    zero.banner->send("openHere");
    one.banner->send("openHere");
    EXPECT_EQ(b.w->opened_urls(), (std::vector<std::string>{std::string(kStore) + "com.example.one",
                                                            std::string(kStore) + "com.example.two"}));
    EXPECT_EQ(b.host_args("callFlurry_single"),
              (std::vector<std::string>{"[ Baner0: com.example.one ] ", "[ Baner1: com.example.two ] "}));
    EXPECT_TRUE(b.logged("com.example.one"));
}

// Each case lays its changes over the normal feed and runs in a new world with a new server. The
// identifier is class-wide, so a case that expects "" also checks that the one set by an earlier
// case is gone.
TEST(BannerPair, WhatTheIdentifierTextAndThePicturesMayBe) {
    const std::string stem = "/pkg.tile.one";
    struct Case {
        const char* name;
        std::map<std::string, Reply> changes;
        std::string app;  // "" when the mechanism ends before any picture is asked for
        std::vector<int> sprites;
    };
    // The identifier is the second field between "=" signs: "a=com.example.mid=c" gives
    // com.example.mid. The oversized text would hold a good identifier but for its 70000 spaces,
    // which take it past 65536 bytes. With picture 2 missing, the delays of 0.4 s and 0.8 s leave
    // 203 before 201.
    const Case cases[] = {
        {"key and identifier", {}, "com.example.one", {202, 203, 201}},
        {"second of three fields", {{stem + ".txt", {200, "a=com.example.mid=c"}}}, "com.example.mid", {202, 203, 201}},
        {"no =", {{stem + ".txt", {200, "com.example.one"}}}, "", {}},
        {"nothing after =", {{stem + ".txt", {200, "app=\n"}}}, "", {}},
        {"text missing", {{stem + ".txt", {404, "gone"}}}, "", {}},
        {"text over 64 KiB", {{stem + ".txt", {200, "app=com.example.one" + std::string(70000, ' ')}}}, "", {}},
        {"two pictures arrive", {{stem + "_2.png", {404, "gone"}}}, "com.example.one", {203, 201}},
        {"one picture arrives",
         {{stem + "_1.png", {404, "gone"}}, {stem + "_3.png", {200, "not a picture at all"}}},
         "com.example.one",
         {202}},
        {"no picture arrives",
         {{stem + "_1.png", {404, "gone"}},
          {stem + "_2.png", {404, "gone"}},
          {stem + "_3.png", {.kind = Reply::Kind::endless}}},
         "com.example.one",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto routes = pair_feed("one", "app=com.example.one");
        for (auto& [path, r] : c.changes) routes[path] = r;
        FeedServer server(routes);
        BannerWorld b("pair-cases", server.base(), make_date_time(2026, 12, 23));
        auto p = add_place<BannerDownloader, fireline::banerUrl>(b, "one");
        b.settle();
        EXPECT_EQ(BannerDownloader::appToOpen, c.app);
        // Without an identifier the text is the sole request. With one, all three pictures are
        // asked for even when some of them fail.
        EXPECT_EQ(server.requests().size(), c.app.empty() ? 1u : 4u);
        EXPECT_EQ(widths(p.d->bannerSprites), c.sprites);
        EXPECT_EQ(p.shown(), !c.sprites.empty());
        // How many frames the settling took depends on real time, so the test looks up which
        // picture is showing and follows the rotation from there.
        if (!c.sprites.empty()) {
            // The pictures that arrived take turns in arrival order; a lone one stays up, shown again each interval.
            const auto on = std::find(c.sprites.begin(), c.sprites.end(), p.shown_width());
            ASSERT_NE(on, c.sprites.end()) << p.shown_width();
            std::size_t i = static_cast<std::size_t>(on - c.sprites.begin());
            for (int turn = 0; turn < 4; ++turn) {
                // One frame more than the 120 of an interval, so a turn takes in one change; over
                // four turns this drifts by just 4 frames. With a lone picture the index below
                // stays at 0.
                b.frames(121);
                i = (i + 1) % c.sprites.size();
                EXPECT_TRUE(p.shown());
                EXPECT_EQ(p.shown_width(), c.sprites[i]) << "turn " << turn;
            }
        }
        // With no identifier a tap on the place must not open a store page.
        if (c.app.empty()) {
            p.banner->send("openHere");
            EXPECT_TRUE(b.w->opened_urls().empty());
        }
    }
}

// The rotation index is class-wide: a later start in the same run goes on from it, or wraps to 0 when it lies
// beyond the pictures that start got.
TEST(BannerPair, ALaterStartGoesOnFromTheClassWideIndex) {
    // The first start leaves the index at 2. With three pictures the later start shows the third
    // to arrive, 201 wide; with picture 2 alone, index 2 lies past a list of one, so it wraps to 0
    // and shows 202.
    const struct {
        bool all_three;
        int first_width;
    } cases[] = {{true, 201}, {false, 202}};
    for (const auto& c : cases) {
        auto routes = pair_feed("one", "app=com.example.one");
        FeedServer server(routes);
        BannerWorld b("index", server.base(), make_date_time(2026, 12, 23));
        auto first = add_place<BannerDownloader, fireline::banerUrl>(b, "one");
        ASSERT_TRUE(b.run_until([&] { return first.shown(); }));
        b.frames(121);
        // The first picture was taken at index 0 and the second one interval later at index 1, so
        // the index already points at the one to show next.
        EXPECT_EQ(BannerDownloader::bannerIndex, 2);
        // Downloader and place are separate objects and both have to go, so that the later pair
        // alone moves the shared index.
        b.w->destroy(&first.d->object());
        b.w->destroy(first.banner);
        b.frames(1);

        if (!c.all_three) {
            // The routes change before the later pair is added, so its requests meet the 404s
            // while the first pair had all three pictures.
            server.set("/pkg.tile.one_1.png", {404, "gone"});
            server.set("/pkg.tile.one_3.png", {404, "gone"});
        }
        auto later = add_place<BannerDownloader, fireline::banerUrl>(b, "one");
        ASSERT_TRUE(b.run_until([&] { return later.shown(); }));
        EXPECT_EQ(later.shown_width(), c.first_width);
    }
}

// Two ways of having nowhere to ask: a launch feed with no base in the scene to replace, and a
// base in the scene with no launch feed.
TEST(BannerPair, NoBaseOrNoFeedMeansNoRequest) {
    FeedServer server(pair_feed("one", "app=com.example.one"));
    {
        BannerWorld b("nobase", server.base(), make_date_time(2026, 12, 23));
        auto p = add_place<BannerDownloader, fireline::banerUrl>(b, "one");
        // Cleared before the first frame is stepped, so the component finds the list empty when it
        // runs.
        p.d->URL_LOCATIONS.clear();
        b.frames(30);
        EXPECT_TRUE(b.logged("URL_LOCATIONS holds no server base"));
        EXPECT_FALSE(p.shown());
    }
    {
        BannerWorld b("nofeed", "", make_date_time(2026, 12, 23));
        auto p = add_place<BannerDownloader1, fireline::banerUrl1>(b, "one");
        // The base is the live test server, so a request made in spite of the missing feed would
        // be recorded.
        p.d->URL_LOCATIONS = {server.base()};
        b.frames(30);
        EXPECT_FALSE(p.shown());
        EXPECT_TRUE(b.logged("no feed given"));
    }
    // Both worlds share this server, so one check after them covers both.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
