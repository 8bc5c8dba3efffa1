#pragma once
// Everything the game asks of the host about ads, the rewarded video, share, rate and analytics. The operations
// are class-wide so any part can call them; the object exists for the host's callbacks and the video poll.
// Each operation also answers by name on the object, which is how the menu reaches it.

#include <string>

#include "platform/registry.h"
#include "state/game_state.h"

namespace fireline {

class Ads : public platform::Component {
public:
    static platform::Ref<Ads> instance;
    // The host last said a rewarded video is ready; every poll and every video request clears it.
    static bool IHaveWW;
    static bool VideoEnded;

    static constexpr double kPollSeconds = 10;  // real time: the slow-motion slider must not stretch it

    static void describe(platform::Describe<Ads>& d);
    void awake() override;
    void start() override;

    static void ShowBanner(platform::World& w, const std::string& x);
    static void HideBanner(platform::World& w);
    static void ShowInterstitial(platform::World& w);
    static void ShowStartInterstital(platform::World& w);
    static void ShowInterstitial_NoAdmob(platform::World& w);
    static void HaveWW(platform::World& w);
    static void ShowVideo(platform::World& w, const std::string& Video);
    static void ShowExitPanel(platform::World& w);
    static void Share(platform::World& w);
    static void Rate(platform::World& w);
    static void MoreGames(platform::World& w);
    static void FlurryCall(platform::World& w, const std::string& what);

    // The same operations, called by name on the object.
    void ShowBanner(const std::string& x) { ShowBanner(world(), x); }
    void HideBanner() { HideBanner(world()); }
    void ShowInterstitial() { ShowInterstitial(world()); }
    void ShowStartInterstital() { ShowStartInterstital(world()); }
    void ShowInterstitial_NoAdmob() { ShowInterstitial_NoAdmob(world()); }
    void HaveWW() { HaveWW(world()); }
    void ShowVideo(const std::string& Video) { ShowVideo(world(), Video); }
    void ShowExitPanel() { ShowExitPanel(world()); }
    void Share() { Share(world()); }
    void Rate() { Rate(world()); }
    void MoreGames() { MoreGames(world()); }
    void FlurryCall(const std::string& what) { FlurryCall(world(), what); }

    // Host callbacks, one text each.
    void SetVideoTrue(const std::string& None);
    void VideoEndedGood(const std::string& Video);
    void NoExitPanelAd(const std::string& what);
    void SetLanguage(const std::string& lang);

    platform::Sequence PollVideo();

    // A watched video spends the armed unlock on the carousel showing, if any (the menu's own answer does the
    // same). The menu sits floors above: it is reached by name.
    static void spend_unlock(platform::World& w);
    static constexpr const char* kNoExitPanel = "NoExitPanelAd: no exit panel to show";

private:
    bool duplicate_ = false;
};

}  // namespace fireline
