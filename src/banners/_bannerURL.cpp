/*
 * Tags its object "banner" on start and, when openHere is called, opens the link held in the
 * static _banner::newcurrentUrl and then reports the picture number through HostActivity.
 */
#include "banners/_bannerURL.h"

#include "banners/_banner.h"
#include "banners/banner_feed.h"
#include "host_facade/HostActivity.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void _bannerURL::describe(Describe<_bannerURL>& d) { d.method("openHere", &_bannerURL::openHere); }
FIRELINE_COMPONENT(_bannerURL)

void _bannerURL::start() { object().set_tag("banner"); }

void _bannerURL::openHere() {
    World& w = world();
    // Trimming first makes a link of nothing but blanks count as missing, so it ends at the
    // warning with nothing opened or reported.
    const std::string url = trim_text(_banner::newcurrentUrl);
    if (url.empty()) {
        w.log().warning("openHere: the picture on display has no link");
        return;
    }
    w.log().info(url);
    w.open_url(url);
    HostActivity::call(w, "callFlurry_single", "[ Baner: " + std::to_string(_banner::currentNum) + " ] ");
}

}  // namespace fireline
