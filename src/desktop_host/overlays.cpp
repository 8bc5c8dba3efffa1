#include "desktop_host/overlays.h"

#include <algorithm>
#include <cmath>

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
    auto report = std::move(done);
    done = nullptr;
    screen.world().destroy(&screen.object());
    if (report) report(answer);
}

void set_text(GameObject* parent, const char* path, const std::string& text) {
    if (GameObject* o = parent ? parent->child(path) : nullptr)
        if (auto* t = o->get<Text>()) t->set_text(text);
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
    if (finished_) return;
    elapsed_ += real_delta(*this);
    const double length = length_or(seconds, 5.0);
    const double t = std::min(1.0, elapsed_ / length);
    if (bar) bar->set_fill_amount(static_cast<float>(t));
    if (countdown) {
        const int left = static_cast<int>(std::ceil(length - elapsed_ - 1e-9));
        countdown->set_text(left > 0 ? TextManager::Fill("Reward in {0} s", {std::to_string(left)})
                                     : TextManager::GetText("Reward earned"));
    }
    // Each shot drifts slowly across the screen, as a filmed pan would, then the next one cuts in.
    if (reel) {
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
    finished_ = true;
    close_with(*this, done, watched);
}

// ---------------------------------------------------------------- leaderboard

void DesktopLeaderboard::describe(Describe<DesktopLeaderboard>& d) {
    d.field("board", &DesktopLeaderboard::board);
    d.method("Close", &DesktopLeaderboard::Close);
}
FIRELINE_COMPONENT(DesktopLeaderboard)

void DesktopLeaderboard::show(const std::vector<BoardRow>& rows, const std::string& me) {
    GameObject* b = board.get();
    if (!b) return;
    for (std::size_t i = 0;; ++i) {
        GameObject* row = b->child("row" + std::to_string(i + 1));
        if (!row) break;
        row->set_active(i < rows.size());
        if (i >= rows.size()) continue;
        set_text(row, "name", rows[i].name);
        set_text(row, "score", std::to_string(rows[i].score));
        const Color tint = rows[i].name == me ? Color{1.0f, 0.78f, 0.35f, 1} : Color{1, 1, 1, 1};
        for (const char* part : {"rank", "name", "score"})
            if (GameObject* o = row->child(part))
                if (auto* t = o->get<Text>()) t->color = tint;
    }
    if (GameObject* empty = b->child("empty")) {
        empty->set_active(rows.empty());
        // Only a player who is signed out is asked to sign in.
        set_text(b, "empty",
                 me.empty() ? TextManager::GetText("No scores yet. Sign in and fire a few rounds.")
                            : TextManager::GetText("No scores yet. Fire a few rounds and come back."));
    }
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
    if (picture && alpha_ >= 0) picture->color.a = alpha_ * static_cast<float>(left_ / length_or(seconds, 0.18));
}

}  // namespace fireline
