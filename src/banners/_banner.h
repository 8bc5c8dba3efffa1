#pragma once
// The daily banner feed: once a day (by day of the month) the link list and a few numbered pictures come from
// the server into a picture cache in the data folder, and a slide show puts them up one after another.
// Everything waits in sequences; the frame never waits for the network or the disk.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "banners/banner_picture.h"
#include "platform/image/picture.h"
#include "platform/off_frame.h"
#include "platform/registry.h"
#include "platform/ui/graphic.h"

namespace fireline {

class _banner : public platform::Component {
public:
    std::string URL_LOCATION, PACKAGE_NAME, SIZE, MARKET_NAME;
    bool DebugOn = false;
    int Num = 1;
    int maximumPicturesAllowed = 3;
    int maxNum = 0;
    int LastUpdate = 0;
    int curUpdate = 0;
    float SlideShowPause = 5;
    std::vector<platform::Ref<platform::GameObject>> banners;
    platform::Ref<platform::RawImage> BANNER, BANNER2, UrlMat;
    std::string allLinks;
    std::vector<std::string> links;
    int num = 0;
    bool finished = false;

    static std::string currentUrl;     // the whole link list as last fetched or stored
    static std::string newcurrentUrl;  // the link of the picture on display
    static int currentNum;             // the picture the slide show loads next

    // A picture response this size or smaller counts as no picture.
    static constexpr std::size_t kSmallestPicture = 50000;
    // The slide show never changes pictures faster than this, whatever the scene says.
    static constexpr float kShortestPause = 1;

    static void describe(platform::Describe<_banner>& d);
    void start() override;
    void on_destroy() override;

    platform::Sequence getTxt();
    platform::Sequence DownloadImg();
    platform::Sequence SaveImg(std::shared_ptr<const platform::Picture> picture);
    platform::Sequence carousel();
    platform::Sequence DELETEALL();
    void getThemAll();
    void disableBanner();
    void enableeBanner();

    std::string base() const;

private:
    int today();
    void store_last(int day);
    // Where a download chain ends without a picture to save: the slide show when the cache holds any.
    void end_chain();

    // A failure that may come again and again (a full disk, a picture that cannot be read): its first time is
    // said, the rest only counted, and the count said when the streak ends.
    struct FailureStreak {
        std::string what;
        int times = 0;
        // True when why starts a new streak (say it); the end of the one before, if any, goes into ended.
        bool failed(const std::string& why, std::string& ended);
        // "<what> (failed N times)" after more than one failure, else ""; the next failure starts afresh.
        std::string end();
    };
    FailureStreak write_failure_;
    void log_failure(FailureStreak& streak, const std::string& why);
    void log_end(FailureStreak& streak);

    // A cache file as the slide show has it: read once (off the frame), then kept while the show runs; a new
    // picture saved in its place replaces it.
    struct Kept {
        std::shared_ptr<const platform::Picture> picture;
        std::string error;     // why it cannot be shown
        FailureStreak missed;  // the slides it was missing from
        std::shared_ptr<platform::OffFrameJob<BannerDecode>> reading;
    };
    std::map<int, Kept> kept_;
    // Starts reading picture k unless it is kept or on its way.
    void read_cache(int k);
    void take_read(int k, const std::shared_ptr<platform::OffFrameJob<BannerDecode>>& job);
};

}  // namespace fireline
