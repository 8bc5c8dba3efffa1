/*
 * Turns the server's plain text into links and identifiers, builds the names used on the server
 * and in the cache, and sets the limits for downloads. The parsing and naming functions work on
 * their arguments alone; the ones that take a World read its configuration or keep state in its
 * services. Missing input comes back as an empty string or nullopt, not as an exception.
 */
#include "banners/banner_feed.h"

#include <charconv>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/world.h"

namespace fireline {

using namespace platform;

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Per world: the missing feed is said once, not by every banner object.
struct FeedNotice {
    bool said = false;
};

}  // namespace

std::string trim_text(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// Empty entries are kept so that each link stays at its own position: "a| b ||c" gives "a", "b",
// "", "c". Empty text gives one empty entry, so the result has at least one element.
std::vector<std::string> split_links(const std::string& text) {
    const std::string whole = trim_text(text);
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = whole.find('|', from);
        out.push_back(trim_text(whole.substr(from, bar == std::string::npos ? std::string::npos : bar - from)));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return out;
}

// "id=abc=x" gives "abc", and "id=abc" runs to the end of the text. "id==abc" gives nothing,
// because the field between the two signs is empty.
std::optional<std::string> identifier_from(const std::string& text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::size_t next = text.find('=', eq + 1);
    std::string id = trim_text(text.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1));
    if (id.empty()) return std::nullopt;
    return id;
}

std::string banner_stem(const std::string& base, const std::string& package, const std::string& size,
                        const std::string& market) {
    return base + "/" + package + "." + size + "." + market;
}

std::optional<std::string> pick_base(const std::vector<std::string>& bases, Random& random) {
    if (bases.empty()) return std::nullopt;
    // The index relies on range leaving out its upper bound: three bases must give 0, 1 or 2.
    return bases[static_cast<std::size_t>(random.range(0, static_cast<int>(bases.size())))];
}

std::string real_text(float v) {
    char buf[32];
    // to_chars ignores the locale and writes no terminating zero, so the string is built from the
    // end pointer it returns.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

WebOptions banner_text_options(World& w) {
    const BannerTimeLimits& limits = w.service<BannerTimeLimits>();
    WebOptions o;
    o.max_bytes = 64u << 10;
    o.connect_timeout_seconds = limits.connect_seconds;
    o.timeout_seconds = limits.total_seconds;
    return o;
}

WebOptions banner_picture_options(World& w) {
    // Starting from the text options carries over both time limits; only the byte cap differs.
    WebOptions o = banner_text_options(w);
    o.max_bytes = kBannerPictureBytes;
    return o;
}

std::string banner_feed(World& w) {
    const std::string& feed = w.config().banner_feed;
    if (feed.empty()) {
        // The flag lives in a world service, so a second world in the same process logs its own
        // notice.
        FeedNotice& n = w.service<FeedNotice>();
        if (!n.said)
            w.log().info("banners: no feed given (--banner-feed BASE), so no banner is requested and none is shown");
        n.said = true;
    }
    return feed;
}

std::string banner_store_base(World& w) {
    std::ifstream in(w.config().content_dir / "app.json");
    // A missing file, a missing key or a value that is not a string gives "" silently; only a
    // failure while parsing is logged.
    if (!in) return {};
    try {
        const auto doc = nlohmann::json::parse(in);
        const auto it = doc.find("bannerStoreBase");
        if (it != doc.end() && it->is_string()) return it->get<std::string>();
    } catch (const std::exception& e) {
        w.log().warning(std::string("banners: content/app.json unreadable: ") + e.what());
    }
    return {};
}

std::optional<std::string> cache_name(int k, int limit) {
    // With a limit of 3, k = 3 gives "Com3.png", while 0 and 4 give nothing.
    if (k < 1 || k > limit) return std::nullopt;
    return "Com" + std::to_string(k) + ".png";
}

}  // namespace fireline
