/*
 * Answers the game's host calls on the desktop by name alone. All three call forms first look the
 * name up in one fixed set and throw if it is not there; a known name gets a log line and nothing
 * more, and a yes-or-no question is answered false.
 */
#include "hosts/desktop/desktop_host.h"

namespace fireline {

const std::set<std::string>& DesktopHost::methods() {
    static const std::set<std::string> m = {
        "HaveWW", "ShowVideo", "ImaLiVideoReward", "ShowRewardVide0", "ShowBanner", "HideBanner",
        "ShowInterstitial", "ShowStartInterstital", "ShowInterstitial_NoAdmob", "ShowExitPanel", "Share", "Rate",
        "MoreGames", "callFlurry_single", "FlurryCall", "LogIn", "LogOut", "SetIconPath", "LeaderboardOpen",
        "AddScore", "Vibrate", "Flash", "HasCameraaPremission", "RequestCameraPremission"};
    return m;
}

// Names match exactly, case included: "Share" passes, "share" throws.
void DesktopHost::check(const std::string& method) const {
    if (!methods().count(method)) throw platform::HostError("the host has no method " + method);
}

void DesktopHost::call(const std::string& method) {
    check(method);
    log_.info("host: " + method);
}

void DesktopHost::call(const std::string& method, const std::string& arg) {
    check(method);
    log_.info("host: " + method + " \"" + arg + "\"");
}

bool DesktopHost::call_bool(const std::string& method) {
    check(method);
    log_.info("host: " + method + " -> false");
    return false;
}

}  // namespace fireline
