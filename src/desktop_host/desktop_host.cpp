#include "desktop_host/desktop_host.h"

#include "platform/ui/graphic.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/start_init.h"
#include "desktop_host/avatar.h"
#include "desktop_host/board_client.h"
#include "desktop_host/overlays.h"
#include "guns/gun_table.h"
#include "i18n/TextManager.h"
#include "i18n/language_choice.h"
#include "platform/camera/camera_service.h"
#include "platform/files/data_folder.h"
#include "platform/image/picture.h"
#include "platform/world.h"
#include "scene/first_use_guide.h"
#include "state/game_state.h"

namespace fireline {

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The avatar file the host names in its UpdatePic answer; the game adds ".png".
constexpr const char* kAvatar = "avatar";

constexpr const char* kCameraBackgroundQuestion =
    "The camera's live picture shows behind the gun. Nothing is recorded or kept.";

std::string stamp(const LocalDateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

// The catalogue's name for a gun in the player's language, or its slug when the table has no such gun.
std::string shown_gun_name(const std::string& slug) {
    for (const GunRow& row : gun_table())
        if (row.slug == slug) return TextManager::GetText(row.name);
    return slug;
}

// "4.52 s   3 hits"
std::string run_detail(const DrillRun& run) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", run.seconds());
    const std::vector<std::string> values = {buf, std::to_string(run.hits)};
    return run.hits == 1 ? TextManager::Fill("{0} s   {1} hit", values) : TextManager::Fill("{0} s   {1} hits", values);
}

}  // namespace

// The first-use guide remembers, per profile, the guns it has been through.
class ProfileGuideMemory : public GuideMemory {
public:
    explicit ProfileGuideMemory(LocalProfile& p) : profile_(p) {}
    bool seen(const std::string& gun) override {
        auto it = profile_.guided.find(profile_.name);
        return it != profile_.guided.end() && it->second.count(gun) > 0;
    }
    void remember(const std::string& gun) override {
        if (profile_.guided[profile_.name].insert(gun).second) profile_.save();
    }

private:
    LocalProfile& profile_;
};

// Drill results are filed under the local profile's name, signed in or not: the profile is this computer's player.
// A new best goes to the online board's client, which posts it only when the player has said it may.
class ProfileDrillResults : public DrillResults {
public:
    ProfileDrillResults(LocalProfile& p, LocalResults& r, BoardClient& b) : profile_(p), results_(r), board_(b) {}
    DrillRecord record(const std::string& gun, const std::string& drill, const DrillRun& run) override {
        const auto before = results_.find(profile_.name, gun, drill);
        DrillRecord after = results_.record(profile_.name, gun, drill, run);
        if (after.runs > (before ? before->runs : 0) && (!before || after.best != before->best))
            board_.best(profile_.name, gun, drill, after.best);
        return after;
    }
    std::optional<DrillRecord> find(const std::string& gun, const std::string& drill) const override {
        return results_.find(profile_.name, gun, drill);
    }

private:
    LocalProfile& profile_;
    LocalResults& results_;
    BoardClient& board_;
};

// The language the player chose in the settings is kept with the profile.
class ProfileLanguageChoice : public LanguageChoice {
public:
    explicit ProfileLanguageChoice(LocalProfile& p) : profile_(p) {}
    std::string chosen() override { return profile_.language; }
    void choose(const std::string& code) override {
        if (profile_.language == code) return;
        profile_.language = code;
        profile_.save();
    }

private:
    LocalProfile& profile_;
};

std::string store_page_from(const std::string& app_json_text) {
    const nlohmann::json doc = nlohmann::json::parse(app_json_text, nullptr, false);
    if (!doc.is_object()) return "";
    auto it = doc.find("storePage");
    return it != doc.end() && it->is_string() ? it->get<std::string>() : "";
}

DesktopHostOptions desktop_host_options(const fs::path& content_dir, std::string profile_name) {
    DesktopHostOptions o;
    o.profile_name = std::move(profile_name);
    std::ifstream app(content_dir / "app.json");
    o.store_page = store_page_from(std::string(std::istreambuf_iterator<char>(app), {}));
    return o;
}

Session::HostFactory desktop_host_factory(DesktopHostOptions options) {
    return [options = std::move(options)](World& w) -> std::unique_ptr<Host> {
        return std::make_unique<DesktopHost>(w, options);
    };
}

DesktopHost::DesktopHost(World& w, DesktopHostOptions options)
    : w_(w), options_(std::move(options)), profile_(w.data(), w.log()), board_(w.data(), w.log()),
      results_(w.data(), w.log()), board_client_(std::make_shared<BoardClient>(w, w.config().board_server)),
      guide_memory_(std::make_shared<ProfileGuideMemory>(profile_)),
      drill_results_(std::make_shared<ProfileDrillResults>(profile_, results_, *board_client_)),
      language_choice_(std::make_shared<ProfileLanguageChoice>(profile_)) {
    w_.service<GuideMemorySlot>().memory = guide_memory_;
    w_.service<DrillResultsSlot>().results = drill_results_;
    w_.service<LanguageChoiceSlot>().choice = language_choice_;
    w_.service<BoardClientSlot>().client = board_client_;
    board_client_->player = [this] { return profile_.name; };
    if (!options_.profile_name.empty()) {
        std::string why;
        if (auto n = clean_profile_name(options_.profile_name, &why)) {
            profile_.name = *n;
            profile_.save();
        } else {
            w_.log().warning("desktop: " + quoted_name(options_.profile_name) + " is not a usable profile name (" +
                             why + "; 1 to 24 printable characters); keeping " + profile_.name);
        }
    }
    // The camera background asks the same question as the flashlight, once per profile: before the first camera
    // opens with nothing answered, the prompt comes up and the feed waits for it.
    std::weak_ptr<int> alive = alive_;
    w_.service<CameraService>().set_permission([this, alive] {
        if (alive.expired()) return CameraService::Permission::denied;
        if (profile_.camera)
            return *profile_.camera ? CameraService::Permission::allowed : CameraService::Permission::denied;
        ask_camera(true);
        return CameraService::Permission::pending;
    });
}

const std::map<std::string, DesktopHost::Handler, std::less<>>& DesktopHost::handlers() {
    static const auto rows = [] {
        const Handler nothing = [](DesktopHost&, const std::string&) {};
        const std::map<std::string, Handler, std::less<>> h = {
            {"HaveWW", [](DesktopHost& d, const std::string&) { d.answer("Ads", "SetVideoTrue"); }},
            {"ShowVideo", [](DesktopHost& d, const std::string&) { d.show_video(false); }},
            {"ImaLiVideoReward", [](DesktopHost& d, const std::string&) { d.reward_status(); }},
            {"ShowRewardVide0", [](DesktopHost& d, const std::string&) { d.show_video(true); }},
            // No advertisements: the desktop game carries none.
            {"ShowBanner", nothing},
            {"HideBanner", nothing},
            {"ShowInterstitial", nothing},
            {"ShowStartInterstital", nothing},
            {"ShowInterstitial_NoAdmob", nothing},
            {"ShowExitPanel", [](DesktopHost& d, const std::string&) { d.answer("Ads", "NoExitPanelAd"); }},
            {"Share", [](DesktopHost& d, const std::string&) { d.share(); }},
            {"Rate", [](DesktopHost& d, const std::string&) { d.rate(); }},
            {"MoreGames", nothing},
            {"callFlurry_single", [](DesktopHost& d, const std::string& a) { d.analytics(a); }},
            {"FlurryCall", [](DesktopHost& d, const std::string& a) { d.analytics(a); }},
            {"LogIn", [](DesktopHost& d, const std::string&) { d.sign(true); }},
            {"LogOut", [](DesktopHost& d, const std::string&) { d.sign(false); }},
            {"SetIconPath", [](DesktopHost& d, const std::string& a) { d.save_avatar(a); }},
            {"LeaderboardOpen", [](DesktopHost& d, const std::string& a) { d.open_leaderboard(a); }},
            {"AddScore", [](DesktopHost& d, const std::string& a) { d.add_score(a); }},
            {"Vibrate", [](DesktopHost& d, const std::string&) { d.w_.rumble(0.15); }},
            {"Flash", [](DesktopHost& d, const std::string&) { d.flash(); }},
            // Its answer is call_bool's; called plainly it has nothing to do.
            {"HasCameraaPremission", nothing},
            {"RequestCameraPremission", [](DesktopHost& d, const std::string&) { d.ask_camera(false); }},
        };
        // A handler for a name the table lacks would answer what no game calls.
        for (const auto& [name, handler] : h)
            if (!host_method(name)) throw std::logic_error("desktop host: " + name + " is not in the host table");
        return h;
    }();
    return rows;
}

const std::set<std::string>& DesktopHost::methods() {
    static const std::set<std::string> m = [] {
        std::set<std::string> names;
        for (const auto& [name, handler] : handlers()) names.insert(name);
        return names;
    }();
    return m;
}

void DesktopHost::run(const std::string& method, const std::optional<std::string>& arg) {
    auto it = handlers().find(method);
    if (it == handlers().end()) throw UnknownHostMethod("the host has no method " + method);
    w_.log().info("host: " + method + (arg ? " \"" + *arg + "\"" : ""));
    it->second(*this, arg.value_or(""));
}

bool DesktopHost::call_bool(const std::string& method) {
    if (!handlers().count(method)) throw UnknownHostMethod("the host has no method " + method);
    const bool held = method == "HasCameraaPremission" && profile_.camera.value_or(false);
    w_.log().info("host: " + method + (held ? " -> true" : " -> false"));
    return held;
}

void DesktopHost::analytics(const std::string& event) {
    append_analytics(w_.state_folder(), w_.log(), stamp(w_.now()), event);
}

void DesktopHost::share() {
    std::string text =
        TextManager::GetText("I'm on the firing line in Fireline: 13 machine guns to load, cock and fire.");
    if (!options_.store_page.empty()) text += " " + options_.store_page;
    w_.set_clipboard(text);
    notice(TextManager::GetText("Share text copied to the clipboard"));
}

void DesktopHost::rate() {
    if (options_.store_page.empty()) {
        w_.log().warning("host: Rate: no store page is set (content/app.json \"storePage\")");
        return;
    }
    w_.open_url(options_.store_page);
    notice(TextManager::GetText("Opening the store page in your browser"));
}

// The gun view's gun is the first child of "MasterParent" (named by its slug, as the first-use guide reads it), and
// every shot adds one to the class-wide lifetime count: reading both once a frame needs nothing from the game.
void DesktopHost::track_guns() {
    if (!master_parent_) master_parent_ = w_.find("MasterParent");
    GameObject* mp = master_parent_.get();
    GameObject* gun = mp && mp->child_count() > 0 ? mp->child_at(0) : nullptr;
    const std::string now_open = gun && is_gun_name(gun->name()) ? gun->name() : "";
    const long long count = state::_initScript_globalVar::ukupno_metaka;
    // Shots of the frame before count for the gun open then, even if that frame also closed it.
    if (!open_gun_.empty()) {
        auto& use = profile_.guns[profile_.name][open_gun_];
        if (last_count_ && count > *last_count_) {
            use.rounds += count - *last_count_;
            unsaved_rounds_ = true;
        }
        use.seconds += w_.time().unscaled_delta;
        unsaved_since_ += w_.time().unscaled_delta;
    }
    last_count_ = count;
    // Kept when the gun leaves, a second after rounds, and every ten seconds of looking.
    const bool changed = now_open != open_gun_;
    if (!now_open.empty()) last_gun_ = now_open;
    open_gun_ = now_open;
    if ((changed && (unsaved_rounds_ || unsaved_since_ > 0)) || (unsaved_rounds_ && unsaved_since_ >= 1) ||
        unsaved_since_ >= 10)
        save_gun_use();
}

void DesktopHost::save_gun_use() {
    unsaved_rounds_ = false;
    unsaved_since_ = 0;
    profile_.save();
}

void DesktopHost::on_quit() {
    if (unsaved_rounds_ || unsaved_since_ > 0) save_gun_use();
}

void DesktopHost::poll() {
    // As a phone's host does, the system's language goes to the game once its facade is there to hear it.
    if (!language_told_ && !w_.config().system_language.empty() && w_.find("Ads")) {
        language_told_ = true;
        answer("Ads", "SetLanguage", w_.config().system_language);
    }
    track_guns();
    board_client_->poll();
    GameObject* top = dialog_ ? dialog_.get() : video_ ? video_.get() : leaderboard_.get();
    if (!top) return;
    // The boards turn from the keyboard and the shoulders too; taken, so nothing under the screen sees them.
    if (auto* b = top == leaderboard_.get() ? top->get<DesktopLeaderboard>() : nullptr) {
        Input& in = w_.input();
        const bool back = in.take_press("left"), shoulder_back = in.take_press("pad_lb");
        const bool on = in.take_press("right"), shoulder_on = in.take_press("pad_rb");
        if (back || shoulder_back) b->Tab(b->tab() - 1);
        if (on || shoulder_on) b->Tab(b->tab() + 1);
        if (in.take_press("up")) b->PrevGun();
        if (in.take_press("down")) b->NextGun();
    }
    if (!w_.input().take_press("back")) return;
    if (auto* d = top->get<DesktopDialog>()) d->Deny();
    else if (auto* v = top->get<DesktopVideoCard>()) v->Close();
    else if (auto* b = top->get<DesktopLeaderboard>()) b->Close();
}

void DesktopHost::answer(const char* object, const char* method, const std::string& arg) {
    w_.post_callback(object, method, Arg(arg));
}

template <class T>
T* DesktopHost::screen(Ref<GameObject>& slot, const char* name) {
    if (!slot) {
        GameObject* o = w_.instantiate(std::string("templates/desktop/") + name);
        if (!o) {
            w_.log().error(std::string("host: the screen templates/desktop/") + name + " is missing");
            return nullptr;
        }
        // The host's screens are not the game's clones: the gun view sweeps those away, and must leave a prompt
        // standing until it is answered.
        o->set_name(name);
        w_.dont_destroy_on_load(o);
        slot = o;
    }
    return slot->get<T>();
}

void DesktopHost::reward_status() {
    answer("GameModeSelection", "IzAS_statusRewardVideo", "ima");
    // The carousel keeps an answer of its own, while it is shown.
    if (GameObject* carousel = w_.find("Panel_main-menu2"))
        w_.post_callback(carousel, "IzAS_statusRewardVideo", Arg(std::string("ima")));
}

void DesktopHost::show_video(bool reward_path) {
    if (video_) {
        w_.log().warning("host: a video is playing already");
        return;
    }
    auto* card = screen<DesktopVideoCard>(video_, "video_card");
    if (!card) return;
    card->done = [this, reward_path](bool watched) {
        w_.log().info(watched ? "host: video watched to the end" : "host: video closed early");
        if (!watched) answer("GameModeSelection", "onIncomplete");
        else if (reward_path) answer("GameModeSelection", "IzAS_OdgledaoVideo");
        else answer("Ads", "VideoEndedGood");
    };
}

void DesktopHost::sign(bool in) {
    // The game sends its count only while signed in: the rounds up to a sign-out are the player's, those fired
    // signed out nobody's. A count of 0 may be one not yet read, and a later AddScore sorts it out.
    const long long count = state::_initScript_globalVar::ukupno_metaka;
    if (profile_.signed_in && !in) board_.add_count(0, profile_.name, count);
    else if (!profile_.signed_in && in && count > 0) board_.see_count(0, count);
    profile_.signed_in = in;
    profile_.save();
    answer("LeaderBoard", in ? "IsLogIn" : "LogOut", profile_.name);
}

void DesktopHost::save_avatar(const std::string& folder) {
    if (!profile_.signed_in) {
        w_.log().info("host: SetIconPath: nobody is signed in, so there is no avatar");
        return;
    }
    DataFolder* data = w_.data();
    if (!data) throw HostError("SetIconPath: there is no data folder to save the avatar in");
    // The folder must lie inside the data folder: the host writes nowhere else.
    const fs::path root = fs::weakly_canonical(data->root());
    const fs::path asked = fs::path(folder).is_absolute() ? fs::weakly_canonical(fs::path(folder)) : fs::path();
    const fs::path rel = asked.empty() ? fs::path() : asked.lexically_relative(root);
    if (rel.empty() || *rel.begin() == ".." || !data->resolve(rel.string()))
        throw HostError("SetIconPath: '" + folder + "' is not a folder inside the data folder");
    const std::string file = (rel / (std::string(kAvatar) + ".png")).string();
    const auto png = encode_png(make_avatar(profile_.name));
    if (!data->make_dir(rel.string()) || png.empty() || !data->write(file, png))
        throw HostError("SetIconPath: could not save the avatar: " + data->last_error());
    answer("LeaderBoard", "UpdatePic", kAvatar);
}

void DesktopHost::add_score(const std::string& text) {
    const auto s = parse_score(text);
    if (!s) {
        w_.log().warning("host: AddScore: not a score and board ('57_0'): '" + text + "'");
        return;
    }
    // The count is the machine's: signed out, what was fired since it was last seen is nobody's.
    const std::string who = profile_.signed_in ? profile_.name : "";
    const long long fired = board_.add_count(s->board, who, s->score);
    if (who.empty()) w_.log().info("host: AddScore: nobody is signed in; the rounds are nobody's");
    else w_.log().info("host: AddScore: " + std::to_string(fired) + " rounds to " + quoted_name(who));
}

void DesktopHost::open_leaderboard(const std::string& text) {
    const auto board = parse_board(text);
    if (!board) {
        w_.log().warning("host: LeaderboardOpen: not a board number: '" + text + "'");
        return;
    }
    auto* b = screen<DesktopLeaderboard>(leaderboard_, "leaderboard");
    if (!b) return;
    Boards boards;
    boards.rounds = board_.rows(*board);
    for (std::size_t d = 0; d < kDrills.size(); ++d) {
        const std::string drill(kDrills[d]);
        for (const std::string& gun : results_.guns(drill)) {
            GunBoard g{gun, shown_gun_name(gun), {}};
            for (const auto& [who, run] : results_.board(gun, drill))
                g.rows.push_back({who, run.score, run_detail(run)});
            boards.drills[d].push_back(std::move(g));
        }
    }
    b->show(std::move(boards), profile_.name, profile_.signed_in, 0, open_gun_.empty() ? last_gun_ : open_gun_);
}

void DesktopHost::ask_camera(bool for_background) {
    // The answer is one per profile, but only the flashlight's own question hands it to the game: its yes turns the
    // pulse on, and a player who chose a background chose no flashlight.
    auto tell = [this, for_background](bool yes) {
        if (!for_background) answer("_global", "GivePremissionToCameraFromAS", yes ? "True" : "False");
        else start_init::hasCameraPremission = yes;  // known to the flashlight's switch, which stays off
    };
    if (profile_.camera.value_or(false)) {
        tell(true);
        return;
    }
    if (dialog_) return;  // the question is on screen already
    auto* dialog = screen<DesktopDialog>(dialog_, "camera_dialog");
    if (!dialog) return;
    if (for_background)
        if (GameObject* body = dialog->object().child("box/body"))
            if (auto* t = body->get<Text>()) t->set_text(kCameraBackgroundQuestion);
    dialog->done = [this, tell](bool yes) {
        profile_.camera = yes;
        profile_.save();
        tell(yes);
    };
}

void DesktopHost::flash() {
    // The game asks on every shot; a long burst must not flicker. A new flash starts at most three times a
    // second (the usual limit for flashing light), and the one in progress just dies away.
    const double now = w_.time().realtime;
    if (last_flash_ && now - *last_flash_ < kFlashGap) return;
    last_flash_ = now;
    if (auto* f = screen<DesktopFlash>(flash_, "flash")) f->pulse();
}

void DesktopHost::notice(const std::string& text) {
    if (auto* n = screen<DesktopNotice>(notice_, "notice")) n->show(text);
}

}  // namespace fireline
