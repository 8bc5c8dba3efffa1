#pragma once
// The desktop stand-in for the phone's host activity. It answers every host method the game calls with what a
// desktop player expects, and calls back at a later frame as a phone does:
//   - no advertisements (logged only); no exit ad, so the game shows its own exit panel;
//   - reward videos are always ready; one plays as a short card the player can watch out or close early;
//   - analytics go to desktop/analytics.log in the data folder and nowhere else;
//   - sign-in is the local profile (the account's user name unless changed), with a generated avatar and a
//     local leaderboard of best scores;
//   - vibration rumbles a game controller, the flashlight flashes the screen, the camera prompt is a dialog whose
//     answer is remembered; share copies a text to the clipboard, rate opens the store page in the browser.
// The callbacks go to the objects the main scene names for them: "Ads", "LeaderBoard", "GameModeSelection",
// "_global" (and the carousel "Panel_main-menu2" while it is shown).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "desktop_host/local_profile.h"
#include "platform/host/host.h"
#include "platform/ref.h"
#include "platform/session.h"

namespace platform {
class World;
class GameObject;
}  // namespace platform

namespace fireline {

struct DesktopHostOptions {
    std::string profile_name;  // a new name for the local profile; empty keeps the stored one
    std::string store_page;    // the game's store page (content/app.json "storePage")
};

class DesktopHost : public platform::Host {
public:
    explicit DesktopHost(platform::World& w, DesktopHostOptions options = {});

    bool on_device() const override { return true; }
    void call(const std::string& method) override { run(method, std::nullopt); }
    void call(const std::string& method, const std::string& arg) override { run(method, arg); }
    bool call_bool(const std::string& method) override;
    // The back key closes the host's topmost screen (the prompt says no, the card ends unwatched) instead of
    // reaching the game, as a phone's system screens take it.
    void poll() override;
    void on_quit() override;

    // The rows of the host table (platform/host/host_methods.h) this host answers: all of them.
    static const std::set<std::string>& methods();
    const LocalProfile& profile() const { return profile_; }
    class BoardClient& board_client() {
        return *board_client_;
    }

private:
    // One handler per row of the host table, given the argument ("" when there is none).
    using Handler = void (*)(DesktopHost&, const std::string& arg);
    static const std::map<std::string, Handler, std::less<>>& handlers();
    void run(const std::string& method, const std::optional<std::string>& arg);
    void answer(const char* object, const char* method, const std::string& arg = "");
    // The host's screen kept in slot, made from templates/desktop/<name> when none is up.
    template <class T>
    T* screen(platform::Ref<platform::GameObject>& slot, const char* name);

    void track_guns();
    void save_gun_use();
    void show_video(bool reward_path);
    void reward_status();
    void sign(bool in);
    void save_avatar(const std::string& folder);
    void add_score(const std::string& text);
    void open_leaderboard(const std::string& board);
    // The camera question, in the flashlight's words or the camera background's.
    void ask_camera(bool for_background);
    void flash();
    void notice(const std::string& text);
    void analytics(const std::string& event);
    void share();
    void rate();

    platform::World& w_;
    DesktopHostOptions options_;
    LocalProfile profile_;
    LocalBoard board_;
    LocalResults results_;
    std::shared_ptr<class BoardClient> board_client_;               // the online board, when one is named
    std::shared_ptr<class ProfileGuideMemory> guide_memory_;        // lent to the game's first-use guide
    std::shared_ptr<class ProfileDrillResults> drill_results_;      // lent to the game's drills
    std::shared_ptr<class ProfileLanguageChoice> language_choice_;  // lent to the settings' language row
    bool language_told_ = false;
    platform::Ref<platform::GameObject> video_, dialog_, flash_, notice_, leaderboard_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the camera permission check outlives no host
    static constexpr double kFlashGap = 1.0 / 3;             // seconds of real time between the starts of two flashes
    std::optional<double> last_flash_;
    // What the gun view had at the last poll: the gun open ("" none) and the machine's round count.
    platform::Ref<platform::GameObject> master_parent_;
    std::string open_gun_;
    std::string last_gun_;  // the gun last open, which the boards open on
    std::optional<long long> last_count_;
    double unsaved_since_ = 0;  // seconds of gun view since the gun use was last saved
    bool unsaved_rounds_ = false;
};

// The store page named in content/app.json ("storePage"), or "" when there is none.
std::string store_page_from(const std::string& app_json_text);

// The desktop host's options, the same for the window and scenarios (main.cpp) and the browser (main_web.cpp): the
// store page from content_dir/app.json, and the profile name to sign in under ("" keeps the stored one).
DesktopHostOptions desktop_host_options(const std::filesystem::path& content_dir, std::string profile_name);
// What a session boots with to run on the desktop host.
platform::Session::HostFactory desktop_host_factory(DesktopHostOptions options);

}  // namespace fireline
