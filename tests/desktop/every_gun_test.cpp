// Every gun with one device: each of the 16 guns played from its first opening to a burst, an empty gun, a
// reload and a second burst, once with the keyboard alone and once with a controller alone. Every input is the
// one the first-use caption names, sent as SDL events: keys by scancode, the controller through SDL's virtual
// joystick. The reload uses the inputs the caption named for the same parts.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "desktop_game.h"
#include "platform/ui/graphic.h"

namespace {

using namespace fireline_test;

enum class By { keys, pad };

struct Gun {
    const char* name;
    int position;                     // in the line-up (the identity order), or -1 for a bonus gun
    int bonus;                        // the more-weapons page's gun, or -1
    std::vector<const char*> reload;  // the parts worked, in order, to reload an empty gun
};

// After the last round: a magazine gun's empty magazine comes out and a full one goes in, then the handle; a
// belt-fed gun drops its belt, so the cover opens for a new one, shuts over it, and the handle cocks.
const std::vector<const char*> kMagazine = {"magazine", "magazine", "handle"};
const std::vector<const char*> kBelt = {"cover", "magazine", "cover", "handle"};

const Gun kGuns[] = {
    {"Colt M1895", 0, -1, kBelt},
    {"MG6", 1, -1, kMagazine},
    {"MG8", 2, -1, kBelt},
    {"MG10", 3, -1, kMagazine},
    {"type 99", 4, -1, kMagazine},
    {"MG1", 5, -1, kBelt},
    {"MG7", 6, -1, kMagazine},
    {"MG4", 7, -1, kBelt},
    {"PKM", 8, -1, kBelt},
    {"MG2", 9, -1, kBelt},
    {"Chauchat", 10, -1, kMagazine},
    {"MG3", 11, -1, kBelt},
    {"Huot", 12, -1, kMagazine},
    {"R-30", -1, 0, kMagazine},
    {"M60", -1, 1, {"magazine", "magazine", "handle"}},
    {"RG7", -1, 2, {"magazine", "magazine"}},
};

// One input as the caption names it.
struct Named {
    bool pad = false;
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_INVALID;  // LT and RT are axes
    std::string shown;
};

// The part a caption's step is about, by the words it uses.
std::string part_of(const std::string& caption) {
    const std::string say = caption.substr(0, caption.find("\u2014"));
    const std::pair<const char*, const char*> words[] = {
        {"cover", "cover"},   {"magazine", "magazine"}, {"belt", "magazine"}, {" box", "magazine"},
        {"handle", "handle"}, {"selector", "selector"}, {"motor", "motor"},   {"stock", "stock"},
        {"fire", "fire"},     {"Fire", "fire"}};
    for (auto [word, part] : words)
        if (say.find(word) != std::string::npos) return part;
    return {};
}

struct EveryGun : DesktopGame {
    EveryGun() {
        frame_length = 1.0 / 60;  // game time by frames, so a long burst does not wait on the clock
        width = 427, height = 240;
    }

    std::string caption() {
        GameObject* box = w().find_path("InitMenuMain/guide/box");
        if (!box || !box->active_in_hierarchy()) return {};
        GameObject* t = box->child("text");
        auto* text = t ? t->get<Text>() : nullptr;
        return text ? text->text : std::string();
    }
    std::string counter() {
        GameObject* o = w().find_path("InitMenuMain/gui_bullets/txt_bullets_num");
        auto* t = o ? o->get<Text>() : nullptr;
        return t ? t->text : std::string();
    }
    int rounds() { return std::atoi(counter().c_str()); }
    int capacity() {
        const std::string c = counter();
        const auto slash = c.find('/');
        return slash == std::string::npos ? 0 : std::atoi(c.c_str() + slash + 1);
    }

    // What the caption names for this device: "key R", "hold key Space", "button Y", "tap button RT to start".
    std::optional<Named> named_in(const std::string& caption, By by) {
        const std::string word = by == By::pad ? "button " : "key ";
        const auto dash = caption.find("\u2014");
        const auto at = caption.find(word, dash == std::string::npos ? 0 : dash);
        if (at == std::string::npos) return std::nullopt;
        std::string shown = caption.substr(at + word.size());
        if (auto end = shown.find(" to start"); end != std::string::npos) shown.resize(end);
        if (auto end = shown.find(','); end != std::string::npos) shown.resize(end);
        Named n;
        n.shown = shown;
        if (by == By::keys) {
            n.key = SDL_GetScancodeFromName(shown.c_str());
            if (n.key == SDL_SCANCODE_UNKNOWN) return std::nullopt;
            return n;
        }
        n.pad = true;
        const std::pair<const char*, SDL_GameControllerButton> buttons[] = {
            {"A", SDL_CONTROLLER_BUTTON_A},
            {"B", SDL_CONTROLLER_BUTTON_B},
            {"X", SDL_CONTROLLER_BUTTON_X},
            {"Y", SDL_CONTROLLER_BUTTON_Y},
            {"LB", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
            {"RB", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
            {"Start", SDL_CONTROLLER_BUTTON_START},
            {"Back", SDL_CONTROLLER_BUTTON_BACK},
            {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP},
            {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
            {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
            {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
        for (auto [name, b] : buttons)
            if (shown == name) n.button = b;
        if (shown == "LT") n.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        if (shown == "RT") n.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        if (n.button == SDL_CONTROLLER_BUTTON_INVALID && n.axis == SDL_CONTROLLER_AXIS_INVALID) return std::nullopt;
        return n;
    }
    void hold(const Named& n, bool down) {
        if (!n.pad) key(n.key, down);
        else if (n.axis != SDL_CONTROLLER_AXIS_INVALID) axis(n.axis, down);
        else button(n.button, down);
    }
    void press(const Named& n) {
        hold(n, true);
        frames(3);
        hold(n, false);
        seconds(0.8);  // a magazine's or a belt's clip plays out
    }

    void open(const Gun& g) {
        GameObject* menu = w().find_path("InitMenu/Panel_main-menu2");
        ASSERT_NE(menu, nullptr);
        if (g.position >= 0) menu->send("choose", Arg(g.position));
        else menu->send("btn_Bonus", Arg(g.bonus));
        for (int i = 0; i < 200 && !stopped && caption().empty(); ++i) frames(1);
    }
    void to_line_up(By by) {
        if (by == By::pad) {
            tap(SDL_CONTROLLER_BUTTON_B);
        } else {
            key_tap(SDL_SCANCODE_ESCAPE);
        }
        frames(5);
    }

    void play_every_gun(By by) {
        if (by == By::pad) plug();
        for (int i = 0; i < 300 && !stopped && !w().find("Panel_main-menu2"); ++i) frames(1);
        // Past the loading screen and the start-up second: the line-up is up.
        if (GameObject* c = w().find("ContinueBtn")) c->send("OnPointerClick");
        for (int i = 0; i < 300 && !stopped && !w().find_path("InitMenu/Panel_main-menu1"); ++i) frames(1);
        seconds(1.2);
        for (const Gun& g : kGuns) {
            SCOPED_TRACE(g.name);
            open(g);
            // A press of something that works nothing here: the device is the one in the player's hands.
            if (by == By::pad) tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            else key_tap(SDL_SCANCODE_LSHIFT);
            const int full = capacity();
            ASSERT_GT(full, 0) << counter();
            std::map<std::string, Named> named;
            std::optional<Named> fire;
            std::vector<std::string> said;
            for (int step = 0; step < 12 && !stopped; ++step) {
                const std::string c = caption();
                if (c.empty()) break;
                said.push_back(c);
                const auto n = named_in(c, by);
                ASSERT_TRUE(n) << "the caption names no input of this device: " << c;
                const std::string part = part_of(c);
                ASSERT_FALSE(part.empty()) << c;
                named[part] = *n;
                if (part == "fire") {
                    fire = *n;
                    hold(*n, true);
                    seconds(0.5);
                    hold(*n, false);
                    frames(3);
                    break;
                }
                press(*n);
                ASSERT_LE(std::count(said.begin(), said.end(), c), 2) << "the step named does not do it: " << c;
            }
            ASSERT_TRUE(fire) << "the guide never got to the trigger";
            EXPECT_TRUE(caption().empty()) << "the first shot ends the guide";
            const int after_burst = rounds();
            EXPECT_LT(after_burst, full) << "a burst: " << counter();
            EXPECT_GT(after_burst, 0);

            hold(*fire, true);
            for (int i = 0; i < 3000 && !stopped && rounds() > 0; ++i) frames(1);
            hold(*fire, false);
            EXPECT_EQ(rounds(), 0) << "empty: " << counter();
            seconds(1);

            for (const char* part : g.reload) {
                auto it = named.find(part);
                ASSERT_NE(it, named.end()) << "the caption never named the " << part;
                press(it->second);
            }
            EXPECT_EQ(rounds(), full) << "reloaded: " << counter();
            hold(*fire, true);
            seconds(0.5);
            hold(*fire, false);
            frames(3);
            EXPECT_LT(rounds(), full) << "a second burst: " << counter();
            EXPECT_GT(rounds(), 0);
            to_line_up(by);
        }
    }
};

TEST_F(EveryGun, FromTheFirstOpeningToASecondBurstWithTheKeyboardAlone) { play_every_gun(By::keys); }
TEST_F(EveryGun, FromTheFirstOpeningToASecondBurstWithAControllerAlone) { play_every_gun(By::pad); }

}  // namespace
