// The plain-text rules of the banner server: the "|" link list, the "=" identifier text, the random base.

#include <gtest/gtest.h>

#include <set>

#include "banners/banner_feed.h"

namespace {

using fireline::identifier_from;
using fireline::split_links;

// Empty fields are kept, so a link's place in the list still matches its picture number: a
// trailing "|" adds an empty third link, and an empty text gives one empty link, not an empty
// list. Blanks and line ends around a link are cut off.
TEST(BannerText, LinkLists) {
    const struct {
        const char* text;
        std::vector<std::string> links;
    } cases[] = {
        {"https://a.example|https://b.example", {"https://a.example", "https://b.example"}},
        {"https://only.example\n", {"https://only.example"}},
        {" https://a.example | https://b.example |\r\n", {"https://a.example", "https://b.example", ""}},
        {"a||c", {"a", "", "c"}},
        {"DELETE\n", {"DELETE"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split_links(c.text), c.links);
    }
}

// The identifier is what stands between the first "=" and the next one or the end, so "a=b=c"
// gives "b". The key before it may be empty, but a value that is blank after trimming counts as no
// identifier.
TEST(BannerText, IdentifierTexts) {
    const struct {
        const char* text;
        std::optional<std::string> id;
    } cases[] = {
        {"app=com.example.one", "com.example.one"},
        {"app=com.example.one\n", "com.example.one"},
        {"a=b=c", "b"},
        {"=lead", "lead"},
        {"com.example.one", std::nullopt},
        {"app=", std::nullopt},
        {"app= \r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(identifier_from(c.text), c.id);
    }
}

TEST(BannerText, CacheNamesStayWithinTheLimit) {
    EXPECT_EQ(fireline::cache_name(1, 3), "Com1.png");
    EXPECT_EQ(fireline::cache_name(3, 3), "Com3.png");
    // Numbers run from 1 to the limit inclusive; outside that there is no name at all.
    for (int k : {0, -1, 4, 1000000}) EXPECT_FALSE(fireline::cache_name(k, 3)) << k;
}

TEST(BannerText, TheBaseIsDrawnFromEveryCandidate) {
    platform::Random random;
    random.seed(3);
    const std::vector<std::string> bases = {"https://a.example", "https://b.example", "https://c.example"};
    std::set<std::string> drawn;
    // With three bases, 200 draws miss one only with a vanishing chance, and the fixed seed makes
    // each run draw alike. The dereference relies on the list not being empty, since an empty one
    // gives no value.
    for (int i = 0; i < 200; ++i) drawn.insert(*fireline::pick_base(bases, random));
    EXPECT_EQ(drawn.size(), bases.size());
    EXPECT_EQ(fireline::pick_base({"https://one.example"}, random), "https://one.example");
    EXPECT_FALSE(fireline::pick_base({}, random));
}

}  // namespace
