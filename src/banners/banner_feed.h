#pragma once
// What both banner mechanisms share: the server's file names, the plain-text parsers of what it sends, the caps on
// every download, the launch's feed and the cache file names. The parsers take a string and nothing else.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/web_loader.h"
#include "platform/providers.h"

namespace platform {
class World;
}

namespace fireline {

// The widest or tallest banner picture we decode; anything bigger is refused from its header.
inline constexpr int kBannerMaxSide = 4096;
// The most bytes of a banner picture, from the server or the cache.
inline constexpr std::size_t kBannerPictureBytes = std::size_t{4} << 20;
// Banner pictures are kept no bigger than twice the largest size a banner place draws them at 1920 x 1080 (the
// feed's BANNER, 543 x 181, in tools/content/make_scenes.py): a bigger one is scaled down when it is decoded.
inline constexpr int kBannerKeptWidth = 2 * 543;
inline constexpr int kBannerKeptHeight = 2 * 181;

// The link list split at "|", each entry without the blanks and line ends around it. The whole text is trimmed
// first, so a list file that ends in a newline still reads as the list.
std::vector<std::string> split_links(const std::string& text);
// Leading and trailing blanks and line ends off.
std::string trim_text(const std::string& text);
// The second "="-separated field (trimmed), or nothing when the text has no "=" or that field is empty.
std::optional<std::string> identifier_from(const std::string& text);

// base + "/" + package + "." + size + "." + market: the stem of every address on the server.
std::string banner_stem(const std::string& base, const std::string& package, const std::string& size,
                        const std::string& market);

// One of the candidate bases at random; nothing when there is none.
std::optional<std::string> pick_base(const std::vector<std::string>& bases, platform::Random& random);
// A real number in the runtime's plain text form, for the cache-busting query.
std::string real_text(float v);

// How long a banner download may take, per world: 5 s to connect and 15 s in all unless a test shortens them.
struct BannerTimeLimits {
    double connect_seconds = 5;
    double total_seconds = 15;
};
// Caps: a link list or identifier text, and a picture; the world's time limits.
platform::WebOptions banner_text_options(platform::World& w);
platform::WebOptions banner_picture_options(platform::World& w);

// The launch's banner server, or "" (then the caller requests nothing; the first caller in a world logs why).
std::string banner_feed(platform::World& w);
// The store's base web address for promoted apps: "bannerStoreBase" of content/app.json, or "".
std::string banner_store_base(platform::World& w);

// The cache file of picture k inside the data folder: "Com" + k + ".png" for 1 <= k <= limit, else nothing.
std::optional<std::string> cache_name(int k, int limit);

}  // namespace fireline
