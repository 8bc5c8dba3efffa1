#pragma once
// On a banner place of the downloader pair: a click opens the promoted app's store page. `banerUrl` reads
// `BannerDownloader`'s state, `banerUrl1` that of `BannerDownloader1`.

#include "platform/registry.h"

namespace fireline {

template <int Twin>
class banerUrlTwin : public platform::Component {
public:
    static void describe(platform::Describe<banerUrlTwin>& d);
    void openHere();
};

using banerUrl = banerUrlTwin<0>;
using banerUrl1 = banerUrlTwin<1>;

}  // namespace fireline
