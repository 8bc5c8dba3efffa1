/*
 * Leads the player through the first shot with a gun, one step at a time. update watches the first
 * child of MasterParent and hands each change of gun to begin, which builds the step list from the
 * gun's guide document. While guiding, each frame picks the first step not yet done and show moves
 * the caption, glow and ring to it. When the shot count rises above its value at the start, finish
 * stores the gun's name, and begin passes over that gun from then on.
 */
#include "scene/first_use_guide.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "controls/part_actions.h"
#include "controls/tool_button_rule.h"
#include "i18n/TextManager.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/input/key_names.h"
#include "platform/render/sprite_renderer.h"
#include "platform/res/resources.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"
#include "scene/gun_tool_buttons.h"
#include "state/game_state.h"

namespace fireline {

using namespace platform;
using nlohmann::json;

namespace {

// Depth first, the object itself before its children, so the first match in child order wins; null
// when the tree has none.
GameObject* find_part(GameObject& o, const std::string& cls) {
    if (o.get(cls)) return &o;
    for (std::size_t i = 0; i < o.child_count(); ++i)
        if (GameObject* found = find_part(*o.child_at(i), cls)) return found;
    return nullptr;
}

std::string lower(std::string s) {
    // Works byte by byte; the unsigned char parameter keeps tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A key or a controller button as the caption names it: "key T", "button RB".
std::string input_words(World& w, const std::string& input) {
    if (input.empty()) return {};
    // Controller buttons take their default label, while keys go through the world, which can ask
    // the front end what the player's layout prints.
    if (is_pad_button(input)) return TextManager::Fill("button {0}", {TextManager::GetText(default_key_label(input))});
    return TextManager::Fill("key {0}", {TextManager::GetText(w.key_label(input))});
}

// The step's words in the language shown: its "say" with the part's name put in.
std::string say_of(const std::string& say_key, const std::string& name) {
    std::string say = TextManager::GetText(say_key);
    // 6 is the length of "{part}"; only the first place is filled.
    if (auto at = say.find("{part}"); at != std::string::npos) say.replace(at, 6, TextManager::GetText(name));
    return say;
}

std::string text_of(const json& step, const char* key) {
    auto it = step.find(key);
    // A missing key and a value that is not text both come back empty, so callers have one case to
    // test.
    return it != step.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One alternative of a step's "done": every named class-wide field holds its value.
bool holds(const json& fields) {
    // An empty object would otherwise pass the loop untested and count as done.
    if (!fields.is_object() || fields.empty()) return false;
    for (auto& [name, want] : fields.items()) {
        const StaticFieldInfo* found = nullptr;
        for (const StaticFieldInfo* f : registry().static_fields())
            if (f->name == name) found = f;
        // A name that no registered field has fails the whole alternative, so a misspelt one never
        // completes a step.
        if (!found || found->write() != want) return false;
    }
    return true;
}

bool is_done(const first_use_guide::Step& s) {
    // Without a "done" list a step is never done: the guide stays on it until the shot ends the
    // guide.
    if (!s.done.is_array()) return false;
    return std::any_of(s.done.begin(), s.done.end(), holds);
}

void show_object(GameObject* o, bool on) {
    if (o && o->active_self() != on) o->set_active(on);
}

}  // namespace

void first_use_guide::describe(Describe<first_use_guide>& d) {
    d.field("caption", &first_use_guide::caption);
    d.field("box", &first_use_guide::box);
    d.field("glow", &first_use_guide::glow);
    d.field("mark", &first_use_guide::mark);
}
FIRELINE_COMPONENT(first_use_guide)

std::vector<first_use_guide::Step> first_use_guide::steps_for(GameObject& gun, const json& guide) {
    std::vector<Step> out;
    auto list = guide.find("steps");
    if (list == guide.end() || !list->is_array()) {
        gun.world().log().warning("first-use guide: no \"steps\" list for " + gun.name());
        return out;
    }
    auto* tools = gun.get<gun_tool_buttons>();
    for (const json& s : *list) {
        const std::string cls = s.is_object() ? text_of(s, "part") : "";
        const std::string say = s.is_object() ? text_of(s, "say") : "";
        if (cls.empty() || say.empty()) {
            gun.world().log().warning("first-use guide: a step of " + gun.name() +
                                      " needs \"part\" and \"say\": " + s.dump());
            // A malformed step is dropped with a warning and the rest still count, so the step
            // numbers shown have no gaps.
            continue;
        }
        GameObject* part = find_part(gun, cls);
        if (!part) continue;  // this gun has no such part: the step is not its own
        Step step;
        step.part = part;
        step.part_class = cls;
        step.toggle_say = text_of(s, "toggle_say");
        step.verb = text_of(s, "verb").empty() ? "tap" : text_of(s, "verb");
        std::string name = text_of(s, "name");
        if (tools)
            for (std::size_t i = 0; i < tools->parts.size(); ++i)
                if (tools->parts[i].get() == part) {
                    // Tool buttons are numbered from 1: the part at index 0 belongs to
                    // "btn_gun_meny_1". show rings a button only for a number above 0.
                    if (tool_button_works(cls)) step.button = static_cast<int>(i) + 1;
                    // The tool button's label wins over the step's own "name", so the caption
                    // calls the part what the button does.
                    if (i < tools->labels.size() && !tools->labels[i].empty()) name = lower(tools->labels[i]);
                    break;
                }
        step.say_key = say;
        step.name = name;
        step.say = say_of(say, name);
        if (auto it = s.find("done"); it != s.end()) step.done = *it;
        out.push_back(std::move(step));
    }
    return out;
}

// Steps are judged afresh each time: with the first and third of three done it answers 1, and it
// goes back if an earlier step comes undone. When all are done it stays on the last. An empty list
// gives 0, which is no valid index, so begin never starts guiding with one.
std::size_t first_use_guide::current(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (!is_done(steps[i])) return i;
    return steps.empty() ? 0 : steps.size() - 1;
}

void first_use_guide::update() {
    GameObject* mp = world().find("MasterParent");
    GameObject* gun = mp && mp->child_count() > 0 ? mp->child_at(0) : nullptr;
    // Compared every frame, so a swapped gun starts its own guide without anyone telling this
    // component.
    if (gun != gun_.get()) begin(gun);
    if (!guiding_) return;
    // Reached when the guided gun is gone and no other took its place: both sides of the
    // comparison above are then null and begin is not called.
    if (!gun_) {
        show(nullptr, 0);
        guiding_ = false;
        return;
    }
    if (state::_initScript_globalVar::ukupno_metaka > shots_at_start_) {
        finish();
        return;
    }
    // Unscaled time keeps the glow breathing while the game time is slowed or stopped.
    pulse_ += world().time().unscaled_delta;
    const std::size_t i = current(steps_);
    show(&steps_[i], i);
}

void first_use_guide::on_disable() {
    show(nullptr, 0);
    // With the gun forgotten, the first update after enabling calls begin again, which rebuilds
    // the steps if the gun is still unseen.
    gun_ = nullptr;
    guiding_ = false;
}

void first_use_guide::begin(GameObject* gun) {
    // Set before any early return, so a gun without a guide is looked at once and not again every
    // frame.
    gun_ = gun;
    guiding_ = false;
    steps_.clear();
    // The old gun's guide is hidden here, since the returns below may leave nothing to replace it.
    show(nullptr, 0);
    if (!gun) return;
    auto* tools = gun->get<gun_tool_buttons>();
    if (!tools || tools->guide.empty() || seen(gun->name())) return;
    auto doc = world().resources().json_doc(tools->guide);
    if (!doc) return;  // the loader has said what is wrong with it
    steps_ = steps_for(*gun, *doc);
    if (steps_.empty()) return;
    guiding_ = true;
    // The count runs on across guns, so only the rise matters: begun at 12, the guide ends at 13.
    shots_at_start_ = state::_initScript_globalVar::ukupno_metaka;
    pulse_ = 0;
}

// A null step hides box, glow and ring; otherwise this runs every frame and must be cheap to
// repeat.
void first_use_guide::show(const Step* step, std::size_t index) {
    show_object(box.get(), step != nullptr);
    show_object(glow.get(), step && step->part);
    GameObject* button = nullptr;
    // The ring is for a pointer: a keyboard or a controller player has the caption's own input instead.
    const Device device = world().input().last_device();
    const bool pointing = device == Device::mouse || device == Device::touch;
    if (step && step->button > 0 && pointing)
        if (GameObject* panel = world().find("panel_gun_menu"))
            if (GameObject* b = panel->child("btn_gun_meny_" + std::to_string(step->button)); b && b->active_self())
                button = b;
    show_object(mark.get(), button != nullptr);
    if (!step) return;

    const std::string line = line_for(world(), *step, index, steps_.size(), button != nullptr);
    // The text is set only when the words differ, though the line is built every frame.
    if (caption && caption->text != line) caption->set_text(line);

    // The position is copied as it stands, so ring and button need the same anchors and parents
    // that line up.
    if (button && mark)
        if (auto* rt = mark->get<RectTransform>())
            if (auto* brt = button->get<RectTransform>()) rt->anchoredPosition = brt->anchoredPosition;

    // The glow lies over the part's touch area, breathing slowly so the eye finds it without any flashing.
    GameObject* part = step->part.get();
    auto* col = part ? part->get<BoxCollider>() : nullptr;
    if (!glow || !part) return;
    // A part without a collider gets a square of 0.4 around its origin.
    Vec2 lo{-0.2f, -0.2f}, hi{0.2f, 0.2f};
    if (col) col->local_rect(lo, hi);
    const glm::vec4 c = part->world_matrix() * glm::vec4((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0, 1);
    const Vec3 s = part->lossy_scale();
    // abs covers mirrored parts, whose scale is negative. Small parts are raised to 0.6: the 0.4
    // square at scale 1 becomes 0.6 wide.
    const float w = std::max(0.6f, std::abs((hi.x - lo.x) * s.x)), h = std::max(0.6f, std::abs((hi.y - lo.y) * s.y));
    glow->set_position({c.x, c.y, c.z - 0.5f});
    if (auto* sr = glow->get<SpriteRenderer>(); sr && sr->sprite) {
        const Vec2 size = sr->sprite->size();
        // The glow reaches 1.6 times the area: 0.6 wide with a sprite 2 wide gives 0.6 * 1.6 / 2 =
        // 0.48. As this is a local scale, it fits only under parents that are not scaled.
        glow->transform().local_scale = {w * 1.6f / size.x, h * 1.6f / size.y, 1};
        // Alpha swings between 0.26 and 0.58, 0.6 times a second.
        sr->color.a = static_cast<float>(0.42 + 0.16 * std::sin(pulse_ * 2 * 3.14159265 * 0.6));
    }
}

std::string first_use_guide::line_for(World& w, const Step& step, std::size_t index, std::size_t count,
                                      bool tool_button_shown) {
    // Whole phrases go to the language file, with places for what is filled in, so a language orders them as it
    // needs.
    using T = TextManager;
    const Device device = w.input().last_device();
    const PartAction* action = action_for_part(step.part_class);
    // The verb "hold" is what marks the firing step; the toggle wording applies to no other.
    const bool fire = step.verb == "hold";
    const bool toggle = fire && tool_button_state(w).fire_toggle;
    std::string input;
    // A part without an action leaves the input empty, and then even a keyboard or controller
    // player is told the pointer gesture.
    if (action) {
        const Binding& b = binding(w, action->id);
        input = input_words(w, device == Device::pad ? b.pad : b.key);
    }
    const bool keys = device == Device::keyboard || device == Device::pad;
    // Looked up again from the keys on each call, so a change of language shows at once.
    std::string say = say_of(step.say_key, step.name);
    if (toggle && keys) say = say_of(step.toggle_say.empty() ? "Fire" : step.toggle_say, step.name);
    std::string how;
    if (keys && !input.empty()) {
        // A keyboard or a controller: only its own input, which always does the whole step.
        how = toggle ? T::Fill("tap {0} to start, tap again to stop", {input})
              : fire ? T::Fill("hold {0}", {input})
                     : input;
    } else {
        // A mouse or a finger: the gesture, and what else does the step here.
        const bool mouse = device == Device::mouse || device == Device::keyboard;
        // A keyboard player who gets here has no key for the step and is addressed as a mouse
        // user. The whole phrase, such as "click it" or "hold it", is the key looked up.
        how = T::GetText((mouse && step.verb == "tap" ? std::string("click") : step.verb) + " it");
        if (tool_button_shown) how = T::Fill("{0} or the ringed tool button", {how});
        if (mouse && !input.empty())
            how = toggle ? T::Fill("{0}, or tap {1} to start and stop", {how, input})
                  : fire ? T::Fill("{0}, or hold {1}", {how, input})
                         : T::Fill("{0}, or {1}", {how, input});
    }
    return T::Fill("Step {0} of {1}: {2} \u2014 {3}", {std::to_string(index + 1), std::to_string(count), say, how});
}

void first_use_guide::finish() {
    // gun_ stays set afterwards, so update sees no change of gun and does not begin again.
    if (gun_) remember(gun_->name());
    guiding_ = false;
    show(nullptr, 0);
}

bool first_use_guide::seen(const std::string& gun) {
    // The shared memory is held weakly and may be absent; then this component's own list answers,
    // which lasts only as long as the component.
    if (auto m = world().service<GuideMemorySlot>().memory.lock()) return m->seen(gun);
    return std::find(seen_here_.begin(), seen_here_.end(), gun) != seen_here_.end();
}

void first_use_guide::remember(const std::string& gun) {
    // Makes the same choice as seen, so a name is written where the next question looks for it.
    if (auto m = world().service<GuideMemorySlot>().memory.lock()) return m->remember(gun);
    seen_here_.push_back(gun);
}

}  // namespace fireline
