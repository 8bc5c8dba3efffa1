/*
 * Fetches one promoted app's identifier and its pictures, then rotates the pictures over the
 * banner places. start() settles the feed address and starts getTxt(), which sets the store link,
 * launches one DownloadImage() per picture and waits for didFinishDownload. Finished downloads add
 * to bannerSprites and count themselves in downloadCounter; SwapBannersOnInterval() then loops
 * over whatever arrived. The counters, links and index are static per Twin, so two objects of the
 * same twin would share them.
 */
#include "banners/BannerDownloader.h"

#include <algorithm>

#include "banners/banner_feed.h"
#include "banners/banner_picture.h"
#include "platform/off_frame.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

template <int Twin>
void BannerDownloaderTwin<Twin>::describe(Describe<BannerDownloaderTwin>& d) {
    using T = BannerDownloaderTwin;
    d.field("URL_LOCATIONS", &T::URL_LOCATIONS);
    d.field("URL_LOCATION", &T::URL_LOCATION);
    d.field("PACKAGE_NAME", &T::PACKAGE_NAME);
    d.field("SIZE", &T::SIZE);
    d.field("MARKET_NAME", &T::MARKET_NAME);
    d.field("banners", &T::banners);
    d.field("intervalTime", &T::intervalTime);
    d.field("bannerSprites", &T::bannerSprites);
    d.static_field("waitTime", &T::waitTime, 0.0);
    d.static_field("linkToOpen", &T::linkToOpen, std::string());
    d.static_field("appToOpen", &T::appToOpen, std::string());
    d.static_field("downloadCounter", &T::downloadCounter, 0);
    d.static_field("didFinishDownload", &T::didFinishDownload, false);
    d.static_field("bannerIndex", &T::bannerIndex, 0);
}

template <int Twin>
std::string BannerDownloaderTwin<Twin>::base() const {
    return banner_stem(URL_LOCATION, PACKAGE_NAME, SIZE, MARKET_NAME);
}

template <int Twin>
void BannerDownloaderTwin<Twin>::hide() {
    for (auto& b : banners)
        if (b) b->set_active(false);
}

template <int Twin>
void BannerDownloaderTwin<Twin>::start() {
    World& w = world();
    downloadCounter = 0;
    // An interval of 0 or less becomes 1 second; 5 stays 5.
    waitTime = std::max(static_cast<double>(intervalTime), kShortestInterval);
    if (URL_LOCATIONS.empty()) {
        w.log().error(object().path() + ": URL_LOCATIONS holds no server base");
        hide();
        return;
    }
    // The launch's feed stands in for every base of the scene; without one nothing is asked of anyone.
    const std::string feed = banner_feed(w);
    if (feed.empty()) {
        hide();
        return;
    }
    std::fill(URL_LOCATIONS.begin(), URL_LOCATIONS.end(), feed);
    // All entries hold the feed by now, so the draw yields the feed whichever one it picks.
    URL_LOCATION = *pick_base(URL_LOCATIONS, w.random());
    start_sequence(getTxt());
}

template <int Twin>
Sequence BannerDownloaderTwin<Twin>::getTxt() {
    World& w = world();
    hide();
    // Cleared before the downloads start, or the wait below could pass at once on a value left by
    // an earlier object.
    didFinishDownload = false;
    const std::string stem = base();
    // The random q makes repeated requests differ in address, so a cache keyed by address is
    // unlikely to answer with an old copy.
    const std::string address = stem + ".txt?q=" + real_text(w.random().range(0.f, 100.f));
    auto req = w.web().get(address, banner_text_options(w));
    co_await req;
    if (!req->ok()) {
        w.log().warning(object().path() + ": " + address + ": " + req->error());
        co_return;
    }
    const std::optional<std::string> id = identifier_from(req->text());
    if (!id) {
        w.log().warning(object().path() + ": no store identifier (no \"=\") in " + address);
        co_return;
    }
    linkToOpen = banner_store_base(w) + kDetailsPath + *id;
    appToOpen = *id;
    for (int i = 1; i <= kPictures; ++i)
        start_sequence(
            DownloadImage(stem + "_" + std::to_string(i) + ".png?q=" + real_text(w.random().range(0.f, 100.f))));
    co_await wait_until([] { return didFinishDownload; });
    // With no sprite at all the loop is not started: the places stay hidden, and
    // SwapBannersOnInterval() is spared an index into an empty list.
    if (!bannerSprites.empty()) start_sequence(SwapBannersOnInterval());
}

template <int Twin>
Sequence BannerDownloaderTwin<Twin>::DownloadImage(std::string url) {
    World& w = world();
    auto req = w.web().get(url, banner_picture_options(w));
    co_await req;
    if (req->ok()) {
        // The lambda holds req by value, which keeps the response body alive while the worker
        // decodes it.
        auto job = off_frame(w, [req] { return decode_banner(req->body()); });
        if (!job->done()) co_await job;
        BannerDecode d = job->take();
        PictureResult& pic = d.result;
        if (!d.scaled.empty()) w.log().info(object().path() + ": " + url + ": " + d.scaled);
        if (pic.picture) {
            auto sprite = std::make_shared<SpriteAsset>();
            // Numbered by place in bannerSprites, so by finishing order, not by the number in the
            // address.
            sprite->path = "banners/" + object().name() + "/" + std::to_string(bannerSprites.size() + 1);
            sprite->width = pic.picture->width;
            sprite->height = pic.picture->height;
            sprite->pixels_per_unit = 100;
            sprite->pivot = {0.5f, 0.5f};
            sprite->picture = std::make_shared<const Picture>(std::move(*pic.picture));
            bannerSprites.push_back(std::move(sprite));
        } else {
            w.log().warning(object().path() + ": " + url + ": " + pic.error);
        }
    }
    // Failed downloads count as well; otherwise one lost picture would keep getTxt() waiting.
    if (++downloadCounter == kPictures) didFinishDownload = true;
}

template <int Twin>
Sequence BannerDownloaderTwin<Twin>::SwapBannersOnInterval() {
    for (;;) {
        const int count = static_cast<int>(bannerSprites.size());
        // bannerIndex is class-wide and may come from a longer list, so it is checked against this
        // one first.
        if (bannerIndex >= count || bannerIndex < 0) bannerIndex = 0;
        for (auto& b : banners) {
            if (!b) continue;
            if (Image* view = b->get<Image>()) {
                view->set_sprite(bannerSprites[static_cast<std::size_t>(bannerIndex)]);
                view->preserveAspect = true;
            }
            b->set_active(true);
        }
        // Advanced before the pause. With two pictures the index runs 0, 1, 0, 1.
        if (++bannerIndex >= count) bannerIndex = 0;
        co_await wait_seconds(waitTime);
        // Hidden and shown again in the same frame: the places never blink.
        hide();
    }
}

// The member bodies live in this source file, so both twins are instantiated here for other files
// to link against.
template class BannerDownloaderTwin<0>;
template class BannerDownloaderTwin<1>;

FIRELINE_COMPONENT_AS(BannerDownloader, "BannerDownloader", BannerDownloader)
FIRELINE_COMPONENT_AS(BannerDownloader1, "BannerDownloader1", BannerDownloader1)

}  // namespace fireline
