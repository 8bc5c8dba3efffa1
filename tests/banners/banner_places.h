#pragma once
// The banner objects as a scene holds them, for the tests: the feed's group with its two views and holder, and a
// pair's place with its holder; and the server routes of a feed that answers well.

#include <map>
#include <string>

#include "banner_world.h"
#include "banners/_banner.h"
#include "banners/_bannerURL.h"
#include "feed_server.h"
#include "platform/ui/graphic.h"

namespace fixtures {

using fireline::_banner;
using platform::GameObject;
using platform::Image;
using platform::RawImage;
using platform::World;

inline constexpr const char* kList = "https://one.example/a|https://two.example/b|https://three.example/c";

struct Feed {
    GameObject* group = nullptr;
    RawImage* view = nullptr;   // BANNER, the clickable one
    RawImage* view2 = nullptr;  // BANNER2
    _banner* banner = nullptr;
    bool shown() const { return group->active_self(); }
    int shown_width() const { return view->picture() ? view->picture()->width : 0; }
};

// The feed's objects as a scene would hold them; the holder stays active while the group is shown and hidden.
inline Feed add_feed(BannerWorld& b, int limit = 3, bool debug = false) {
    Feed f;
    World& w = *b.w;
    f.group = w.create_object("banner_group");
    GameObject* clickable = w.create_object("BANNER", f.group);
    f.view = clickable->add<RawImage>();
    clickable->add<fireline::_bannerURL>();
    f.view2 = w.create_object("BANNER2", f.group)->add<RawImage>();
    f.banner = w.create_object("feed")->add<_banner>();
    f.banner->URL_LOCATION = "https://maker.invalid";  // stands in for the scene's base: never asked
    f.banner->PACKAGE_NAME = "pkg";
    f.banner->SIZE = "wide";
    f.banner->MARKET_NAME = "test";
    f.banner->banners = {f.group};
    f.banner->BANNER = f.view;
    f.banner->BANNER2 = f.view2;
    f.banner->SlideShowPause = 2;
    f.banner->maximumPicturesAllowed = limit;
    f.banner->DebugOn = debug;
    return f;
}

inline std::map<std::string, Reply> normal_feed(int pictures = 4) {
    std::map<std::string, Reply> r{{"/pkg.wide.test.txt", {200, std::string(kList) + "\n"}}};
    for (int k = 1; k <= pictures; ++k)
        r["/pkg.wide.test_" + std::to_string(k) + ".png"] = {200, fixtures::png_text(fixtures::banner_picture(k))};
    return r;
}

template <class D>
struct Place {
    GameObject* banner = nullptr;
    Image* view = nullptr;
    D* d = nullptr;
    bool shown() const { return banner->active_self(); }
    int shown_width() const { return view->sprite ? view->sprite->width : 0; }
};

template <class D, class U>
inline Place<D> add_place(BannerWorld& b, const std::string& market) {
    Place<D> p;
    p.banner = b.w->create_object("place_" + market);
    p.view = p.banner->template add<Image>();
    p.banner->template add<U>();
    p.d = b.w->create_object("pair_" + market)->template add<D>();
    p.d->URL_LOCATIONS = {"https://maker.invalid", "https://mirror.invalid"};
    p.d->PACKAGE_NAME = "pkg";
    p.d->SIZE = "tile";
    p.d->MARKET_NAME = market;
    p.d->banners = {p.banner};
    p.d->intervalTime = 2;
    return p;
}

}  // namespace fixtures
