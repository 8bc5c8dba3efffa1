/*
 * Carries sign-in, score and avatar requests to the host and takes its answers back. Asking to
 * sign in or out leaves Login as it is: the flag, the stored LogInLeader and PlayerName entries
 * and the name on the display change in the host's callbacks, IsLogIn and the LogOut that takes a
 * name. For the avatar, SendImagePath makes the folder and reports it, and UpdatePic starts
 * FetchImage, which loads the named file from there and hands a sprite to the display in the
 * world's slot.
 */
#include "host_facade/LeaderBoard.h"

#include <exception>
#include <memory>

#include "host_facade/HostActivity.h"
#include "i18n/TextManager.h"
#include "platform/files/data_folder.h"
#include "platform/net/web_loader.h"
#include "platform/store/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

bool LeaderBoard::Login = false;
std::string LeaderBoard::iconPath;

void LeaderBoard::describe(Describe<LeaderBoard>& d) {
    d.static_field("Login", &LeaderBoard::Login, false);
    d.static_field("iconPath", &LeaderBoard::iconPath, std::string());
    d.method("LogIn", &LeaderBoard::LogIn);
    d.method("LeaderboardOpen", &LeaderBoard::LeaderboardOpen);
    d.method("SendImagePath", &LeaderBoard::SendImagePath);
    d.method("IsLogIn", &LeaderBoard::IsLogIn);
    d.method("LogOut", &LeaderBoard::LogOut);
    d.method("UpdatePic", &LeaderBoard::UpdatePic);
}
FIRELINE_COMPONENT(LeaderBoard)

namespace {

// The avatar folder as the host must see it: an absolute path. Empty without a data folder.
std::string icon_folder(World& w) {
    DataFolder* data = w.data();
    return data ? (data->root() / LeaderBoard::kIconFolder).string() : std::string();
}

// The percent sign is the one character a file address would read differently from the path.
std::string file_address(const std::string& path) {
    std::string out = "file:///";
    for (std::size_t i = (!path.empty() && path.front() == '/') ? 1 : 0; i < path.size(); ++i) {
        if (path[i] == '%') out += "%25";
        else out += path[i];
    }
    return out;
}

}  // namespace

void LeaderBoard::on_enable() {
    // A missing entry reads as 0, so a first launch starts signed out.
    Login = world().store().get_int("LogInLeader", 0) != 0;
    // Known before the host's first picture arrives, not only after the menu has named the folder.
    iconPath = icon_folder(world());
}

void LeaderBoard::LogIn(World& w) {
    if (Login) {
        LogOut(w);
        return;
    }
    // The empty text selects the one-argument form, because the host table checks a call's shape
    // as well as its name.
    HostActivity::call(w, "LogIn", "");
}

void LeaderBoard::LogOut(World& w) { HostActivity::call(w, "LogOut", ""); }

void LeaderBoard::LeaderboardOpen(World& w, int i) { HostActivity::call(w, "LeaderboardOpen", std::to_string(i)); }

// A score of "1200" for board 2 travels as "1200_2".
void LeaderBoard::AddScore(World& w, const std::string& AddScore, int whatleaderboard) {
    HostActivity::call(w, "AddScore", AddScore + "_" + std::to_string(whatleaderboard));
}

void LeaderBoard::SendImagePath(const std::string&) {
    DataFolder* data = world().data();
    if (!data) {
        // Nowhere to save a picture: telling the host a folder would only make it fail there.
        world().log().error("SendImagePath: no data folder for the avatar");
        return;
    }
    iconPath = icon_folder(world());
    // The folder has to exist before the host hears of it, so a failed creation returns without
    // the call. One left from an earlier run is reused.
    if (data->is_dir(kIconFolder)) {
        world().log().info("folder found");
    } else if (!data->make_dir(kIconFolder)) {
        world().log().error("SendImagePath: cannot create " + iconPath + ": " + data->last_error());
        return;
    }
    HostActivity::call(world(), "SetIconPath", iconPath);
}

// The flag is saved before the display is touched, so with no label the sign-in still holds and
// only a warning is logged.
void LeaderBoard::IsLogIn(const std::string& name) {
    SettingsStore& st = world().store();
    Login = true;
    st.set_int("LogInLeader", 1);
    st.save();
    SignInDisplay* shown = world().service<SignInDisplaySlot>().display.get();
    if (!shown || !shown->show_name(name)) world().log().warning("IsLogIn: no name label to show " + name);
    st.set_string("PlayerName", name);
    st.save();
}

void LeaderBoard::LogOut(const std::string& name) {
    SettingsStore& st = world().store();
    world().log().info("LofOut :  " + name);
    Login = false;
    st.set_int("LogInLeader", 0);
    st.save();
    // The signed-out flag is already saved here, so if the display throws, PlayerName keeps its
    // old value; the error is logged and passed on.
    try {
        if (SignInDisplay* shown = world().service<SignInDisplaySlot>().display.get()) {
            shown->show_signed_out(TextManager::GetText("SIGN IN"));
        } else {
            world().log().warning("LogOut: no start-up object to reset the name and avatar");
        }
        // The key text itself, not its translation: a restart shows it as stored.
        st.set_string("PlayerName", "SIGN IN");
        st.save();
    } catch (const std::exception& e) {
        world().log().error(std::string("catch : ") + e.what());
        throw;
    }
}

void LeaderBoard::UpdatePic(const std::string& imgname) { start_sequence(FetchImage(imgname)); }

// The name is taken by value because the sequence waits for the load and can outlive the caller's
// string.
Sequence LeaderBoard::FetchImage(std::string imageName) {
    World& w = world();
    if (iconPath.empty()) iconPath = icon_folder(w);
    const std::string address = file_address(iconPath + "/" + imageName + ".png");
    w.log().info("trying location :" + address);

    // The name comes from outside: it may only name a file inside the avatar folder.
    const std::string rel = std::string(kIconFolder) + "/" + imageName + ".png";
    DataFolder* data = w.data();
    // An empty name would ask for "UserIcon/.png" and a slash could lead into another folder, so
    // both end here before any request; "me" gives "UserIcon/me.png".
    if (!data || imageName.empty() || imageName.find('/') != std::string::npos || !data->resolve(rel)) {
        w.log().error("ERROR LOADING IMAGE");
        w.log().error("not a picture name in the avatar folder: '" + imageName + "'");
        co_return;
    }

    std::shared_ptr<WebRequest> req = w.web().get(address);
    co_await req;

    PictureResult pic;
    if (req->ok()) pic = req->picture();
    if (!req->ok() || !pic.picture) {
        w.log().error("ERROR LOADING IMAGE");
        // A file can load and still not decode as a picture, so the reason comes from whichever
        // step failed.
        w.log().error(req->ok() ? pic.error : req->error());
        co_return;
    }
    auto sprite = std::make_shared<SpriteAsset>();
    sprite->path = rel;
    sprite->width = pic.picture->width;
    sprite->height = pic.picture->height;
    sprite->pixels_per_unit = 100;
    sprite->pivot = {0.5f, 0.5f};
    sprite->picture = std::make_shared<const Picture>(std::move(*pic.picture));
    // Looked up after the wait, since the display may have come or gone while the file loaded.
    SignInDisplay* shown = w.service<SignInDisplaySlot>().display.get();
    if (!shown || !shown->show_avatar(sprite)) {
        w.log().warning("FetchImage: no avatar image to show " + rel);
        co_return;
    }
    w.log().info("string.IsNullOrEmpty " + sprite->path);
}

}  // namespace fireline
