// Every address the game opens goes through World::open_url: web addresses only, the rest logged and dropped.

#include <gtest/gtest.h>

#include "platform/net/web_loader.h"
#include "platform/world.h"

namespace {

using namespace platform;

// The accepted cases show that the scheme may be in capitals and that a port and a query are fine.
// Among the refused ones are web addresses with no host, with a space, or with a line break.
TEST(OpenUrl, OnlyWebAddressesReachTheOpener) {
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://fireline.example/apps/range-clock", true},
        {"http://127.0.0.1:8765/page?id=a.b", true},
        {"HTTPS://fireline.example/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>1</script>", false},
        {"ftp://fireline.example/x", false},
        {"https://", false},
        {"https:///no-host", false},
        {"https://a b", false},
        {"https://fireline.example/\n--help", false},
        {"", false},
    };
    // A new World for each case, so the counts of 0 or 1 below belong to one address.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        World w;
        w.log().set_stderr(false);
        std::vector<std::string> handed;
        // Collects addresses instead of opening them. The return value, opened_urls, this list and
        // the log must all agree on the outcome.
        w.url_opener = [&](const std::string& u) { handed.push_back(u); };
        EXPECT_EQ(w.open_url(c.url), c.opens);
        EXPECT_EQ(w.opened_urls().size(), c.opens ? 1u : 0u);
        EXPECT_EQ(handed.size(), c.opens ? 1u : 0u);
        bool logged = false;
        for (const auto& l : w.log().lines())
            logged |= l.level == LogLevel::warning && l.text.find("refused to open") != std::string::npos;
        EXPECT_EQ(logged, !c.opens);
    }
}

TEST(FeedBase, WebAddressWithoutTrailingSlash) {
    const struct {
        const char* base;
        bool ok;
    } cases[] = {
        {"http://127.0.0.1:8765", true},
        {"https://banners.fireline.example/feed", true},
        {"http://127.0.0.1:8765/", false},
        {"file:///srv/feed", false},
        {"127.0.0.1:8765", false},
        {"http://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        // Fresh for each case: a reason must be given for a refused base and must stay empty for
        // an accepted one.
        std::string why;
        EXPECT_EQ(feed_base_ok(c.base, &why), c.ok);
        EXPECT_EQ(why.empty(), c.ok);
    }
}

}  // namespace
