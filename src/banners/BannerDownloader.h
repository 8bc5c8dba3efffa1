#pragma once
// The cache-less banner pair: on every start one promoted app's store identifier and three pictures come from
// the server, and the pictures take turns on a few banner places. The twins `BannerDownloader` and
// `BannerDownloader1` share this code; each has its own class-wide state, so two places run side by side.

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/res/assets.h"

namespace fireline {

template <int Twin>
class BannerDownloaderTwin : public platform::Component {
public:
    std::vector<std::string> URL_LOCATIONS;
    std::string URL_LOCATION, PACKAGE_NAME, SIZE, MARKET_NAME;
    std::vector<platform::Ref<platform::GameObject>> banners;  // each with an Image
    int intervalTime = 5;
    std::vector<platform::SpriteRef> bannerSprites;  // in the order their downloads finished

    static inline double waitTime = 0;
    static inline std::string linkToOpen;
    static inline std::string appToOpen;
    static inline int downloadCounter = 0;
    static inline bool didFinishDownload = false;
    static inline int bannerIndex = 0;

    static constexpr int kPictures = 3;
    // Pictures never take turns faster than this, whatever the scene says.
    static constexpr double kShortestInterval = 1;
    static constexpr const char* kDetailsPath = "/store/apps/details?id=";

    static void describe(platform::Describe<BannerDownloaderTwin>& d);
    void start() override;

    platform::Sequence getTxt();
    platform::Sequence DownloadImage(std::string url);
    platform::Sequence SwapBannersOnInterval();

    std::string base() const;

private:
    void hide();
};

using BannerDownloader = BannerDownloaderTwin<0>;
using BannerDownloader1 = BannerDownloaderTwin<1>;

}  // namespace fireline
