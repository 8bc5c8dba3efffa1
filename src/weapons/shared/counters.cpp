// The four family counters and the label they share.

#include <charconv>

#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "weapons/shared/bulletSS.h"
#include "weapons/shared/bullets_m60.h"
#include "weapons/shared/bullets_vul.h"
#include "weapons/shared/mg_bulletsNo.h"

namespace fireline {

using namespace platform;

std::string counter_text::text(int left, int capacity) { return std::to_string(left) + "/" + std::to_string(capacity); }

bool counter_text::show(World& w, int left, int capacity) {
    GameObject* o = w.find("txt_bullets_num");
    Text* t = o ? o->get<Text>() : nullptr;
    if (!t) return false;
    // Written every frame and nearly always the same: compared in a buffer first, no string made for it.
    constexpr int kDigits = 11;  // "-2147483648"
    // Two numbers of up to 11 characters and the slash make 23; no terminator is needed, because
    // the view below carries its own length.
    char buf[2 * kDigits + 1];
    char* end = std::to_chars(buf, buf + kDigits, left).ptr;
    *end++ = '/';
    end = std::to_chars(end, end + kDigits, capacity).ptr;
    const std::string_view now(buf, static_cast<std::size_t>(end - buf));
    if (t->text != now) t->set_text(std::string(now));
    return true;
}

void counter_text::check_label(World& w) {
    if (!w.find("txt_bullets_num")) w.log().error("Couldn't find an object with tag 'txt_bullets_num' . ");
}

void mg_bulletsNo::describe(Describe<mg_bulletsNo>& d) {
    d.field("brojMetkova", &mg_bulletsNo::brojMetkova);
    describe_counter(d, 0);
}
FIRELINE_COMPONENT(mg_bulletsNo)

void mg_bulletsNo::update() {
    // Copied before the base update, which prints max_bullets; the other way round a changed
    // capacity would reach the label one frame late. The base call also clears the handle's
    // chamber at zero rounds.
    max_bullets = brojMetkova;
    ammo_counter::update();
}

// The 30 is registered for both Bullets and max_bullets, but the inherited start() then sets
// Bullets to 0, so the label reads 0/30 until set_bulets or inc_bulets raises the count.
void bulletSS::describe(Describe<bulletSS>& d) { describe_counter(d, 30); }
FIRELINE_COMPONENT(bulletSS)

void bullets_m60::describe(Describe<bullets_m60>& d) { describe_counter(d, 100); }
FIRELINE_COMPONENT(bullets_m60)

void bullets_vul::describe(Describe<bullets_vul>& d) { describe_counter(d, 50); }
FIRELINE_COMPONENT(bullets_vul)

}  // namespace fireline
