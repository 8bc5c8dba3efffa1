/*
 * Opens the store page named by the static state of the downloader with the same Twin number, then
 * logs and reports the app's name. The number also picks the report's prefix, so the two places
 * can be told apart.
 */
#include "banners/banerUrl.h"

#include "banners/BannerDownloader.h"
#include "host_facade/HostActivity.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

template <int Twin>
void banerUrlTwin<Twin>::describe(Describe<banerUrlTwin>& d) {
    d.method("openHere", &banerUrlTwin::openHere);
}

template <int Twin>
void banerUrlTwin<Twin>::openHere() {
    using Source = BannerDownloaderTwin<Twin>;
    World& w = world();
    if (Source::linkToOpen.empty()) {
        w.log().warning(object().path() + ": no store page to open yet");
        return;
    }
    w.open_url(Source::linkToOpen);
    w.log().info(Source::appToOpen);
    const char* prefix = Twin == 0 ? "[ Baner0: " : "[ Baner1: ";
    HostActivity::call(w, "callFlurry_single", prefix + Source::appToOpen + " ] ");
}

// The template's bodies are visible only in this .cpp, so both twins are instantiated here for
// other files to link against.
template class banerUrlTwin<0>;
template class banerUrlTwin<1>;

FIRELINE_COMPONENT_AS(banerUrl, "banerUrl", banerUrl)
FIRELINE_COMPONENT_AS(banerUrl1, "banerUrl1", banerUrl1)

}  // namespace fireline
