/*
 * Shows a rotating set of promoted pictures, fetched from the feed once the day has changed and
 * otherwise taken from the local cache. start() compares the stored day with today: equal leads to
 * carousel(), different to getTxt(), which wipes the cache and begins the chain DownloadImg(),
 * SaveImg(), getThemAll(), one picture at a time. When the chain breaks off with pictures saved,
 * carousel() shows them. maxNum counts the cached pictures, Num is the one being fetched and
 * currentNum the one on show; the store keeps "Last", "Links" and "maxNu" between runs.
 */
#include "banners/_banner.h"

#include <algorithm>

#include "banners/banner_feed.h"
#include "banners/banner_picture.h"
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

// Sets the entry without saving; DownloadImg() and SaveImg() follow it with save().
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
    // Without a feed not even cached pictures are shown, as the places were hidden above.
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
    // Awaited, not just started, so the wipe is over before the new links and pictures are stored.
    // The old set is gone even if the request then fails.
    co_await DELETEALL();
    World& w = world();
    const std::string address = base() + ".txt";
    auto req = w.web().get(address, banner_text_options(w));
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
        // "Last" was set to 0 by DELETEALL(), so after a failed request the next start tries the
        // server again.
        maxNum = 0;
        disableBanner();
        co_return;
    }
    // A trimmed text of exactly DELETE leaves the cache empty and fetches no pictures; the second
    // wipe also removes the word just stored as links.
    if (text == "DELETE") {
        start_sequence(DELETEALL());
        co_return;
    }
    start_sequence(DownloadImg());
}

Sequence _banner::DownloadImg() {
    World& w = world();
    const std::string address = base() + "_" + std::to_string(Num) + ".png?q=";
    auto req = w.web().get(address, banner_picture_options(w));
    co_await req;
    if (!req->ok()) {
        // A request that fails marks the day as done, even when no picture came. With pictures 1
        // and 2 saved and no third on the server, maxNum is 2 and end_chain() starts the show.
        store_last(today());
        w.store().save();
        w.log().error("DownloadImg " + address + ": " + req->error());
        end_chain();
        co_return;
    }
    if (req->body().size() > kSmallestPicture) {
        auto job = off_frame(w, [req] { return decode_banner(req->body()); });
        if (!job->done()) co_await job;
        BannerDecode d = job->take();
        PictureResult& pic = d.result;
        if (!d.scaled.empty()) w.log().info("banners: " + address + ": " + d.scaled);
        if (pic.picture) {
            start_sequence(SaveImg(std::make_shared<const Picture>(std::move(*pic.picture))));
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

Sequence _banner::SaveImg(std::shared_ptr<const Picture> picture) {
    co_await wait_seconds(0.1);
    World& w = world();
    // Where it goes is settled here; the encoding and the write (with its fsync) are done on the worker.
    const std::optional<std::string> name = cache_name(Num, maximumPicturesAllowed);
    DataFolder* data = w.cache_folder();
    const std::optional<std::filesystem::path> file = name && data ? data->writable(*name) : std::nullopt;
    // Empty when there is no name, since that case has its own warning below, and empty when the
    // path was granted; otherwise the folder's reason, or that there is no folder.
    const std::string refused = !name || file ? std::string() : data ? data->last_error() : "no data folder";
    struct Saved {
        std::size_t png_size = 0;
        bool written = false;
        std::string error;
    };
    // The captures are copies and leave out `this`, so the worker touches no component state;
    // results come back through Saved.
    auto job = off_frame(w, [picture, file, name] {
        Saved s;
        const std::vector<std::uint8_t> png = encode_banner(*picture);
        s.png_size = png.size();
        // A PNG under 512 bytes is not written, and the check after the job uses the same 512 to
        // report it; the two have to stay equal.
        if (png.size() >= 512 && file) s.written = write_file_atomic(*file, png, *name, s.error);
        return s;
    });
    if (!job->done()) co_await job;
    const Saved saved = job->take();
    if (saved.png_size < 512) {
        w.log().warning("Server error - empty picture" + std::to_string(saved.png_size));
        start_sequence(carousel());
        co_return;
    }
    // Tested before `written`: without a name there was no path either, and that is to be reported
    // as the limit, not as a failed write.
    if (!name) {
        w.log().warning("Max image limit error");
        start_sequence(carousel());
        co_return;
    }
    if (!saved.written) {
        log_failure(write_failure_, "SaveImg: cannot write " + *name + ": " + (file ? saved.error : refused));
        start_sequence(carousel());
        co_return;
    }
    log_end(write_failure_);
    w.log().info("SAVE" + (data->root() / *name).string());
    // The entry is replaced next, so its count of missed shows is logged first or it would be
    // lost.
    log_end(kept_[Num].missed);
    kept_[Num] = Kept{std::move(picture), {}, {}, nullptr};  // the show needs no read of what it just wrote
    ++Num;
    ++maxNum;
    w.store().set_int("maxNu", maxNum);
    // The day is stored with the first saved picture and maxNu with each one, so a run that stops
    // midway still knows how many files it has.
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
    // Goes up from 1 to the first gap: with files 1 and 2 present, num ends at 3. A failed removal
    // is logged and still passed, so the loop can't hang on it.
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
    // Also drops reads in progress: a read still awaited by carousel() no longer matches its
    // entry, and take_read() ignores it.
    kept_.clear();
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

void _banner::read_cache(int k) {
    Kept& kept = kept_[k];
    // An entry is read once: it then holds a picture, an error or a running job, and each of these
    // ends the call. A failed file is not tried again until SaveImg() or DELETEALL() replaces the
    // entry.
    if (kept.picture || !kept.error.empty() || kept.reading) return;
    const std::optional<std::string> name = cache_name(k, maximumPicturesAllowed);
    DataFolder* data = world().cache_folder();
    const std::optional<std::filesystem::path> file = name && data ? data->resolve(*name) : std::nullopt;
    if (!file) {
        kept.error = !name || !data ? "no cache file for picture " + std::to_string(k)
                                    : "cannot read " + *name + ": " + data->last_error();
        return;
    }
    kept.reading = off_frame(world(), [f = *file] { return load_banner_file(f); });
}

void _banner::take_read(int k, const std::shared_ptr<OffFrameJob<BannerDecode>>& job) {
    Kept& kept = kept_[k];
    if (kept.reading != job) return;  // replaced by a fresh save meanwhile
    kept.reading = nullptr;
    BannerDecode d = job->take();
    const std::string name = cache_name(k, maximumPicturesAllowed).value_or("?");
    if (!d.scaled.empty()) world().log().info("banners: " + name + ": " + d.scaled);
    if (d.result.picture) kept.picture = std::make_shared<const Picture>(std::move(*d.result.picture));
    else kept.error = name + ": " + d.result.error;
}

Sequence _banner::carousel() {
    World& w = world();
    for (;;) {
        if (currentNum > maxNum) currentNum = 1;
        const int k = currentNum;
        read_cache(k);
        // `job` is a shared copy, so it outlives an entry replaced during the wait, and
        // take_read() can compare the two.
        if (auto job = kept_[k].reading) {
            if (!job->done()) co_await job;
            take_read(k, job);
        }
        if (links.size() < 2) {
            newcurrentUrl = currentUrl;
        } else {
            // A picture past the end of the list has no link: its click opens nothing.
            const auto i = static_cast<std::size_t>(currentNum - 1);
            newcurrentUrl = i < links.size() ? links[i] : std::string();
            w.log().info("Curent_url" + newcurrentUrl);
        }
        // Looked up after the wait, because the map may have been cleared in the meantime and an
        // earlier reference would dangle.
        Kept& kept = kept_[k];
        if (!kept.picture) {
            log_failure(kept.missed, kept.error);
            currentNum = 1;
        } else {
            enableeBanner();
            for (RawImage* view : {UrlMat.get(), BANNER.get(), BANNER2.get()})
                if (view) view->set_picture(kept.picture);
            ++currentNum;
        }
        // The next one is read during the pause, so it goes up in the frame this one comes down.
        read_cache(currentNum > maxNum ? 1 : currentNum);
        co_await wait_seconds(std::max(SlideShowPause, kShortestPause));
        disableBanner();
        w.log().info("Next picture");
    }
}

// Returns whether `why` is news. For the reasons a, a, a, b the calls give true, false, false,
// true, and the last one sets `ended` to "a (failed 3 times)".
bool _banner::FailureStreak::failed(const std::string& why, std::string& ended) {
    if (times > 0 && why == what) {
        ++times;
        return false;
    }
    ended = end();
    what = why;
    times = 1;
    return true;
}

std::string _banner::FailureStreak::end() {
    // A single failure gives an empty line, as it was logged when it happened. The text is built
    // before the fields are cleared.
    const std::string line = times > 1 ? what + " (failed " + std::to_string(times) + " times)" : std::string();
    what.clear();
    times = 0;
    return line;
}

void _banner::log_failure(FailureStreak& streak, const std::string& why) {
    std::string ended;
    if (!streak.failed(why, ended)) return;
    if (!ended.empty()) world().log().error(ended);
    world().log().error(why);
}

void _banner::log_end(FailureStreak& streak) {
    if (const std::string line = streak.end(); !line.empty()) world().log().error(line);
}

// Streaks still open would otherwise vanish with the object without their totals.
void _banner::on_destroy() {
    log_end(write_failure_);
    for (auto& [k, kept] : kept_) log_end(kept.missed);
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
