/*
 * Holds the host protocol as one table, with lookups over it and a check that a call has the form
 * its row asks for. The rows are built once on first use and never changed, so the pointers,
 * references and spans handed out stay valid while the program runs. A lookup by name gives null
 * for an unknown method, while the call check turns that into an exception.
 */
#include "platform/host/host_methods.h"

#include <algorithm>

#include "platform/host/host.h"

namespace platform {

namespace {

using A = HostArg;
using R = HostAnswer;

// A plain pointer, so the rows wrap it in std::string before joining it to a literal with +.
const char* const kIgnored = "nothing (the string is ignored)";

// The order is the protocol's own: video, ads, analytics, sign-in and leaderboard, shot effects, camera.
const std::vector<HostMethod>& table() {
    // Each row gives the name, the argument's kind and a note on it, the kind of answer, what the
    // call does, the callbacks it may lead to (object, method, meaning of the string) and last the
    // sample argument. A::empty and A::none differ: the first takes a string that is "", the
    // second takes no string at all. check_host sends the sample when it is given no argument for
    // the row, so a text row needs one that a host can accept, such as "57_0" for AddScore. It
    // also reports a callback posted during a call that the row leaves out, unless it is an
    // unasked one.
    static const std::vector<HostMethod> rows = {
        {"HaveWW",
         A::empty,
         "\"\"",
         R::none,
         "asks whether a rewarded video is ready",
         {{"Ads", "SetVideoTrue", "a video is ready; " + std::string(kIgnored)}},
         ""},
        {"ShowVideo",
         A::text,
         "the caller's string (\"\" in use)",
         R::none,
         "plays the rewarded video",
         {{"Ads", "VideoEndedGood", "watched to the end; " + std::string(kIgnored)},
          {"GameModeSelection", "onIncomplete", "closed before the end"}},
         ""},
        {"ImaLiVideoReward",
         A::empty,
         "\"\"",
         R::none,
         "asks whether a reward video is ready",
         {{"GameModeSelection", "IzAS_statusRewardVideo", "\"ima\" when a video is ready"},
          {"Panel_main-menu2", "IzAS_statusRewardVideo", "the same, to the carousel while it is shown"}},
         ""},
        {"ShowRewardVide0",
         A::empty,
         "\"\"",
         R::none,
         "plays the reward video (the name has a digit zero)",
         {{"GameModeSelection", "IzAS_OdgledaoVideo", "watched to the end"},
          {"GameModeSelection", "onIncomplete", "closed before the end"}},
         ""},
        {"ShowBanner", A::text, "the banner's position (\"UP\" in use)", R::none, "shows a banner ad", {}, "UP"},
        {"HideBanner", A::empty, "\"\"", R::none, "hides the banner ad", {}, ""},
        {"ShowInterstitial", A::none, "", R::none, "a full-screen ad", {}, ""},
        {"ShowStartInterstital", A::none, "", R::none, "the full-screen ad after loading", {}, ""},
        {"ShowInterstitial_NoAdmob", A::none, "", R::none, "a full-screen ad from the other provider", {}, ""},
        {"ShowExitPanel",
         A::none,
         "",
         R::none,
         "an exit ad, or the answer that there is none",
         {{"Ads", "NoExitPanelAd", "no exit ad: the game shows its own exit panel; " + std::string(kIgnored)}},
         ""},
        {"Share", A::none, "", R::none, "lets the player share the game", {}, ""},
        {"Rate", A::none, "", R::none, "lets the player rate the game", {}, ""},
        {"MoreGames", A::none, "", R::none, "the maker's other games (nothing calls it)", {}, ""},
        {"callFlurry_single",
         A::text,
         "an analytics event's text",
         R::none,
         "records one analytics event",
         {},
         "Reward_Video "},
        {"FlurryCall",
         A::text,
         "an analytics event's text",
         R::none,
         "records one analytics event (nothing calls it)",
         {},
         "Reward_Video "},
        {"LogIn",
         A::empty,
         "\"\"",
         R::none,
         "signs the player in",
         {{"LeaderBoard", "IsLogIn", "signed in: the player's name"}},
         ""},
        {"LogOut",
         A::empty,
         "\"\"",
         R::none,
         "signs the player out",
         {{"LeaderBoard", "LogOut", "signed out: the player's name"}},
         ""},
        {"SetIconPath",
         A::text,
         "the avatar folder: an absolute path inside the data folder, ending in UserIcon",
         R::none,
         "saves the signed-in player's picture there as a PNG",
         {{"LeaderBoard", "UpdatePic", "the picture's file name without \".png\""}},
         "UserIcon"},
        {"LeaderboardOpen", A::text, "a board number, decimal", R::none, "shows that leaderboard", {}, "0"},
        {"AddScore",
         A::text,
         "the score, \"_\", the board number (\"57_0\")",
         R::none,
         "submits the score for the signed-in player",
         {},
         "57_0"},
        {"Vibrate", A::empty, "\"\"", R::none, "one short vibration (once a shot)", {}, ""},
        {"Flash", A::empty, "\"\"", R::none, "one flashlight pulse (once a shot)", {}, ""},
        {"HasCameraaPremission", A::none, "", R::yes_no, "true when the camera permission is held", {}, ""},
        {"RequestCameraPremission",
         A::none,
         "",
         R::none,
         "asks the player for the camera",
         {{"_global", "GivePremissionToCameraFromAS", "\"True\" or \"False\""}},
         ""},
    };
    return rows;
}

}  // namespace

std::span<const HostMethod> host_methods() { return table(); }

// Compares the whole name exactly, so a row's spelling is part of the protocol:
// "HasCameraaPremission" is found, a tidier spelling gives null. The pointer leads into the shared
// table and is not the caller's to free.
const HostMethod* host_method(std::string_view name) {
    const auto& rows = table();
    auto it = std::find_if(rows.begin(), rows.end(), [&](const HostMethod& m) { return m.name == name; });
    return it == rows.end() ? nullptr : &*it;
}

// Callbacks that belong to no single row; check_host accepts them after any call.
std::span<const HostCallback> host_unasked_callbacks() {
    static const std::vector<HostCallback> unasked = {
        {"Ads", "SetLanguage", "the device's language code"},
        {"LoadingScreen", "nastaviContinueIzAS", "continue into the loaded scene; " + std::string(kIgnored)},
    };
    return unasked;
}

// Returns the row when the call's form fits it. with_arg tells whether a string is passed, asks
// whether a yes or no is expected back. The name is tested first, then the answer, then the
// argument, so a call wrong in both is told about the answer.
const HostMethod& host_method_for_call(std::string_view name, bool with_arg, bool asks) {
    const HostMethod* m = host_method(name);
    const std::string n(name);
    // Only a missing name raises this type. A wrong form raises a plain HostError, and check_host
    // treats the two differently.
    if (!m) throw UnknownHostMethod("the host has no method " + n);
    if (asks != (m->answer == HostAnswer::yes_no))
        throw HostError(
            "host method " + n +
            (asks ? " answers nothing: use call, not call_bool" : " answers yes or no: ask it with call_bool"));
    // Any kind but none counts as taking a string, the empty kind included. Vibrate without an
    // argument gives false != true and throws "takes one string"; with "" it passes. Share with an
    // argument gives true != false and throws "takes no argument".
    if (with_arg != (m->arg != HostArg::none))
        throw HostError("host method " + n + (with_arg ? " takes no argument" : " takes one string"));
    return *m;
}

}  // namespace platform
