// A hostile banner server, one way per row: whatever it sends, the game caches nothing it should not, keeps its
// menu running, and says in one log line what it refused.

#include <gtest/gtest.h>

#include <zlib.h>

#include <set>

#include "banner_places.h"
#include "banners/BannerDownloader.h"
#include "banners/banerUrl.h"
#include "banners/banner_feed.h"

namespace {

using namespace platform;
using fixtures::BannerWorld;
using fixtures::FeedServer;
using fixtures::Reply;

// 64 MiB of zeros, gzip-compressed: about 64 KB on the wire, labelled Content-Encoding: gzip.
std::string gzip_bomb() {
    // The shift is done in std::size_t; the 67108864 zeros are held in memory whole so that one
    // deflate call can take them all.
    const std::string zeros(std::size_t{64} << 20, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);  // +16: a gzip wrapper
    // deflateBound gives the worst-case output size for this stream, so the single Z_FINISH call
    // below can finish without a loop that grows the buffer. It has to follow deflateInit2, whose
    // settings it reads.
    std::string out(deflateBound(&z, static_cast<uLong>(zeros.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case; cutting it to total_out keeps unused zero bytes
    // from being served after the gzip stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Opaque black: assign clears all four channels, then the loop sets each pixel's alpha, bytes 3,
// 7, 11 and so on, to 255. One flat colour lets a very large picture compress into a small file.
Picture black(int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

// Joins n copies with the list's separator and puts none at either end: links(3, "x") gives
// "x|x|x".
std::string links(int n, const std::string& each) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "|" : "") + each;
    return out;
}

bool within_kept_size(const Picture& p) {
    return p.width <= fireline::kBannerKeptWidth && p.height <= fireline::kBannerKeptHeight;
}

// Each row starts from a feed that works, swaps in its bad replies, lets the refresh finish, then
// checks the cache, the display, the log, the click and the running frames in that order.
TEST(HostileFeed, WhateverTheServerSendsTheGameStaysSound) {
    const std::string feed_pic = "/pkg.wide.test_", pair_pic = "/pkg.tile.one_";
    const std::string good = fixtures::png_text(fixtures::banner_picture(1));
    // 4096 is the largest side accepted, so this picture must be refused neither for its pixels
    // nor for its bytes. The two asserts hold the file between the 50000 byte minimum and the 4
    // MiB body limit, leaving scaling down as the only thing tested.
    const std::string big_black = fixtures::png_text(black(4096, 4096));
    ASSERT_GT(big_black.size(), 50000u);
    ASSERT_LT(big_black.size(), std::size_t{4} << 20);
    // Noise hardly compresses, which keeps this file long enough for the truncated row to cut it
    // at 60000 bytes, still above the 50000 byte minimum.
    const std::string noisy_png = fixtures::png_text(fixtures::noisy(300, 300, 5));
    const std::string bomb = gzip_bomb();
    // Below 50000 bytes the size rule would drop the bomb before its content was looked at, and
    // the row would prove nothing about decoding.
    ASSERT_GT(bomb.size(), 50000u);

    enum class Target { feed, pair };
    // The changes are laid over the working routes by path. The cached set is exact: a file among
    // Com1 to Com4 that it doesn't name must be absent.
    struct Row {
        const char* name;
        Target target;
        std::map<std::string, Reply> changes;
        std::set<int> cached;  // the feed's cache files afterwards
        bool shown;
        // An empty string skips the log check, as in the identifier row that only fails once it is
        // clicked.
        const char* log;         // the line that says what happened
        const char* click = "";  // what a click on the first picture logs, when it opens nothing
    };
    // Gives pictures 1 to 4 the same reply, for rows where a normal later picture would blur the
    // result.
    auto every_picture = [](const std::string& stem, const Reply& r) {
        std::map<std::string, Reply> m;
        for (int k = 1; k <= 4; ++k) m[stem + std::to_string(k) + ".png"] = r;
        return m;
    };
    auto off_host = every_picture(feed_pic, {.kind = Reply::Kind::redirect, .location = "{other}/elsewhere.png"});
    // A good picture waits at the redirect's path, so following the redirect would leave a request
    // that the check on server.requests() can find.
    off_host["/elsewhere.png"] = {200, good};

    // Strings with a NUL inside need their length spelled out, or they would end at the NUL: 18 +
    // 1 + 1 + 1 + 17 = 38 for the list and 15 + 1 + 1 = 17 for the identifier. The long identifier
    // is 4 + 65536 = 65540 bytes, just over its limit, while 10,000 one-letter links take 19,999
    // bytes and fit.
    const Row rows[] = {
        {"huge length",
         Target::feed,
         {{feed_pic + "1.png", {200, good, 0, Reply::Kind::huge_length}}},
         {},
         false,
         "body over 4194304 bytes"},
        {"endless body",
         Target::feed,
         {{feed_pic + "1.png", {.kind = Reply::Kind::endless}}},
         {},
         false,
         "body over 4194304 bytes"},
        {"1 byte/s drip",
         Target::feed,
         {{feed_pic + "1.png", {200, good, 0, Reply::Kind::drip}}},
         {},
         false,
         "time-out"},
        {"redirect loop",
         Target::feed,
         {{feed_pic + "1.png", {.kind = Reply::Kind::redirect, .location = "{base}/pkg.wide.test_1.png?q="}}},
         {},
         false,
         "too many redirects"},
        {"file:// redirect",
         Target::feed,
         {{feed_pic + "1.png", {.kind = Reply::Kind::redirect, .location = "file:///etc/passwd"}}},
         {},
         false,
         "unsupported scheme"},
        {"off-host redirect", Target::feed, off_host, {}, false, "redirect to another host"},
        {"gzip bomb",
         Target::feed,
         {{feed_pic + "1.png", {200, bomb, 0, Reply::Kind::gzip}}},
         {},
         false,
         "not a picture"},
        {"4097 px tall",
         Target::feed,
         {{feed_pic + "1.png", {200, fixtures::png_text(fixtures::noisy(4, 4097, 6))}}},
         {},
         false,
         "4x4097 is over the 4096 pixel limit"},
        {"4096 x 4096",
         Target::feed,
         every_picture(feed_pic, {200, big_black}),
         {1, 2, 3},
         true,
         "4096x4096 scaled down to"},
        {"truncated picture",
         Target::feed,
         {{feed_pic + "1.png", {200, noisy_png.substr(0, 60000)}}},
         {},
         false,
         "a chunk is longer than the file"},
        {"fake picture",
         Target::feed,
         {{feed_pic + "1.png", {200, "\x89PNG\r\n\x1a\n" + std::string(60000, 'f')}}},
         {},
         false,
         "damaged PNG"},
        {"10,000 links",
         Target::feed,
         {{"/pkg.wide.test.txt", {200, links(10000, "x")}}},
         {1, 2, 3},
         true,
         "SAVE",
         "refused to open 'x'"},
        {"bad schemes",
         Target::feed,
         {{"/pkg.wide.test.txt", {200, "javascript:alert(1)|file:///etc/passwd|data:text/html,hi"}}},
         {1, 2, 3},
         true,
         "SAVE",
         "refused to open 'javascript:alert(1)'"},
        {"NUL bytes in the list",
         Target::feed,
         {{"/pkg.wide.test.txt", {200, std::string("https://a.example/\0x|https://b.example", 38)}}},
         {1, 2, 3},
         true,
         "SAVE",
         "spaces or control characters"},
        {"NUL bytes in the identifier",
         Target::pair,
         {{"/pkg.tile.one.txt", {200, std::string("app=com.example\0x", 17)}}},
         {},
         true,
         "",
         "spaces or control characters"},
        {"64 KiB identifier",
         Target::pair,
         {{"/pkg.tile.one.txt", {200, "app=" + std::string(64 << 10, 'a')}}},
         {},
         false,
         "body over 65536 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto routes = fixtures::normal_feed();
        routes["/pkg.tile.one.txt"] = {200, "app=com.example.one"};
        for (int k = 1; k <= 3; ++k) routes[pair_pic + std::to_string(k) + ".png"] = {200, good};
        // Applied last so that a row's reply replaces the working one for the same path.
        for (const auto& [path, r] : row.changes) routes[path] = r;
        FeedServer server(routes);
        BannerWorld b("hostile", server.base(), make_date_time(2026, 12, 23, 12));
        // The drip is cut by the time limit; a short one keeps the table quick.
        b.w->service<fireline::BannerTimeLimits>().total_seconds = 1;
        // These hide which kind of banner the row uses, so the checks below are written once. The
        // lambdas copy f and p because both go out of scope before the checks run.
        std::function<bool()> shown;
        std::function<std::shared_ptr<const Picture>()> on_display;
        GameObject* clickable = nullptr;
        if (row.target == Target::feed) {
            auto f = fixtures::add_feed(b);
            shown = [f] { return f.shown(); };
            on_display = [f] { return f.view->picture(); };
            clickable = &f.view->object();
        } else {
            auto p = fixtures::add_place<fireline::BannerDownloader, fireline::banerUrl>(b, "one");
            shown = [p] { return p.shown(); };
            // The view may have no sprite until a picture arrives; that counts as nothing on
            // display.
            on_display = [p] { return p.view->sprite ? p.view->sprite->picture : nullptr; };
            clickable = p.banner;
        }
        b.settle();
        // Only rows that expect a picture wait longer for it. The result is dropped here because
        // the check on shown() below reports a failure.
        if (row.shown) b.run_until(shown, 5);

        // Goes to 4, one past the feed's usual limit of three, to catch a file kept beyond it.
        // Pair rows expect an empty set, so they must leave no Com files either.
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(b.cached(k), row.cached.count(k) == 1) << "Com" << k;
            if (!b.cached(k)) continue;
            const auto kept = load_picture_file(b.dir / ("Com" + std::to_string(k) + ".png"));
            ASSERT_TRUE(kept.picture) << kept.error;
            EXPECT_TRUE(within_kept_size(*kept.picture)) << kept.picture->width << "x" << kept.picture->height;
        }
        for (const auto& asked : server.requests()) EXPECT_EQ(asked.find("/elsewhere"), std::string::npos) << asked;
        EXPECT_EQ(shown(), row.shown);
        if (row.shown) {
            ASSERT_NE(on_display(), nullptr);
            EXPECT_TRUE(within_kept_size(*on_display())) << on_display()->width << "x" << on_display()->height;
        } else {
            EXPECT_EQ(on_display(), nullptr) << "nothing refused is ever shown";
        }
        if (*row.log) {
            EXPECT_TRUE(b.logged(row.log));
        }
        if (*row.click) {
            // A refused click must leave this count unchanged as well as log its reason.
            const std::size_t opened = b.w->opened_urls().size();
            clickable->send("openHere");
            EXPECT_EQ(b.w->opened_urls().size(), opened);
            EXPECT_TRUE(b.logged(row.click));
        }
        // The menu keeps going, frame after frame.
        const std::uint64_t frame = b.w->time().frame;
        // 150 frames outlast the feed's pause of about 120, so a running show has to change slides
        // and still be shown afterwards.
        b.frames(150);
        EXPECT_EQ(b.w->time().frame, frame + 150);
        EXPECT_EQ(shown(), row.shown);
    }
}

}  // namespace
