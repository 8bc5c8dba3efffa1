#include "platform/net/web_loader.h"
#include "platform/net/web_address.h"

#include "local_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Builds an opaque test picture whose neighbouring pixels differ, so that a shifted or swapped
// pixel shows when the decoded bytes are compared.
platform::Picture gradient(int w, int h) {
    platform::Picture p;
    p.width = w;
    p.height = h;
    for (int i = 0; i < w * h; ++i) {
        // The casts wrap modulo 256: pixel 20 has red 20 * 13 = 260, stored as 4. Green counts
        // down from 255 and stays above zero for the sizes used here, at most 40 x 2 = 80 pixels.
        p.rgba.insert(p.rgba.end(), {static_cast<std::uint8_t>(i * 13), static_cast<std::uint8_t>(255 - i),
                                     static_cast<std::uint8_t>(i * 7), 255});
    }
    return p;
}

using fireline_test_net::LocalServer;
using fireline_test_net::Route;

using fireline_test_net::closed_port;

class WebLoaderTest : public ::testing::Test {
protected:
    static std::map<std::string, Route> routes() {
        const auto png = platform::encode_png(gradient(3, 2));
        const auto wide = platform::encode_png(gradient(40, 2));
        const std::string large(64 * 1024, 'x');
        return {
            {"/text", {200, "hello from the range"}},
            {"/picture.png", {200, std::string(png.begin(), png.end())}},
            {"/wide.png", {200, std::string(wide.begin(), wide.end())}},
            {"/not-a-picture", {200, "<html>certainly not a picture</html>"}},
            {"/missing", {404, "no such page"}},
            {"/silent", {.silent = true}},
            {"/large", {200, large}},
            {"/large-unannounced", {200, large, "", false}},
            {"/redirect", {302, "", "/text"}},
            {"/redirect-ftp", {302, "", "ftp://127.0.0.1/file"}},
            {"/loop", {302, "", "/loop"}},
            {"/redirect-absolute", {302, "", "http://127.0.0.1:{port}/text"}},
            {"/redirect-off-host", {302, "", "http://localhost:{port}/text"}},
            {"/redirect-off-port", {302, "", "http://127.0.0.1:1/text"}},
            {"/redirect-user-part", {302, "", "http://127.0.0.1:{port}@localhost:{port}/text"}},
            {"/redirect-twice-off", {302, "", "/redirect-off-host"}},
            {"/at-cap-in-pieces", {200, std::string(4096, 'p'), "", false, false, 0, 1000}},
            {"/over-cap-in-pieces", {200, std::string(4097, 'p'), "", false, false, 0, 1000}},
        };
    }

    void SetUp() override {
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);  // a developer's proxy must not see the local server
        log_.set_stderr(false);
    }

    // Polls until every request is done. The bound only stops a broken loader from hanging the run.
    void wait_all(const std::vector<std::shared_ptr<platform::WebRequest>>& reqs) {
        // 6000 rounds with a 5 ms sleep come to about 30 seconds. Polling comes before the check,
        // so even requests that are already done get one poll.
        for (int i = 0; i < 6000; ++i) {
            loader_.poll();
            if (std::all_of(reqs.begin(), reqs.end(), [](const auto& r) { return r->done(); })) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // This records a failure without leaving the test, so the caller's own checks still run
        // and show which request hung.
        ADD_FAILURE() << "requests did not finish";
    }
    std::shared_ptr<platform::WebRequest> fetch(const std::string& url, platform::WebOptions opt = {}) {
        auto r = loader_.get(url, opt);
        wait_all({r});
        return r;
    }
    // Looks for the URL as a substring of a warning line, so the wording around it can change
    // without breaking the tests.
    bool logged_warning(const std::string& url) const {
        return std::any_of(log_.lines().begin(), log_.lines().end(), [&](const platform::LogLine& l) {
            return l.level == platform::LogLevel::warning && l.text.find(url) != std::string::npos;
        });
    }

    // Declaration order matters: loader_ is built from log_, so log_ must come first. Destruction
    // runs in reverse, so the loader ends its requests while the log and the server still exist.
    LocalServer server_{routes()};
    platform::Log log_;
    platform::WebLoader loader_{log_};
};

TEST_F(WebLoaderTest, HttpOutcomes) {
    platform::WebOptions capped;
    capped.max_bytes = 1024;
    platform::WebOptions impatient;
    impatient.timeout_seconds = 0.5;
    platform::WebOptions four_k;
    four_k.max_bytes = 4096;
    const std::string base = server_.base();
    const struct {
        std::string url;
        platform::WebOptions opt;
        bool ok;
        long status;        // -1: not checked
        std::string error;  // expected substring; "" means no error
        std::string body;
    } cases[] = {
        {base + "/text", {}, true, 200, "", "hello from the range"},
        {base + "/redirect", {}, true, 200, "", "hello from the range"},
        {base + "/missing", {}, false, 404, "HTTP 404", "no such page"},
        {base + "/silent", impatient, false, 0, "time-out", ""},
        {base + "/large", capped, false, -1, "body over 1024 bytes", ""},
        {base + "/large-unannounced", capped, false, -1, "body over 1024 bytes", ""},
        {base + "/redirect-ftp", {}, false, -1, "unsupported scheme", ""},
        {base + "/loop", {}, false, -1, "too many redirects", ""},
        // Redirects stay on the server asked: the same host and port.
        {base + "/redirect-absolute", {}, true, 200, "", "hello from the range"},
        {base + "/redirect-off-host", {}, false, 302, "redirect to another host or port refused", ""},
        {base + "/redirect-off-port", {}, false, 302, "redirect to another host or port refused", ""},
        {base + "/redirect-user-part", {}, false, 302, "not a plain host and port", ""},
        {base + "/redirect-twice-off", {}, false, 302, "redirect to another host or port refused", ""},
        // The cap holds over a body that arrives in several parts, without a length announced.
        {base + "/at-cap-in-pieces", four_k, true, 200, "", std::string(4096, 'p')},
        {base + "/over-cap-in-pieces", four_k, false, -1, "body over 4096 bytes", ""},
        {"http://127.0.0.1:" + std::to_string(closed_port()) + "/text", {}, false, 0, "connection refused", ""},
    };
    // All at once: the loader drives them side by side, the slow ones must not hold up the rest.
    std::vector<std::shared_ptr<platform::WebRequest>> reqs;
    for (const auto& c : cases) reqs.push_back(loader_.get(c.url, c.opt));
    EXPECT_EQ(loader_.active(), std::size(cases));
    wait_all(reqs);
    EXPECT_EQ(loader_.active(), 0u);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const auto& r = *reqs[i];
        SCOPED_TRACE(c.url);
        EXPECT_TRUE(r.done());
        EXPECT_EQ(r.ok(), c.ok) << r.error();
        EXPECT_EQ(r.url(), c.url);
        if (c.status >= 0) {
            EXPECT_EQ(r.status(), c.status);
        }
        if (c.error.empty()) {
            EXPECT_TRUE(r.error().empty()) << r.error();
        } else {
            EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
            EXPECT_EQ(r.error().find('\n'), std::string::npos);
            EXPECT_TRUE(logged_warning(c.url));
        }
        EXPECT_EQ(r.text(), c.body);
    }
}

TEST_F(WebLoaderTest, PicturesFromTheWeb) {
    const std::string base = server_.base();
    const auto good = loader_.get(base + "/picture.png");
    const auto junk = loader_.get(base + "/not-a-picture");
    const auto wide = loader_.get(base + "/wide.png");
    const auto missing = loader_.get(base + "/missing");
    wait_all({good, junk, wide, missing});

    const auto pic = good->picture();
    ASSERT_TRUE(pic.picture) << pic.error;
    // PNG is lossless, so the decoded pixels must equal the source exactly.
    EXPECT_EQ(pic.picture->rgba, gradient(3, 2).rgba);

    const auto not_picture = junk->picture();
    // The download itself succeeded with status 200; only turning the body into a picture fails,
    // so ok() and picture() disagree here.
    EXPECT_TRUE(junk->ok());
    EXPECT_FALSE(not_picture.picture);
    EXPECT_NE(not_picture.error.find("not a picture"), std::string::npos) << not_picture.error;

    // The argument limits the picture's size: 40 pixels of width exceed 16, and the error names
    // the real size, 40x2.
    const auto too_wide = wide->picture(16);
    EXPECT_FALSE(too_wide.picture);
    EXPECT_NE(too_wide.error.find("40x2"), std::string::npos) << too_wide.error;

    // For a failed request picture() passes on the request's own error instead of trying to decode
    // the body of the 404 page.
    EXPECT_EQ(missing->picture().error, "HTTP 404");
}

TEST_F(WebLoaderTest, FileAddresses) {
    // The process id in the name keeps test runs that happen at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("fireline-web-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a request reads it.
    std::ofstream(dir / "note.txt") << "from disk";
    std::ofstream(dir / "with space.txt") << "spaced";
    platform::WebOptions tiny;
    tiny.max_bytes = 4;
    // An absolute path begins with a slash, so this gives three slashes and an empty host. The
    // cases below also accept localhost as host and refuse another name.
    const std::string root = "file://" + dir.string();
    const struct {
        std::string url;
        platform::WebOptions opt;
        std::string body;   // when ok
        std::string error;  // expected substring when not
    } cases[] = {
        {root + "/note.txt", {}, "from disk", ""},
        {"file://localhost" + dir.string() + "/note.txt", {}, "from disk", ""},
        {root + "/with%20space.txt", {}, "spaced", ""},
        {root + "/absent.txt", {}, "", "file not found"},
        {root + "/note.txt", tiny, "", "body over 4 bytes"},
        {root, {}, "", "not a regular file"},
        {"file://elsewhere.example/etc/hosts", {}, "", "another host"},
        {root + "/bad%zzescape", {}, "", "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto r = loader_.get(c.url, c.opt);
        EXPECT_FALSE(r->done());  // same asynchronous shape as a web request
        wait_all({r});
        EXPECT_EQ(r->ok(), c.error.empty()) << r->error();
        // No HTTP exchange takes place for a file, so the status is 0 on success as well as on
        // failure.
        EXPECT_EQ(r->status(), 0);
        if (c.error.empty()) {
            EXPECT_EQ(r->text(), c.body);
        } else {
            EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
            EXPECT_TRUE(logged_warning(c.url));
        }
    }
    fs::remove_all(dir);
}

TEST_F(WebLoaderTest, OtherSchemesAreRefusedAtOnce) {
    const char* refused[] = {
        "ftp://127.0.0.1/file", "javascript:alert(1)", "gopher://x/",          "data:text/plain,hi", "",
        "no scheme at all",     "http:/one-slash",     "HTTPS:missing-slashes"};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        const auto r = loader_.get(url);
        EXPECT_TRUE(r->done());
        EXPECT_FALSE(r->ok());
        EXPECT_EQ(r->status(), 0);
        EXPECT_FALSE(r->error().empty());
    }
    EXPECT_EQ(loader_.active(), 0u);
    EXPECT_NE(loader_.get("ftp://x/")->error().find("unsupported scheme"), std::string::npos);
}

TEST_F(WebLoaderTest, CancelAndShutdownEndRequests) {
    const std::string url = server_.base() + "/silent";
    const auto cancelled = loader_.get(url);
    // One poll gets the request under way, so the cancel hits a running transfer. The route never
    // answers, so the request cannot succeed first.
    loader_.poll();
    cancelled->cancel();
    EXPECT_TRUE(cancelled->done());
    EXPECT_EQ(cancelled->error(), "cancelled");
    // cancel() marks the request done at once; the loader has dropped it from its active count
    // after this next poll.
    loader_.poll();
    EXPECT_EQ(loader_.active(), 0u);

    std::shared_ptr<platform::WebRequest> orphan;
    {
        platform::WebLoader short_lived(log_);
        orphan = short_lived.get(url);
        short_lived.poll();
    }
    // The loader is gone, yet the shared pointer keeps the request readable. Its destructor must
    // finish open requests as cancelled, or a holder would wait on done() forever.
    EXPECT_TRUE(orphan->done());
    EXPECT_FALSE(orphan->ok());
    EXPECT_EQ(orphan->error(), "cancelled");
}

// A banner that goes away mid-download lets go of its request: the transfer goes at the next poll, while one still
// held keeps going.
TEST_F(WebLoaderTest, ARequestItsCallerLetGoOfIsDropped) {
    const std::string url = server_.base() + "/silent";
    auto kept = loader_.get(url);
    loader_.get(url);  // let go at once
    auto let_go = loader_.get(url);
    loader_.poll();
    EXPECT_EQ(loader_.active(), 2u);
    let_go.reset();
    loader_.poll();
    EXPECT_EQ(loader_.active(), 1u);
    EXPECT_FALSE(kept->done());
}

TEST(OpenInBrowser, RefusesAnythingButWebAddresses) {
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "http://",
                             "https://a b",        "http://x\n--help",    "-x http://y",  ""};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        std::string error;
        EXPECT_FALSE(platform::open_in_browser(url, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace

namespace {

// The redirect rule on its own, for the cases a local server cannot show (https, default ports, IPv6).
TEST(RedirectRule, OnlyTheServerAskedAndNeverDownToHttp) {
    const struct {
        const char* from;
        const char* to;
        const char* refused;  // "" when allowed, else part of why
    } cases[] = {
        {"http://feed.example/a", "http://feed.example/b?q=1", ""},
        {"http://feed.example/a", "http://FEED.example:80/b", ""},
        {"http://feed.example/a", "https://feed.example/b", ""},  // 80 to 443: the plain upgrade
        {"http://feed.example:8080/a", "https://feed.example:8080/b", ""},
        {"https://feed.example/a", "https://feed.example:443/b", ""},
        {"http://[::1]:81/a", "http://[::1]:81/b", ""},
        {"https://feed.example/a", "http://feed.example/b", "from https to http"},
        {"http://feed.example:8080/a", "https://feed.example/b", "another host or port"},
        {"http://feed.example/a", "http://feed.example.evil/b", "another host or port"},
        {"http://feed.example/a", "http://feed.example:81/b", "another host or port"},
        {"http://127.0.0.1/a", "http://127.0.0.2/a", "another host or port"},
        {"http://[::1]:81/a", "http://[::2]:81/b", "another host or port"},
        {"http://feed.example/a", "http://user@feed.example/b", "not a plain host and port"},
        {"http://feed.example/a", "http://feed.example\\@evil.example/b", "not a plain host and port"},
        {"http://feed.example/a", "http://fe%65d.example/b", "not a plain host and port"},
        {"http://feed.example/a", "http://feed.example:99999/b", "not a plain host and port"},
        {"http://feed.example/a", "file:///etc/passwd", "unsupported scheme \"file\""},
        {"http://feed.example/a", "ftp://feed.example/b", "unsupported scheme \"ftp\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        std::string why;
        const bool allowed = platform::redirect_allowed(c.from, c.to, why);
        EXPECT_EQ(allowed, !*c.refused) << why;
        if (*c.refused) {
            EXPECT_NE(why.find(c.refused), std::string::npos) << why;
        }
    }
}

}  // namespace
