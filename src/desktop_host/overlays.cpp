/*
 * Drives the screens shown over the game: each counts real time or waits for a press, then
 * destroys its own object. The card and the dialog report one answer through close_with, behind a
 * flag that stops a second one. The leaderboard keeps the boards given to show; select settles tab
 * and gun, draw fills the rows, and draw_online adds the server's board, again when the client's
 * generation moves. The notice and the flash need show or pulse before their first update, since
 * their remaining time starts at zero and that update would remove them.
 */
#include "desktop_host/overlays.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "desktop_host/board_client.h"
#include "i18n/TextManager.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

namespace {

// Real time: the card, the notice and the flash keep their length whatever the game's time scale.
double real_delta(const Component& c) { return c.object().world().time().unscaled_delta; }

// A length from content, or the screen's own when it is no usable number.
double length_or(float seconds, double fallback) { return std::isfinite(seconds) && seconds > 0 ? seconds : fallback; }

// A screen that answers once: it goes, then its caller hears the answer.
void close_with(Component& screen, std::function<void(bool)>& done, bool answer) {
    // done is a field of the screen about to be destroyed, so the callback is moved to a local
    // first. A moved-from std::function has no specified content, hence the explicit null.
    auto report = std::move(done);
    done = nullptr;
    screen.world().destroy(&screen.object());
    if (report) report(answer);
}

// A missing parent, child or Text is passed over silently, so a template may leave a part out.
void set_text(GameObject* parent, const char* path, const std::string& text) {
    if (GameObject* o = parent ? parent->child(path) : nullptr)
        if (auto* t = o->get<Text>()) t->set_text(text);
}

// A drill's name in the player's language; written out so the language files' tools find each one.
std::string drill_name(std::size_t drill) {
    switch (drill) {
    case 0: return TextManager::GetText("Ready");
    case 1: return TextManager::GetText("Reload");
    case 2: return TextManager::GetText("Bursts");
    case 3: return TextManager::GetText("Stoppage");
    }
    // A drill beyond the cases above shows its plain kDrills name, untranslated; an index past the
    // end of kDrills throws.
    return std::string(kDrills.at(drill));
}

}  // namespace

// ---------------------------------------------------------------- video card

void DesktopVideoCard::describe(Describe<DesktopVideoCard>& d) {
    d.field("seconds", &DesktopVideoCard::seconds);
    d.field("bar", &DesktopVideoCard::bar);
    d.field("countdown", &DesktopVideoCard::countdown);
    d.field("reel", &DesktopVideoCard::reel);
    d.field("shots", &DesktopVideoCard::shots);
    d.method("Close", &DesktopVideoCard::Close);
}
FIRELINE_COMPONENT(DesktopVideoCard)

void DesktopVideoCard::update() {
    // An answered card must not add time or answer again if it is updated once more.
    if (finished_) return;
    elapsed_ += real_delta(*this);
    const double length = length_or(seconds, 5.0);
    // Held at 1 so a long last frame cannot overfill the bar or run past the last shot.
    const double t = std::min(1.0, elapsed_ / length);
    if (bar) bar->set_fill_amount(static_cast<float>(t));
    if (countdown) {
        // Rounded up, so 2.1 s left reads 3. The tiny subtraction absorbs floating-point noise:
        // 3.0000000001 would otherwise show as 4.
        const int left = static_cast<int>(std::ceil(length - elapsed_ - 1e-9));
        countdown->set_text(left > 0 ? TextManager::Fill("Reward in {0} s", {std::to_string(left)})
                                     : TextManager::GetText("Reward earned"));
    }
    // Each shot drifts slowly across the screen, as a filmed pan would, then the next one cuts in.
    if (reel) {
        // The card's length is split evenly among the shots. With 3 shots at t = 0.5, span is 1.5,
        // so shot 1 is halfway (u = 0.5) and x is 0. At t = 1 span equals n, and the min keeps the
        // last shot with u = 1. With no shots n is 1 and the reel drifts with the picture it has.
        const std::size_t n = std::max<std::size_t>(1, shots.size());
        const double span = t * static_cast<double>(n);
        const std::size_t shot = std::min(n - 1, static_cast<std::size_t>(span));
        const double u = span - static_cast<double>(shot);
        if (!shots.empty())
            if (auto* img = reel->get<Image>(); img && img->sprite != shots[shot]) img->set_sprite(shots[shot]);
        if (auto* rt = reel->get<RectTransform>())
            rt->set_anchored_position({static_cast<float>(60 - 120 * u), static_cast<float>(8 * std::sin(u * 6.283))});
    }
    if (elapsed_ >= length) finish(true);
}

void DesktopVideoCard::Close() {
    if (!finished_) finish(false);
}

void DesktopVideoCard::finish(bool watched) {
    // Set before the callback runs, so a caller that comes back into Close finds the card already
    // finished.
    finished_ = true;
    close_with(*this, done, watched);
}

// ---------------------------------------------------------------- leaderboard

void DesktopLeaderboard::describe(Describe<DesktopLeaderboard>& d) {
    d.field("board", &DesktopLeaderboard::board);
    d.field("online", &DesktopLeaderboard::online);
    d.method("Tab", &DesktopLeaderboard::Tab);
    d.method("NextGun", &DesktopLeaderboard::NextGun);
    d.method("PrevGun", &DesktopLeaderboard::PrevGun);
    d.method("Close", &DesktopLeaderboard::Close);
}
FIRELINE_COMPONENT(DesktopLeaderboard)

void DesktopLeaderboard::show(Boards boards, const std::string& me, bool signed_in, int tab, const std::string& gun) {
    // These fields must be in place before select, which draws at once and reads them. A tab out
    // of range is clamped here, while Tab ignores one.
    boards_ = std::move(boards);
    me_ = me;
    signed_in_ = signed_in;
    wanted_gun_ = gun;
    online_fresh_ = true;
    select(std::clamp(tab, 0, static_cast<int>(kDrills.size())), gun);
}

// The gun stays where the new drill has a board for it.
void DesktopLeaderboard::Tab(int i) {
    if (i < 0 || i > static_cast<int>(kDrills.size())) return;
    // Remembered before the switch. On the rounds tab or an empty drill gun() is "", so the
    // earlier choice survives a visit there. Where the new drill lacks the gun, its first one
    // shows, and the next switch remembers that one instead.
    if (!gun().empty()) wanted_gun_ = gun();
    select(i, wanted_gun_);
}

void DesktopLeaderboard::select(int tab, const std::string& gun) {
    tab_ = tab;
    // Index 0 is the fallback when no board matches the gun asked for.
    gun_ = 0;
    if (tab_ > 0) {
        const auto& guns = boards_.drills[static_cast<std::size_t>(tab_ - 1)];
        for (std::size_t i = 0; i < guns.size(); ++i)
            if (guns[i].gun == gun) gun_ = i;
    }
    draw();
}

std::string DesktopLeaderboard::gun() const {
    if (tab_ == 0) return "";
    const auto& guns = boards_.drills[static_cast<std::size_t>(tab_ - 1)];
    // The bounds check covers a drill without runs, where gun_ is 0 but the list is empty.
    return gun_ < guns.size() ? guns[gun_].gun : "";
}

void DesktopLeaderboard::turn(int by) {
    if (tab_ == 0) return;
    const auto n = boards_.drills[static_cast<std::size_t>(tab_ - 1)].size();
    if (n < 2) return;
    // Wraps at both ends. The index is unsigned, so stepping back adds n - 1: with 3 guns, from 0
    // it gives (0 + 2) % 3 = 2.
    gun_ = by > 0 ? (gun_ + 1) % n : (gun_ + n - 1) % n;
    draw();
}

void DesktopLeaderboard::draw() {
    GameObject* b = board.get();
    if (!b) return;
    const Color amber{1.0f, 0.78f, 0.35f, 1};
    // The bound is inclusive because the rounds tab comes before the drills: tab0 is rounds, tab1
    // the first drill.
    for (int i = 0; i <= static_cast<int>(kDrills.size()); ++i)
        if (GameObject* t = b->child("tabs/tab" + std::to_string(i))) {
            const bool on = i == tab_;
            if (auto* img = t->get<Image>()) img->color = on ? Color{1, 1, 1, 1} : Color{0.55f, 0.55f, 0.55f, 1};
            if (GameObject* l = t->child("label"))
                if (auto* txt = l->get<Text>()) txt->color = on ? amber : Color{1, 1, 1, 1};
        }
    const std::vector<GunBoard>* guns = tab_ > 0 ? &boards_.drills[static_cast<std::size_t>(tab_ - 1)] : nullptr;
    const GunBoard* shown = guns && gun_ < guns->size() ? &(*guns)[gun_] : nullptr;
    // A lasting empty list for the reference below to bind to when the drill has no gun to show.
    static const std::vector<BoardRow> none;
    const std::vector<BoardRow>& rows = tab_ == 0 ? boards_.rounds : shown ? shown->rows : none;

    if (GameObject* sub = b->child("subtitle")) sub->set_active(tab_ == 0);
    if (GameObject* g = b->child("gun")) {
        g->set_active(shown != nullptr);
        if (shown) {
            set_text(g, "name", shown->shown);
            for (const char* arrow : {"prev", "next"})
                if (GameObject* a = g->child(arrow)) a->set_active(guns->size() > 1);
        }
    }
    // The template sets how many rows there are: the loop ends at the first missing rowN, so the
    // numbering must have no gaps. Scores beyond the last row are not shown, and spare rows are
    // hidden. Rows appear in the order given; nothing is sorted here.
    for (std::size_t i = 0;; ++i) {
        GameObject* row = b->child("row" + std::to_string(i + 1));
        if (!row) break;
        row->set_active(i < rows.size());
        if (i >= rows.size()) continue;
        set_text(row, "name", rows[i].name);
        set_text(row, "detail", rows[i].detail);
        set_text(row, "score", std::to_string(rows[i].score));
        const Color tint = rows[i].name == me_ ? amber : Color{1, 1, 1, 1};
        for (const char* part : {"rank", "name", "detail", "score"})
            if (GameObject* o = row->child(part))
                if (auto* t = o->get<Text>()) t->color = tint;
    }
    if (GameObject* empty = b->child("empty")) {
        empty->set_active(rows.empty());
        std::string say;
        if (tab_ > 0)
            say = TextManager::Fill("No {0} runs yet. Start one from the drill card in the gun view.",
                                    {drill_name(static_cast<std::size_t>(tab_ - 1))});
        // Only a player who is signed out is asked to sign in.
        else if (!signed_in_) say = TextManager::GetText("No scores yet. Sign in and fire a few rounds.");
        else say = TextManager::GetText("No scores yet. Fire a few rounds and come back.");
        set_text(b, "empty", say);
    }
    // Last, because the online panel depends on the tab and gun settled above.
    draw_online();
}

void DesktopLeaderboard::update() {
    if (BoardClient* c = board_client(world()); c && c->generation() != online_seen_) draw_online();
}

// Beside a drill's board, with a server named: the world's top ten and the player's rank, or why there are none.
void DesktopLeaderboard::draw_online() {
    GameObject* panel = online.get();
    BoardClient* client = board_client(world());
    const std::string gun = this->gun();
    const bool show = panel && client && !client->base().empty() && tab_ > 0 && !gun.empty();
    if (panel) panel->set_active(show);
    // The local board makes room for it.
    if (GameObject* b = board.get())
        if (auto* rt = b->get<RectTransform>()) rt->set_anchored_position({show ? -330.0f : 0.0f, 0});
    if (!show) return;
    // Cleared only once the panel really shows, so opening on the rounds tab does not use up the
    // fresh request. Later redraws pass false; otherwise each answer that arrived could set off
    // another request.
    const bool again = std::exchange(online_fresh_, false);
    const WorldBoard* wb =
        client->board(board_id(gun, std::string(kDrills[static_cast<std::size_t>(tab_ - 1)])), me_, again);
    // Read after board(), so a change of generation made by that call is not taken for news by
    // update.
    online_seen_ = client->generation();
    static const std::vector<WorldRow> none;
    const bool shown = wb && wb->state == WorldBoard::State::shown;
    const std::vector<WorldRow>& rows = shown ? wb->top : none;
    const auto mine = shown ? wb->mine() : std::nullopt;
    // The null test must come first, since the next ones read wb->state. mine and rows are filled
    // only in the shown state.
    std::string say;
    if (!wb) say = TextManager::GetText("Posting is off. Turn it on under ONLINE in the settings.");
    else if (wb->state == WorldBoard::State::loading) say = TextManager::GetText("Asking the board server...");
    else if (wb->state == WorldBoard::State::failed)
        say = TextManager::GetText("Offline: the board server could not be reached");
    else if (mine) say = TextManager::Fill("Your world rank: {0}", {std::to_string(mine->rank)});
    else if (rows.empty()) say = TextManager::GetText("Nobody is on this board yet");
    else say = TextManager::GetText("You are not on this board yet");
    set_text(panel, "status", say);
    const Color amber{1.0f, 0.78f, 0.35f, 1};
    // A null entry hides its row, which also clears what an earlier board left there.
    auto fill = [&](GameObject* row, const WorldRow* r) {
        if (!row) return;
        row->set_active(r != nullptr);
        if (!r) return;
        set_text(row, "rank", std::to_string(r->rank) + ".");
        set_text(row, "name", r->name);
        set_text(row, "score", std::to_string(r->score));
        const Color tint = r->name == me_ ? amber : Color{1, 1, 1, 1};
        for (const char* part : {"rank", "name", "score"})
            if (GameObject* o = row->child(part))
                if (auto* t = o->get<Text>()) t->color = tint;
    };
    // Keeps the player from appearing twice: at rank 4 the name turns amber in row4 and the extra
    // row hides; at rank 37 the extra row shows it.
    bool listed = false;
    for (std::size_t i = 0; i < 10; ++i) {
        const WorldRow* r = i < rows.size() ? &rows[i] : nullptr;
        listed = listed || (r && r->name == me_);
        fill(panel->child("row" + std::to_string(i + 1)), r);
    }
    // Below the ten, the player's own row when it is further down.
    fill(panel->child("mine"), mine && !listed ? &*mine : nullptr);
}

void DesktopLeaderboard::Close() { world().destroy(&object()); }

// ---------------------------------------------------------------- dialog

void DesktopDialog::describe(Describe<DesktopDialog>& d) {
    d.method("Allow", &DesktopDialog::Allow);
    d.method("Deny", &DesktopDialog::Deny);
}
FIRELINE_COMPONENT(DesktopDialog)

void DesktopDialog::answer(bool yes) {
    if (answered_) return;
    // Set before the callback, so an answer given from inside it is ignored.
    answered_ = true;
    close_with(*this, done, yes);
}

// ---------------------------------------------------------------- notice

void DesktopNotice::describe(Describe<DesktopNotice>& d) {
    d.field("seconds", &DesktopNotice::seconds);
    d.field("label", &DesktopNotice::label);
    d.field("box", &DesktopNotice::box);
}
FIRELINE_COMPONENT(DesktopNotice)

void DesktopNotice::show(const std::string& text) {
    if (label) label->set_text(text);
    // Calling show again on a living notice restarts its full time.
    left_ = length_or(seconds, 2.5);
}

void DesktopNotice::update() {
    left_ -= real_delta(*this);
    if (left_ <= 0) {
        world().destroy(&object());
        return;
    }
    // Fully there, then fading over its last half second.
    const float a = static_cast<float>(std::clamp(left_ / 0.5, 0.0, 1.0));
    // With 2.5 s the notice is solid for 2 s, then fades: 0.25 s left gives alpha 0.5. The alpha
    // is set outright, not scaled from the template's.
    if (label) label->color.a = a;
    if (box) box->color.a = a;
}

// ---------------------------------------------------------------- flash

void DesktopFlash::describe(Describe<DesktopFlash>& d) {
    d.field("seconds", &DesktopFlash::seconds);
    d.field("picture", &DesktopFlash::picture);
}
FIRELINE_COMPONENT(DesktopFlash)

void DesktopFlash::pulse() {
    // Read once, while the picture still has its full alpha. Reading it again on a pulse in
    // mid-fade would make the dimmed value the new peak.
    if (picture && alpha_ < 0) alpha_ = picture->color.a;
    left_ = length_or(seconds, 0.18);
    if (picture) picture->color.a = alpha_;
}

void DesktopFlash::update() {
    left_ -= real_delta(*this);
    if (left_ <= 0) {
        world().destroy(&object());
        return;
    }
    // A straight fade from the picture's own alpha: with a peak of 0.8 and 0.09 of 0.18 s left, it
    // is 0.4. A negative alpha_ means no peak has been read yet.
    if (picture && alpha_ >= 0) picture->color.a = alpha_ * static_cast<float>(left_ / length_or(seconds, 0.18));
}

}  // namespace fireline
