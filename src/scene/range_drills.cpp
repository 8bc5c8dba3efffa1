/*
 * Runs the timed drills as a state machine that update steps once a frame: idle, pending once a
 * drill is chosen, setup after begin has made the gun again, armed for the drills that wait for
 * shots, then running until finish or give_up returns to idle. Hits are read from the range
 * target's holes, from drill_from on. Meanwhile record_input writes the input down as script
 * lines, which finish joins to a header and a result line as the replay. Going the other way,
 * preamble turns such a header into set-up lines that end in begin_replay.
 */
#include "scene/range_drills.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "guns/gun_table.h"
#include "i18n/TextManager.h"
#include "platform/input/key_names.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"
#include "scene/main_init.h"
#include "scene/range_target.h"
#include "scene/stoppage.h"
#include "state/drill_results.h"
#include "weapons/shared/trigger_core.h"

namespace fireline {

using namespace platform;

namespace {

// The gun view waits this many steps after making the gun again before it says "go".
constexpr int kSetupSteps = 30;

main_init* gun_view(World& w) {
    GameObject* o = w.find_with("main_init");
    return o ? o->get<main_init>() : nullptr;
}

// An index past the end reads as off, so a short or empty switch list is allowed.
bool switch_on(std::size_t i) {
    const auto& b = main_init::checkKontrole_b;
    return i < b.size() && b[i];
}

Text* text_of(GameObject* o, const std::string& child) {
    GameObject* c = o ? o->child(child) : nullptr;
    return c ? c->get<Text>() : nullptr;
}

// A step is a sixtieth of a second: 90 steps give "1.50".
std::string seconds(int steps) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", steps / 60.0);
    return b;
}

std::string seconds_text(int steps) { return TextManager::Fill("{0} s", {seconds(steps)}); }

// A result card's best or last row: time, hits and score under the card's own captions.
std::string run_text(const DrillRun& r) {
    return TextManager::Fill("{0} s  {1}  {2}", {seconds(r.steps), std::to_string(r.hits), std::to_string(r.score)});
}

// Any name but the three tested ends up as Stoppage, so callers must pass a name is_drill has
// accepted, as choose and begin_replay make sure for drill_.
std::string drill_title(const std::string& d) {
    if (d == "Ready") return TextManager::GetText("Ready");
    if (d == "Reload") return TextManager::GetText("Reload");
    if (d == "Bursts") return TextManager::GetText("Bursts");
    return TextManager::GetText("Stoppage");
}

std::string describe_drill(const std::string& d) {
    if (d == "Ready") return TextManager::GetText("Ready: from a cold gun to the first hit");
    if (d == "Reload") return TextManager::GetText("Reload: fire it empty, then reload and hit");
    if (d == "Bursts") return TextManager::GetText("Bursts: five bursts of 3 to 5 rounds");
    return TextManager::GetText("Stoppage: fire, clear the stoppage and hit");
}

// A missing key or any other word throws, so a damaged header is refused instead of being played
// with a guessed setting.
bool on_off(const std::map<std::string, std::string>& h, const char* key) {
    const auto it = h.find(key);
    if (it == h.end() || (it->second != "on" && it->second != "off"))
        throw std::runtime_error(std::string(key) + " must be on or off");
    return it->second == "on";
}

int whole(const std::map<std::string, std::string>& h, const char* key, long lo, long hi) {
    const auto it = h.find(key);
    if (it == h.end()) throw std::runtime_error(std::string("no ") + key);
    std::size_t used = 0;
    long v = 0;
    try {
        v = std::stol(it->second, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stol stops at the first character that is not a digit, so `used` must equal the full length:
    // "12x" gives 2 of 3 and is refused. A number too big for long makes stol throw, and `used =
    // 0` leads that to the same error.
    if (used == 0 || used != it->second.size() || v < lo || v > hi)
        throw std::runtime_error(std::string(key) + " must be a whole number from " + std::to_string(lo) + " to " +
                                 std::to_string(hi));
    return static_cast<int>(v);
}

// The lambda's side effect is what counts: initialising this flag registers the replay hooks, with
// no call needed from elsewhere.
const bool kReplayHooks = [] {
    ReplayHooks h;
    h.version = kReplayVersion;
    h.content_hash = [] { return gun_table_hash(); };
    h.preamble = &range_drills::preamble;
    h.result = [](World&) { return range_drills::last_result; };
    set_replay_hooks(std::move(h));
    return true;
}();

}  // namespace

void range_drills::describe(Describe<range_drills>& d) {
    d.field("open_button", &range_drills::open_button);
    d.field("card", &range_drills::card);
    d.field("result", &range_drills::result);
    d.field("go", &range_drills::go);
    d.field("status", &range_drills::status);
    d.field("range", &range_drills::range);
    d.static_field("last_replay", &range_drills::last_replay, std::string());
    d.method("open_card", &range_drills::open_card);
    d.method("close_card", &range_drills::close_card);
    d.method("close_result", &range_drills::close_result);
    d.method("choose", &range_drills::choose);
    // The last line preamble writes sends a message by this name, so the two must match.
    d.method("begin_replay", &range_drills::begin_replay);
}
FIRELINE_COMPONENT(range_drills)

int range_drills::bursts_score(const std::vector<std::vector<int>>& bursts) {
    int score = 0;
    for (const auto& b : bursts) {
        for (int ring : b) score += ring;
        // Rings 5, 4, 4, 3, 2, 1 and 0 add up to 19, less 20 for two rounds beyond five, which
        // makes -1: a score may go below zero. The size is unsigned, so the subtraction must stay
        // behind the test.
        if (b.size() > 5) score -= 10 * static_cast<int>(b.size() - 5);
    }
    return score;
}

// The header values used here are checked before the first set-up line is made, so a bad header
// throws and never yields half a script.
std::vector<std::string> range_drills::preamble(const std::map<std::string, std::string>& h) {
    (void)kReplayHooks;
    // A process may play many replays (the board service): one that never reaches its drill has no result.
    last_result.reset();
    const auto drill = h.find("drill");
    if (drill == h.end() || !is_drill(drill->second)) throw std::runtime_error("no drill of that name");
    const auto gun = h.find("gun");
    const GunRow* row = gun == h.end() ? nullptr : gun_row(gun->second);
    if (!row) throw std::runtime_error("no gun of that name");
    const int seed = whole(h, "seed", 1, 2000000000);
    const int speed = whole(h, "speed", 1, 20);
    const bool jams = on_off(h, "jams"), unlimited = on_off(h, "unlimited"), mirror = on_off(h, "mirror");
    const auto screen = h.find("screen");
    int sw = 0, sh = 0;
    char x = 0;
    std::istringstream ss(screen == h.end() ? "" : screen->second);
    // The eof test refuses anything after the height: "1280x720" reads to the end of the text,
    // "1280x720p" does not.
    if (!(ss >> sw >> x >> sh) || x != 'x' || sw < 1 || sh < 1 || sw > 16384 || sh > 16384 || !ss.eof())
        throw std::runtime_error("screen must be WxH");
    // Twenty switches, off unless set below. The target switch is forced on because update drops a
    // drill while the target is off.
    std::vector<bool> sw_on(20, false);
    sw_on[3] = mirror;
    sw_on[kJamsSwitch] = jams;
    sw_on[5] = unlimited;
    sw_on[kTargetSwitch] = true;
    std::string bools;
    for (bool b : sw_on) bools += (bools.empty() ? "" : ",") + std::string(b ? "1" : "0");
    // The gun's position among guns of its own kind, since the bonus page and the carousel are
    // numbered apart. The address comparison relies on gun_row returning a row of this same table.
    int index = 0;
    for (const GunRow& g : gun_table()) {
        if (&g == row) break;
        if (g.bonus == row->bonus) ++index;
    }
    std::vector<std::string> out = {"seed " + std::to_string(seed),
                                    "screen " + std::to_string(sw) + " " + std::to_string(sh),
                                    "pref PrviPut string no",
                                    "pref vr_Oruzja ints 0,1,2,3,4,5,6,7,8,9,10,11,12",
                                    "pref checkKontrole bools " + bools,
                                    "pref slider float " + std::to_string(speed),
                                    "boot",
                                    "frames 100",
                                    "tap Canvas/ContinueBtn",
                                    "frames 3",
                                    "seconds 1"};
    if (row->bonus) {
        out.insert(out.end(),
                   {"tap InitMenu/Panel_main-menu1/btn_play", "frames 2", "tap InitMenu/Panel_main-menu2/btn_prev",
                    "frames 2", "tap InitMenu/Panel_main-menu2/MoreWeap/bonus_" + std::to_string(index)});
    } else {
        out.push_back("message InitMenu/Panel_main-menu2 choose " + std::to_string(index));
    }
    // The drill comes last, 30 frames after the gun was chosen, because begin falls back to idle
    // when there is no gun view or no gun up.
    out.insert(out.end(),
               {"frames 30", "message InitMenuMain/drills begin_replay " + drill->second + ":" + std::to_string(seed)});
    return out;
}

void range_drills::open_card() {
    if (phase_ != Phase::idle) return;
    say("");  // a refusal from the last choice is old news
    if (result) result->set_active(false);
    if (card) card->set_active(true);
}

void range_drills::close_card() {
    if (card) card->set_active(false);
}

void range_drills::close_result() {
    if (result) result->set_active(false);
}

void range_drills::say(const std::string& text) {
    if (!status) return;
    // An empty text hides the status line.
    status->set_active(!text.empty());
    if (auto* t = status->get<Text>()) t->set_text(text);
}

// Only marks the drill as pending; update begins it. Stoppage without jams and Reload with
// unlimited ammo are turned down with a message, since neither could reach its "go" as meant. The
// card stays open then, for another choice.
void range_drills::choose(const std::string& drill) {
    if (!is_drill(drill) || phase_ != Phase::idle) return;
    if (drill == "Stoppage" && !stoppage::jams_on()) {
        say(TextManager::GetText("Timed from GO. The Stoppage drill needs jams on."));
        return;
    }
    if (drill == "Reload" && state::main_init::_unlimitAmmo) {
        say(TextManager::GetText("Unlimited ammo is on: the gun never runs empty"));
        return;
    }
    close_card();
    drill_ = drill;
    seed_ = static_cast<std::uint32_t>(world().random().range(1, 2000000000));
    phase_ = Phase::pending;
}

// "Ready:42" becomes drill "Ready" with seed 42. The seed comes from the text, where choose draws
// a new one, and choose's checks on jams and ammo are not repeated here. Text without a colon or a
// known drill is logged and changes nothing.
void range_drills::begin_replay(const std::string& arg) {
    const auto colon = arg.find(':');
    if (colon == std::string::npos || !is_drill(arg.substr(0, colon))) {
        world().log().warning("begin_replay: not Drill:seed: " + arg);
        return;
    }
    drill_ = arg.substr(0, colon);
    seed_ = static_cast<std::uint32_t>(std::stoul(arg.substr(colon + 1)));
    phase_ = Phase::pending;
}

void range_drills::begin() {
    World& w = world();
    main_init* view = gun_view(w);
    const GunRow* row = range ? range->gun() : nullptr;
    if (!view || !row) {
        phase_ = Phase::idle;
        return;
    }
    gun_ = row->slug;
    last_result.reset();
    last_replay.clear();
    // Everything the run draws comes from here on from its own seed, and its clock reads the same values from here
    // on, so its replay draws and times the same (the triggers compare game times in floats).
    w.random().seed(seed_);
    w.rebase_game_time(kDrillClock);
    trigger_core::clear_stoppage();
    view->reopen();
    range->new_paper();
    begun_ = w.time().frame;
    setup_steps_ = 0;
    // Update compares the target's total with this to tell whether a shot has been fired since the
    // drill began.
    total_at_begin_ = range->total;
    body_.clear();
    idle_frames_ = 0;
    // With no key held, no press and the pointer at -1,-1, the first record_input writes out
    // whatever is already down and where the pointer is, so the replay starts from the same input.
    keys_.clear();
    held_ = false;
    pointer_ = {-1, -1};
    say(describe_drill(drill_));
    if (result) result->set_active(false);
    phase_ = Phase::setup;
}

// Each family counts its rounds in a static of its own; a family not named here reads
// mg_bulletsNo, and so does a missing gun.
int range_drills::rounds_left() const {
    const GunRow* row = range ? range->gun() : nullptr;
    const std::string family = row ? row->family : "";
    if (family == "rifle") return state::bulletSS::Bullets;
    if (family == "m60") return state::bullets_m60::Bullets;
    if (family == "rotary") return state::bullets_vul::Bullets;
    return state::mg_bulletsNo::Bullets;
}

// Sets the zero point of the run: steps count from this frame, and drill_from is put past the
// holes already on the paper, so the shots that emptied the gun or led to the stoppage cannot
// score. The sign stays up for 60 updates.
void range_drills::give_go() {
    go_frame_ = world().time().frame;
    if (range) range->drill_from = range->holes.size();
    go_shown_ = 60;
    if (go) go->set_active(true);
    world().log().info("drill: go (" + drill_ + ", " + gun_ + ")");
    phase_ = Phase::running;
}

// Writes down changes only. Frames are counted in idle_frames_ and go out as one line ahead of the
// next change: a press at 300,200 that comes 12 frames after the last change gives "frames 12" and
// then "press @300,200".
void range_drills::record_input() {
    World& w = world();
    const Input& in = w.input();
    std::vector<std::string> changes;
    auto each_key = [&](const std::vector<std::string>& names) {
        for (const std::string& k : names) {
            const bool down = in.key(k);
            // Down and up inside one frame: both, so the replay's frame sees the same tap.
            if (!down && keys_.count(k) == 0 && in.key_pressed(k)) {
                changes.push_back("keydown " + k);
                changes.push_back("keyup " + k);
                continue;
            }
            if (down == (keys_.count(k) > 0)) continue;
            changes.push_back((down ? "keydown " : "keyup ") + k);
            if (down) keys_.insert(k);
            else keys_.erase(k);
        }
    };
    each_key(keyboard_key_names());
    each_key(pad_button_names());
    each_key({"back"});
    // Rounded before it is compared, so movement within one pixel adds no line.
    const Vec2 p{std::round(in.pointer_position().x), std::round(in.pointer_position().y)};
    const bool held = in.pointer_held();
    const std::string at = "@" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    // A press carries its own position and needs no move line. When the pointer moves and lifts in
    // one frame, the move is written before the release, so the lift happens at the final
    // position.
    if (held && !held_) changes.push_back("press " + at);
    else if (p.x != pointer_.x || p.y != pointer_.y) changes.push_back("move " + at);
    if (!held && held_) changes.push_back("release");
    held_ = held;
    pointer_ = p;
    if (!changes.empty()) {
        if (idle_frames_ > 0) body_.push_back("frames " + std::to_string(idle_frames_));
        idle_frames_ = 0;
        body_.insert(body_.end(), changes.begin(), changes.end());
    }
    ++idle_frames_;
}

std::string range_drills::header() {
    World& w = world();
    // Clamped below to the 1 to 20 that preamble accepts; with nothing stored, the default of 100
    // is written as 20.
    const int speed = static_cast<int>(std::lround(w.store().get_float("slider", 100)));
    return std::string(kReplayMagic) + " version=" + std::to_string(kReplayVersion) + " content=" + gun_table_hash() +
           " seed=" + std::to_string(seed_) + " drill=" + drill_ + " gun=" + gun_ +
           " jams=" + (stoppage::jams_on() ? "on" : "off") + " unlimited=" + (switch_on(5) ? "on" : "off") +
           " mirror=" + (switch_on(3) ? "on" : "off") + " speed=" + std::to_string(std::clamp(speed, 1, 20)) +
           " screen=" + std::to_string(w.screen_width()) + "x" + std::to_string(w.screen_height());
}

void range_drills::finish(int steps, int hits, int score) {
    World& w = world();
    // The frames since the last change must be written too, or the replay would stop short of the
    // frame in which the drill ended.
    if (idle_frames_ > 0) body_.push_back("frames " + std::to_string(idle_frames_));
    const ReplayResult r{score, steps, hits};
    std::string replay = header() + "\n";
    for (const std::string& l : body_) replay += l + "\n";
    replay += replay_result_line(r) + "\n";
    last_result = r;
    last_replay = replay;
    phase_ = Phase::idle;
    say("");
    w.log().info("drill: " + drill_ + " " + gun_ + " steps=" + std::to_string(steps) + " hits=" + std::to_string(hits) +
                 " score=" + std::to_string(score));
    // Filed before the card is looked at, so the run is kept even without a result card.
    const DrillRecord rec = drill_results(w).record(gun_, drill_, DrillRun{steps, hits, score, replay});
    if (!result) return;
    result->set_active(true);
    if (Text* t = text_of(result.get(), "title")) t->set_text(drill_title(drill_));
    if (Text* t = text_of(result.get(), "time")) t->set_text(seconds_text(steps));
    if (Text* t = text_of(result.get(), "hits")) t->set_text(std::to_string(hits));
    if (Text* t = text_of(result.get(), "score")) t->set_text(std::to_string(score));
    if (Text* t = text_of(result.get(), "best")) t->set_text(run_text(rec.best));
    if (Text* t = text_of(result.get(), "last")) t->set_text(run_text(rec.last));
}

// Nothing is filed: last_result and last_replay stay empty, as begin left them.
void range_drills::give_up() {
    phase_ = Phase::idle;
    say(TextManager::GetText("OUT OF TIME"));
    world().log().info("drill: " + drill_ + " " + gun_ + " out of time");
}

// Leaving the view drops a drill in any phase, without a result.
void range_drills::on_disable() {
    phase_ = Phase::idle;
    if (range) range->drill_from = range_target::npos;
    if (card) card->set_active(false);
    if (go) go->set_active(false);
}

void range_drills::update() {
    World& w = world();
    const bool target = range && range->on();
    if (open_button && open_button->active_self() != (target && phase_ == Phase::idle))
        open_button->set_active(target && phase_ == Phase::idle);
    if (go_shown_ > 0 && --go_shown_ == 0 && go) go->set_active(false);
    // The paper keeps a drill's holes only while it runs.
    if (phase_ != Phase::running && range) range->drill_from = range_target::npos;
    if (phase_ == Phase::idle) return;
    // Switching the target off in the middle of a drill drops it without a result.
    if (!target) {
        phase_ = Phase::idle;
        say("");
        return;
    }
    if (phase_ == Phase::pending) begin();
    // begin goes back to idle when it finds no gun view or no gun.
    if (phase_ == Phase::idle) return;
    // Recording starts in the very frame of begin, so the replay covers the setup and the wait for
    // "go" as well as the timed part.
    record_input();
    // Counted from begin, not from "go": 90 * 60 = 5400 steps, or 90 seconds, with setup and
    // waiting included.
    if (w.time().frame - begun_ > static_cast<std::uint64_t>(kDrillStepLimit)) {
        give_up();
        return;
    }
    switch (phase_) {
    case Phase::setup:
        // The frame of begin counts as the first, so this lets the 30th through.
        if (++setup_steps_ < kSetupSteps) return;
        if (drill_ == "Ready" || drill_ == "Bursts") give_go();
        else phase_ = Phase::armed;
        return;
    case Phase::armed:
        // The total is compared because it goes on counting when a new paper or trimming shortens
        // the list of holes.
        if (range->total == total_at_begin_) return;
        if (drill_ == "Reload" && rounds_left() > 0) return;
        if (drill_ == "Stoppage") {
            // The round just fired leaves a stoppage.
            trigger_core::start_stoppage(2);
        }
        give_go();
        return;
    default: break;
    }
    const auto& holes = range->holes;
    // Capped to the list's end, so an npos start means that no hole counts.
    const std::size_t from = std::min(range->drill_from, holes.size());
    const int steps = static_cast<int>(w.time().frame - go_frame_);
    if (drill_ != "Bursts") {
        // The first hole with a score ends the drill; a miss costs only time. Ring 5 after 150
        // steps scores 50 - 25 = 25.
        for (std::size_t i = from; i < holes.size(); ++i)
            if (holes[i].score > 0) {
                finish(steps, 1, timed_score(holes[i].score, steps));
                return;
            }
        return;
    }
    // Bursts: five of them, the fifth done once the gun has paused after it (or the next burst began).
    std::vector<std::vector<int>> bursts;
    std::size_t last = 0;
    for (std::size_t i = from; i < holes.size(); ++i) {
        // The gap is taken to the hole just before: shots at 0.0, 0.1, 0.2 and 0.7 seconds make a
        // burst of three and a burst of one, as 0.5 is over 0.3. The empty test comes first so
        // that the drill's first hole is not compared with an earlier one.
        if (bursts.empty() || holes[i].time - holes[i - 1].time > kBurstGap) {
            // The first round of a sixth burst ends the loop and leaves `last` on the fifth
            // burst's final round, which is how fifth_done sees that more holes follow.
            if (bursts.size() == 5) break;
            bursts.emplace_back();
        }
        bursts.back().push_back(holes[i].score);
        last = i;
    }
    const bool fifth_done =
        bursts.size() == 5 && (last + 1 < holes.size() || w.time().time - holes[last].time > kBurstGap);
    if (!fifth_done) return;
    int hits = 0;
    for (const auto& b : bursts)
        for (int ring : b) hits += ring > 0;
    // Timed to the frame of the fifth burst's last round, so the pause that proves the burst over
    // does not count against the shooter.
    finish(static_cast<int>(range->hole_frames[last] - go_frame_), hits, bursts_score(bursts));
}

}  // namespace fireline
