#include "banners/_banner.h"

#include <algorithm>

#include "banners/banner_feed.h"
#include "platform/files/data_folder.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

std::string _banner::currentUrl;
std::string _banner::newcurrentUrl;
int _banner::currentNum = 1;

void _banner::describe(Describe<_banner>& d) {
    d.field("URL_LOCATION", &_banner::URL_LOCATION);
    d.field("PACKAGE_NAME", &_banner::PACKAGE_NAME);
    d.field("SIZE", &_banner::SIZE);
    d.field("MARKET_NAME", &_banner::MARKET_NAME);
    d.field("DebugOn", &_banner::DebugOn);
    d.field("Num", &_banner::Num);
    d.field("maximumPicturesAllowed", &_banner::maximumPicturesAllowed);
    d.field("maxNum", &_banner::maxNum);
    d.field("LastUpdate", &_banner::LastUpdate);
    d.field("curUpdate", &_banner::curUpdate);
    d.field("SlideShowPause", &_banner::SlideShowPause);
    d.field("banners", &_banner::banners);
    d.field("BANNER", &_banner::BANNER);
    d.field("BANNER2", &_banner::BANNER2);
    d.field("UrlMat", &_banner::UrlMat);
    d.field("allLinks", &_banner::allLinks);
    d.field("links", &_banner::links);
    d.field("num", &_banner::num);
    d.field("finished", &_banner::finished);
    d.static_field("currentUrl", &_banner::currentUrl, std::string());
    d.static_field("newcurrentUrl", &_banner::newcurrentUrl, std::string());
    d.static_field("currentNum", &_banner::currentNum, 1);
}
FIRELINE_COMPONENT(_banner)

std::string _banner::base() const { return banner_stem(URL_LOCATION, PACKAGE_NAME, SIZE, MARKET_NAME); }

int _banner::today() { return world().now().day; }

void _banner::store_last(int day) {
    LastUpdate = day;
    world().store().set_int("Last", day);
}

void _banner::start() {
    World& w = world();
    SettingsStore& st = w.store();
    disableBanner();
    curUpdate = today();
    LastUpdate = st.get_int("Last", 0);
    currentUrl = st.get_string("Links", "");
    if (DebugOn) {
        start_sequence(DELETEALL());
        maxNum = 0;
        return;
    }
    const std::string feed = banner_feed(w);
    if (feed.empty()) return;
    URL_LOCATION = feed;
    if (LastUpdate == curUpdate) {
        allLinks = currentUrl;
        links = split_links(currentUrl);
        w.log().info("IS UPDATED");
        // A damaged count must not send the slide show after files that can never be there.
        maxNum = std::clamp(st.get_int("maxNu", 0), 0, std::max(0, maximumPicturesAllowed));
        start_sequence(carousel());
    } else {
        maxNum = 0;
        start_sequence(getTxt());
    }
}

Sequence _banner::getTxt() {
    co_await DELETEALL();
    World& w = world();
    const std::string address = base() + ".txt";
    auto req = w.web().get(address, banner_text_options());
    co_await req;
    // A failed download stores nothing from the server: an error page is no link list.
    const std::string text = req->ok() ? trim_text(req->text()) : std::string();
    currentUrl = text;
    allLinks = text;
    links = split_links(text);
    w.store().set_string("Links", text);
    w.store().save();
    if (!req->ok()) {
        w.log().warning("NO TXT FILE FOUND :" + address);
        maxNum = 0;
        disableBanner();
        co_return;
    }
    if (text == "DELETE") {
        start_sequence(DELETEALL());
        co_return;
    }
    start_sequence(DownloadImg());
}

Sequence _banner::DownloadImg() {
    World& w = world();
    const std::string address = base() + "_" + std::to_string(Num) + ".png?q=";
    auto req = w.web().get(address, banner_picture_options());
    co_await req;
    if (!req->ok()) {
        store_last(today());
        w.store().save();
        w.log().error("DownloadImg " + address + ": " + req->error());
        end_chain();
        co_return;
    }
    if (req->body().size() > kSmallestPicture) {
        PictureResult pic = req->picture(kBannerMaxSide);
        if (pic.picture) {
            start_sequence(SaveImg(std::move(*pic.picture)));
            co_return;
        }
        // Neither cached nor shown: the chain ends as for a response too small to be a picture.
        w.log().warning("DownloadImg " + address + ": " + pic.error);
    }
    end_chain();
}

void _banner::end_chain() {
    if (maxNum == 0) disableBanner();
    else start_sequence(carousel());
}

Sequence _banner::SaveImg(Picture picture) {
    co_await wait_seconds(0.1);
    World& w = world();
    const std::vector<std::uint8_t> png = encode_png(picture);
    if (png.size() < 512) {
        w.log().warning("Server error - empty picture" + std::to_string(png.size()));
        start_sequence(carousel());
        co_return;
    }
    const std::optional<std::string> name = cache_name(Num, maximumPicturesAllowed);
    if (!name) {
        w.log().warning("Max image limit error");
        start_sequence(carousel());
        co_return;
    }
    DataFolder* data = w.cache_folder();
    if (!data || !data->write(*name, png)) {
        w.log().error("SaveImg: cannot write " + *name + (data ? ": " + data->last_error() : ": no data folder"));
        start_sequence(carousel());
        co_return;
    }
    w.log().info("SAVE" + (data->root() / *name).string());
    ++Num;
    ++maxNum;
    w.store().set_int("maxNu", maxNum);
    if (maxNum == 1) store_last(today());
    w.store().save();
    getThemAll();
}

void _banner::getThemAll() {
    if (Num > 4) return;
    start_sequence(DownloadImg());
}

Sequence _banner::DELETEALL() {
    World& w = world();
    DataFolder* data = w.cache_folder();
    disableBanner();
    num = 1;
    finished = false;
    while (!finished) {
        const std::optional<std::string> name = cache_name(num, maximumPicturesAllowed);
        if (!name || !data || !data->exists(*name)) {
            finished = true;
            w.log().info("DELETEALL: no Com" + std::to_string(num) + ".png");
        } else {
            if (!data->remove(*name)) w.log().warning("DELETEALL: " + data->last_error());
            ++num;
        }
    }
    currentUrl = " ";
    SettingsStore& st = w.store();
    st.set_string("Links", currentUrl);
    LastUpdate = 0;
    st.set_int("Last", 0);
    maxNum = 0;
    st.set_int("maxNu", 0);
    st.save();
    w.log().info("DELLETEDALL");
    co_return;
}

PictureResult _banner::read_cache(int k) {
    const std::optional<std::string> name = cache_name(k, maximumPicturesAllowed);
    DataFolder* data = world().cache_folder();
    if (!name || !data) return {std::nullopt, "no cache file for picture " + std::to_string(k)};
    const auto bytes = data->read(*name);
    if (!bytes) return {std::nullopt, "cannot read " + *name + ": " + data->last_error()};
    PictureResult r = decode_picture(*bytes, kBannerMaxSide);
    if (!r.picture) r.error = *name + ": " + r.error;
    return r;
}

Sequence _banner::carousel() {
    World& w = world();
    for (;;) {
        if (currentNum > maxNum) currentNum = 1;
        PictureResult pic = read_cache(currentNum);
        if (links.size() < 2) {
            newcurrentUrl = currentUrl;
        } else {
            // A picture past the end of the list has no link: its click opens nothing.
            const auto i = static_cast<std::size_t>(currentNum - 1);
            newcurrentUrl = i < links.size() ? links[i] : std::string();
            w.log().info("Curent_url" + newcurrentUrl);
        }
        if (!pic.picture) {
            w.log().error(pic.error);
            currentNum = 1;
        } else {
            enableeBanner();
            auto shared = std::make_shared<const Picture>(std::move(*pic.picture));
            for (RawImage* view : {UrlMat.get(), BANNER.get(), BANNER2.get()})
                if (view) view->set_picture(shared);
            ++currentNum;
        }
        co_await wait_seconds(std::max(SlideShowPause, kShortestPause));
        disableBanner();
        w.log().info("Next picture");
    }
}

void _banner::disableBanner() {
    for (auto& b : banners)
        if (b) b->set_active(false);
}

void _banner::enableeBanner() {
    for (auto& b : banners)
        if (b) b->set_active(true);
}

}  // namespace fireline
