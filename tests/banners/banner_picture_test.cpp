// What banner pictures are made of once they are in the game: kept no bigger than the places draw them (twice
// over), decoded and encoded away from the frame, and a cached one read once, capped, and kept while it shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "banner_places.h"
#include "banners/BannerDownloader.h"
#include "banners/banerUrl.h"
#include "banners/banner_feed.h"
#include "banners/banner_picture.h"
#include "platform/store/settings_store.h"

namespace {

using namespace platform;
using fixtures::BannerWorld;
using fixtures::FeedServer;
using fixtures::Reply;

Picture black(int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

int lines_with(const BannerWorld& b, const std::string& part) {
    const auto& lines = b.w->log().lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const auto& l) { return l.text.find(part) != std::string::npos; }));
}

// The feed's pictures are 4096 x 4096 and the pair's 4000 x 1000: each is kept at the largest size within twice
// the biggest banner place, its shape unchanged, and none of it is done on the thread that runs the frames.
TEST(BannerPictures, BigOnesAreScaledDownOnceAndNoneIsDecodedOrEncodedOnTheFrameThread) {
    ASSERT_EQ(fireline::kBannerKeptWidth, 1086);
    ASSERT_EQ(fireline::kBannerKeptHeight, 362);
    auto routes = fixtures::normal_feed();
    const std::string square = fixtures::png_text(black(4096, 4096)), wide = fixtures::png_text(black(4000, 1000));
    for (int k = 1; k <= 4; ++k) routes["/pkg.wide.test_" + std::to_string(k) + ".png"] = {200, square};
    routes["/pkg.tile.one.txt"] = {200, "app=com.example.one"};
    for (int k = 1; k <= 3; ++k) routes["/pkg.tile.one_" + std::to_string(k) + ".png"] = {200, wide};
    FeedServer server(routes);
    BannerWorld b("kept", server.base(), make_date_time(2026, 12, 23, 12));
    fireline::forget_banner_picture_threads();
    auto feed = fixtures::add_feed(b);
    auto pair = fixtures::add_place<fireline::BannerDownloader, fireline::banerUrl>(b, "one");
    ASSERT_TRUE(b.run_until([&] { return feed.shown() && pair.shown() && b.cached(3); }, 30));
    b.frames(130);  // the slide show's next picture, from the cache

    ASSERT_NE(feed.view->picture(), nullptr);
    EXPECT_EQ(feed.view->picture()->width, 362);
    EXPECT_EQ(feed.view->picture()->height, 362);
    const auto cached = load_picture_file(b.dir / "Com1.png");
    ASSERT_TRUE(cached.picture) << cached.error;
    EXPECT_EQ(cached.picture->width, 362) << "the cache keeps the scaled picture";
    ASSERT_NE(pair.view->sprite, nullptr);
    EXPECT_EQ(pair.view->sprite->width, 1086);
    EXPECT_EQ(pair.view->sprite->height, 272);
    EXPECT_TRUE(b.logged("4096x4096 scaled down to 362x362"));
    EXPECT_TRUE(b.logged("4000x1000 scaled down to 1086x272"));

    const auto threads = fireline::banner_picture_threads();
    EXPECT_FALSE(threads.empty());
    for (const auto& id : threads) EXPECT_NE(id, std::this_thread::get_id()) << "a picture was worked on in the frame";
}

// Picture 2 of the cache is a real picture with over 4 MiB of padding after its end: it is refused before it is
// read, and said once. Picture 1 is read once: replaced on disk while the show runs, the show keeps the one it read.
TEST(BannerPictures, ACachedPictureIsReadOnceCappedAndKeptWhileItShows) {
    FeedServer server;
    BannerWorld b("read-once", server.base(), make_date_time(2026, 12, 5, 12));
    b.w->store().set_int("Last", 5);
    b.w->store().set_int("maxNu", 2);
    write_file(b.dir / "Com1.png", fixtures::png_text(fixtures::noisy(301, 20, 3)));
    write_file(b.dir / "Com2.png", fixtures::png_text(fixtures::noisy(302, 20, 4)));
    std::filesystem::resize_file(b.dir / "Com2.png", (std::uintmax_t{4} << 20) + 1);
    auto f = fixtures::add_feed(b);
    ASSERT_TRUE(b.run_until([&] { return f.shown(); }));
    EXPECT_EQ(f.shown_width(), 301);
    write_file(b.dir / "Com1.png", fixtures::png_text(fixtures::noisy(311, 20, 5)));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        b.frames(121);
        EXPECT_FALSE(f.shown()) << "the padded picture is never shown";
        EXPECT_EQ(f.shown_width(), 301);
        b.frames(121);
        EXPECT_TRUE(f.shown());
        EXPECT_EQ(f.shown_width(), 301) << "picture 1 as it was read, not as the disk has it now";
    }
    EXPECT_EQ(lines_with(b, "Com2.png: over 4194304 bytes"), 1);
}

}  // namespace
