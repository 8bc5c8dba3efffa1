#pragma once
// On the clickable banner of the daily feed: a click opens the link of the picture on display.

#include "platform/registry.h"

namespace fireline {

class _bannerURL : public platform::Component {
public:
    static void describe(platform::Describe<_bannerURL>& d);
    void start() override;
    void openHere();
};

}  // namespace fireline
