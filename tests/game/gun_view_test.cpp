// The gun view on the real main scene: weapon creation, screen fitting, the tool-button column, settings,
// the way back, fading and zoom.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

#include "controls/part_actions.h"
#include "controls/tool_button_rule.h"
#include "guns/weapon_catalogue.h"
#include "menu/Panel_Main_Menu2.h"
#include "platform/audio/audio_source.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/session.h"
#include "platform/store/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "scene/btn_Zoom.h"
#include "scene/first_use_guide.h"
#include "scene/main_init.h"
#include "scene/tool_buttons.h"
#include "settings/save_load_GlobalSettings.h"
#include "weapons/mg/PanelUp.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;

// Runs a whole session on the main scene and drives it with messages, input and fixed steps
// instead of a real clock. The usual order is boot, open, checks, back.
class GunView : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's saved settings.
    fs::path dir = fs::temp_directory_path() / ("fireline-gunview-" + std::to_string(::getpid()));
    std::unique_ptr<Session> session;

    // May be called again within a test to get another screen size. Assigning the new session
    // builds it before the old one is destroyed, so the tests that boot in a loop drop the session
    // themselves at the end of each pass.
    void boot(int w = 1920, int h = 1080) {
        fs::remove_all(dir);
        SessionConfig c{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, w, h, "main"};
        session = std::make_unique<Session>(c);
        ASSERT_TRUE(session->boot([](World& wd) { return std::make_unique<RecordingHost>(&wd.time().frame); }));
        // A known order: position p shows catalogue row p.
        std::vector<int> identity(13);
        // With this order a position and its catalogue row are the same number, so open(5) brings
        // up row 5.
        for (int i = 0; i < 13; ++i) identity[static_cast<std::size_t>(i)] = i;
        store().set_string("PrviPut", "no");
        store().set_ints("vr_Oruzja", identity);
        // Past the start-up second in which the settings panel loads and closes again.
        frames(70);
    }
    // The session goes first because it was given this folder to work in. Running this twice does
    // no harm: both steps accept that there is nothing left to remove.
    void TearDown() override {
        session.reset();
        fs::remove_all(dir);
    }
    World& world() { return session->world(); }
    SettingsStore& store() { return world().store(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world().step(kFrame);
    }
    // Finds inactive objects too; the tests rely on that when they ask a hidden panel for its
    // state or switch it on.
    GameObject* at(const std::string& path) { return world().find_path(path); }
    // Takes a carousel position, not a catalogue row. The choice is not finished within the
    // message itself, so three frames are run before a test looks at the gun.
    void open(int position) {
        at("InitMenu/Panel_main-menu2")->send("choose", position);
        frames(3);
    }
    // The frames give the old gun time to leave MasterParent before the next one is opened.
    void back() {
        at("InitMain/_init")->send("btn_menu_back");
        frames(2);
    }
    // The parent of the chosen gun, which is its single child while the gun view is up and gone
    // after the way back.
    GameObject* master() { return at("InitMain/MasterParent"); }
};

TEST_F(GunView, SwitchingWeaponsTwiceLeavesOneWeaponAndNoActiveClone) {
    boot();
    open(2);
    back();
    open(5);
    ASSERT_EQ(master()->child_count(), 1u);
    EXPECT_EQ(master()->child_at(0)->name(), "mg1");
    int clones = 0;
    // The bool is added as 0 or 1. Inactive objects may keep "(Clone)" in their names; an active
    // one would be a leftover or a gun that was not renamed.
    world().each_object(
        [&](GameObject& o) { clones += o.active_in_hierarchy() && o.name().find("(Clone)") != std::string::npos; });
    EXPECT_EQ(clones, 0);
    EXPECT_EQ(at("InitMenuMain/panel_gun_menu/txt_gun_name")->get<Text>()->text, "MG1");
}

// A browser still streaming the guns' own files: the chosen gun opens once they are in, not before.
TEST_F(GunView, OpeningAGunWaitsForItsFiles) {
    boot();
    bool in = false;
    // The gate captures the flag by reference, so setting it further down opens the gate without
    // another call.
    world().set_files_gate([&] { return in; });
    at("InitMenu/Panel_main-menu2")->set_active(true);  // the carousel is up, as after Play
    open(2);
    // With the 3 frames in open this makes 33, over half a second, in which the choice must stay
    // pending and not be dropped.
    frames(30);
    EXPECT_EQ(master()->child_count(), 0u) << "no gun before its files";
    EXPECT_TRUE(at("InitMenu")->active_in_hierarchy());
    in = true;
    frames(3);
    ASSERT_EQ(master()->child_count(), 1u);
    EXPECT_TRUE(at("InitMenuMain")->active_in_hierarchy());
}

// One screen size with the scales expected for it.
struct Fit {
    int w, h;
    float c;       // assembly scale
    float fx, fy;  // weapon factors (1 = unchanged)
};

TEST_F(GunView, FitsTheAssemblyToTheAspect) {
    // In these rows the assembly scale is the aspect ratio less 0.7778: 1920 by 1080 is 1.7778 and
    // gives 1.0, and 1440 by 1080 is 1.3333 and gives 0.5555.
    const Fit fits[] = {{1920, 1080, 1.0f, 0.87f, 0.85f},
                        {1440, 1080, 0.5555f, 1.1f, 1.11f},
                        {2160, 1080, 1.2222f, 0.76f, 0.78f},
                        {2520, 1080, 1.5555f, 0.66f, 0.68f},
                        {1620, 1080, 0.7222f, 1.0f, 1.0f}};
    for (const Fit& f : fits) {
        boot(f.w, f.h);
        open(1);
        ASSERT_EQ(master()->child_count(), 1u) << f.w << "x" << f.h;
        const Vec3 mp = master()->transform().local_scale;
        EXPECT_NEAR(mp.x, f.c, 1e-3) << f.w << "x" << f.h;
        EXPECT_NEAR(mp.y, f.c, 1e-3);
        // The weapon's own scale times the factors, then the framing rule's one scale for both axes.
        const Vec3 ws = master()->child_at(0)->transform().local_scale;
        // Dividing x by y cancels the framing scale, which is the same on both axes, and leaves
        // the ratio of the two factors: 0.87 / 0.85 is about 1.024 at 1920 by 1080. It takes the
        // weapon's own scale to be equal on both axes.
        EXPECT_NEAR(ws.x / ws.y, f.fx / f.fy, 1e-3) << f.w << "x" << f.h;
        session.reset();
    }
}

TEST_F(GunView, ToolButtonColumnForEveryRow) {
    boot();
    const auto& table = fireline::weapon_table();
    for (int row = 0; row < 13; ++row) {
        open(row);
        // Where the topmost shown button must sit. The value moves down by 50 for a shown button
        // and stays put for a hidden one, so the column has no gaps: with button 2 hidden, button
        // 1 is at -100 and button 3 at -150.
        float y = -100;
        for (int k = 1; k <= 9; ++k) {
            GameObject* b = at("InitMenuMain/panel_gun_menu/btn_gun_meny_" + std::to_string(k));
            ASSERT_NE(b, nullptr);
            const auto* img = b->get<Image>();
            ASSERT_TRUE(img && img->sprite) << "row " << row << " button " << k;
            if (fireline::shows_button(table, row, k)) {
                EXPECT_TRUE(b->active_self()) << "row " << row << " button " << k;
                // Pictures are numbered from 0 and buttons from 1, so button 1 shows 00 and button
                // 9 shows 08.
                EXPECT_EQ(img->sprite->path, "scene_gun/Menu_Guns/0" + std::to_string(k - 1));
                EXPECT_FLOAT_EQ(b->get<RectTransform>()->anchoredPosition.y, y) << "row " << row << " button " << k;
                y -= 50;
            } else {
                EXPECT_FALSE(b->active_self()) << "row " << row << " button " << k;
                // A hidden button must also carry the blank picture, so its sprite is checked even
                // though the button is inactive.
                EXPECT_EQ(img->sprite->path, "scene_gun/Menu_Guns/xx");
            }
        }
        back();
    }
}

// A slider value with the time scale and the audio pitch it must give.
struct Speed {
    float slider;
    double scale;
    float pitch;
};

TEST_F(GunView, SliderSetsTheTimeScaleAndAudioPitchFollows) {
    // The rows fit a scale of slider / 20, capped at 1, and a pitch equal to the scale but not
    // below 0.5. So 10 gives 0.5 for both, while 5 gives a scale of 0.25 and a pitch of 0.5.
    const Speed speeds[] = {{100, 1.0, 1.0f}, {20, 1.0, 1.0f}, {10, 0.5, 0.5f}, {5, 0.25, 0.5f}};
    boot();
    std::vector<bool> switches(20, false);
    switches[6] = true;  // an ambient loop plays, so there is a source to check
    store().set_bools("checkKontrole", switches);
    for (const Speed& s : speeds) {
        // The slider is stored before the gun is opened, since the expected speed is checked
        // straight after opening.
        store().set_float("slider", s.slider);
        open(0);
        EXPECT_DOUBLE_EQ(world().time().time_scale, s.scale) << s.slider;
        auto* src = at("InitMain/_init")->get<AudioSource>();
        ASSERT_NE(src, nullptr);
        EXPECT_TRUE(src->is_playing());
        EXPECT_FLOAT_EQ(src->pitch, s.pitch) << s.slider;
        back();
        // Leaving must restore normal speed although the stored slider still holds the slow value.
        EXPECT_DOUBLE_EQ(world().time().time_scale, 1.0);
    }
}

// Every other test keeps the order 0 to 12, where a position and its catalogue row are the same number; here
// they differ, so showing the row of the position (instead of the row the order gives) shows.
TEST_F(GunView, TheCarouselShowsTheWeaponTheShuffledOrderPutsAtEachPosition) {
    boot();
    // A permutation in which no position holds its own number, so a mix-up shows at whichever
    // position is looked at: position 0 must show row 3, position 6 row 5 and position 12 row 8.
    const std::vector<int> order = {3, 0, 4, 1, 2, 9, 5, 12, 7, 11, 6, 10, 8};
    // Written into the list itself, not into the store as boot does, because the session is
    // already running.
    fireline::save_load_GlobalSettings::vr_Oruzja = order;
    GameObject* carousel = at("InitMenu/Panel_main-menu2");
    at("InitMenu")->set_active(true);
    carousel->set_active(true);
    frames(2);
    auto* menu = carousel->get("Panel_Main_Menu2");
    ASSERT_TRUE(menu);
    // The expected pictures are read from the component's own field through its type information,
    // so the test needs no second copy of the list.
    const auto* pictures = menu->info()->field("Menu_Oruzja");
    ASSERT_TRUE(pictures);
    const auto sprites = pictures->write(*menu);
    fireline::Panel_Main_Menu2::pozicija = -1;  // the first step right lands on position 0
    for (int p = 0; p < 13; ++p) {
        carousel->send("nextWPN");
        frames(1);
        // Checked at all 13 steps and fatal, because a skipped position would make the comparisons
        // that follow meaningless.
        ASSERT_EQ(fireline::Panel_Main_Menu2::pozicija, p);
        // The first, the last and three positions between them are compared in full; the others
        // are just stepped through.
        if (p != 0 && p != 2 && p != 6 && p != 9 && p != 12) continue;
        const auto row = static_cast<std::size_t>(order[static_cast<std::size_t>(p)]);
        SCOPED_TRACE("position " + std::to_string(p) + ", catalogue row " + std::to_string(row));
        auto* picture = world().find("btn_Oruzje")->get<Image>();
        ASSERT_TRUE(picture && picture->sprite);
        EXPECT_EQ(picture->sprite->path, sprites[row]);
        EXPECT_EQ(world().find("txt_weapon_name")->get<Text>()->text, fireline::weapon_table()[row][0]);
        EXPECT_EQ(world().find("txt_description")->get<Text>()->text, fireline::weapon_descriptions()[row][1]);
    }
}

TEST_F(GunView, BackKeyClosesPanelsFirstThenLeaves) {
    boot();
    open(3);
    GameObject* media = at("InitMenuMain/PanelMediaMenu");
    GameObject* settings = at("PanelSettings");
    media->set_active(true);
    settings->set_active(true);
    // With the settings up the gun cannot be dragged; leaving them must give the drag back.
    at("InitMain/MasterParent_drag")->set_active(false);
    // Press and release both arrive before the step, so one call is one complete key press handled
    // in a single frame.
    auto key_back = [&] {
        world().input().key_down("back");
        world().input().key_up("back");
        frames(1);
    };
    // Both panels are open, and the first press may close the media panel alone.
    key_back();
    EXPECT_FALSE(media->active_self());
    EXPECT_TRUE(settings->active_self());
    EXPECT_TRUE(at("InitMain")->active_self());
    // The second press closes the settings and hands the drag back, but must not leave the gun
    // view yet.
    key_back();
    EXPECT_FALSE(settings->active_self());
    EXPECT_TRUE(at("InitMain/MasterParent_drag")->active_self());
    EXPECT_TRUE(at("InitMain")->active_self());
    // With no panel left in the way, the third press goes back to the carousel.
    key_back();
    EXPECT_FALSE(at("InitMain")->active_self());
    EXPECT_TRUE(at("InitMenu")->active_self());
    EXPECT_TRUE(at("InitMenu/Panel_main-menu2")->active_self());
    // One more frame makes two since the press, the same wait as in back(), before the gun is
    // expected to be gone.
    frames(1);
    EXPECT_EQ(master()->child_count(), 0u);
}

TEST_F(GunView, ColumnFadesAndComesBack) {
    boot();
    open(0);
    // Looks the button up anew on each call, so it reads the colour as it is at that moment.
    auto alpha = [&] { return at("InitMenuMain/panel_gun_menu/btn_gun_meny_1")->get<Image>()->color.a; };
    // The countdown started with the panel: it fades between 4 and 5 seconds after the last touch.
    for (int i = 0; i < 60 * 3; ++i) world().step(kFrame);
    // The 3 frames in open and 180 here make 3.05 seconds, short of the fade. The next 122 bring
    // it to 5.08 seconds, just past its end.
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    for (int i = 0; i < 60 * 2 + 2; ++i) world().step(kFrame);
    EXPECT_FLOAT_EQ(alpha(), 0.2f);
    at("InitMenuMain/panel_gun_menu")->send("SET_cekaj_smanji_alpha", std::string(""));
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

TEST_F(GunView, ColumnFadesOnEveryShowing) {
    boot();
    auto alpha = [&] { return at("InitMenuMain/panel_gun_menu/btn_gun_meny_1")->get<Image>()->color.a; };
    // The first visit leaves the column at 0.2, so the second proves that showing it restores full
    // alpha and starts the countdown again.
    for (int visit = 1; visit <= 2; ++visit) {
        open(visit);
        frames(60 * 3);
        EXPECT_FLOAT_EQ(alpha(), 1.0f) << "visit " << visit;
        frames(60 * 2 + 2);
        EXPECT_FLOAT_EQ(alpha(), 0.2f) << "visit " << visit;
        back();
    }
}

// Every audio source of the live weapon, however deep in its parts.
std::vector<AudioSource*> sources_under(GameObject* o) {
    // An object's own sources come before those of its children, in child order, so two copies of
    // the same gun give lists that can be compared entry by entry. Inactive parts are included.
    // The pointers belong to the gun and must not be kept after it is gone.
    std::vector<AudioSource*> out;
    for (auto& c : o->components())
        if (auto* s = dynamic_cast<AudioSource*>(c.get())) out.push_back(s);
    for (std::size_t i = 0; i < o->child_count(); ++i) {
        auto more = sources_under(o->child_at(i));
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

TEST_F(GunView, EveryVisitAtASlowSpeedSlowsTheNewGunsSounds) {
    boot();
    store().set_float("slider", 10);  // half speed, the same on both visits
    std::vector<float> first;
    for (int visit = 1; visit <= 2; ++visit) {
        open(6);
        frames(30);
        ASSERT_EQ(master()->child_count(), 1u);
        std::vector<float> pitches;
        for (AudioSource* s : sources_under(master()->child_at(0))) pitches.push_back(s->pitch);
        // At least one source must be at 0.5 on the first visit; otherwise two equally unslowed
        // lists would match and the test would pass.
        if (visit == 1) {
            first = pitches;
            EXPECT_NE(std::count(first.begin(), first.end(), 0.5f), 0) << "the first visit slows the gun's sounds";
        } else {
            // The same gun is opened both times, so equal lists mean equal pitches, source by
            // source.
            EXPECT_EQ(pitches, first) << "the second visit sounds as the first";
        }
        back();
    }
}

TEST_F(GunView, SettingsSwitchesSitUnderTheirOwnHeadingInIndexOrder) {
    boot();
    GameObject* panel = at("PanelSettings");
    struct Heading {
        std::string text;
        Vec2 at;
    };
    std::vector<Heading> headings;
    for (std::size_t i = 0; i < panel->child_count(); ++i) {
        GameObject* c = panel->child_at(i);
        // Searching backwards from position 0 can match just at the start, which makes this a
        // prefix test.
        if (c->name().rfind("heading_", 0) == 0)
            headings.push_back({c->get<Text>()->text, c->get<RectTransform>()->anchoredPosition});
    }
    // The heading of a switch is the nearest one above it in its own column.
    auto heading_of = [&](int i, float& y) {
        // A larger y is higher up. Of the headings within 1 unit of the switch's x and above it,
        // the lowest wins: with headings at 300 and 100, a switch at 50 belongs to the one at 100.
        // The switch's own y goes back through the reference.
        const Vec2 p = at("PanelSettings/switch_" + std::to_string(i))->get<RectTransform>()->anchoredPosition;
        y = p.y;
        const Heading* best = nullptr;
        for (const Heading& h : headings)
            if (std::abs(h.at.x - p.x) < 1 && h.at.y > p.y && (!best || h.at.y < best->at.y)) best = &h;
        return best ? best->text : std::string("(none)");
    };
    const std::pair<const char*, std::vector<int>> groups[] = {
        {"PLAY", {0, 3, 5}}, {"SOUNDS", {6, 7, 8, 9, 16, 18}}, {"BACKGROUNDS", {14, 15}}, {"EFFECTS", {10, 11, 12}}};
    for (const auto& [group, members] : groups) {
        // Starts above any real position, so the first switch passes and each later one must lie
        // strictly lower than the one before it.
        float above = 1e9f;
        for (int i : members) {
            float y = 0;
            EXPECT_EQ(heading_of(i, y), group) << "switch " << i;
            EXPECT_LT(y, above) << "switch " << i << " keeps index order";
            above = y;
        }
    }
}

TEST_F(GunView, BackdropIsAStudioWallAtTheOutputSizeUnlessAPictureOrTheCameraShows) {
    struct Case {
        int w, h;
        int picture;  // switch 14 or 15 on, or 0 for neither
        bool feed;
        const char* shows;  // sprite path, or "" for none
    } cases[] = {{1280, 720, 0, false, "studio_wall"},
                 {844, 390, 0, false, "studio_wall"},
                 {1280, 720, 14, false, "scene_gun/Menu_Guns/blur"},
                 {1280, 720, 15, false, "scene_gun/Menu_Guns/blur2"},
                 {1280, 720, 0, true, ""}};
    for (const Case& c : cases) {
        boot(c.w, c.h);
        std::vector<bool> switches(20, false);
        if (c.picture) switches[static_cast<std::size_t>(c.picture)] = true;
        store().set_bools("checkKontrole", switches);
        // A static member, so each case sets it explicitly, false included, and does so before the
        // gun view opens.
        fireline::main_init::cameraFeedPlaying = c.feed;
        open(0);
        // The backdrop is expected to be the camera's first child; another child placed before it
        // would be tested in its stead.
        GameObject* plane = at("Main Camera")->child_at(0);
        const auto& sprite = plane->get<SpriteRenderer>()->sprite;
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.shows;
        if (!*c.shows) {
            EXPECT_FALSE(sprite) << what;
        } else {
            ASSERT_TRUE(sprite) << what;
            EXPECT_EQ(sprite->path, c.shows);
        }
        // The pixel checks are for a sprite that carries its own picture data; one without it is
        // checked by path alone.
        if (sprite && sprite->picture) {
            EXPECT_EQ(sprite->picture->width, c.w) << what;
            EXPECT_EQ(sprite->picture->height, c.h) << what;
            bool opaque = true;
            // Four bytes make a pixel, so starting at 3 and stepping by 4 visits the alpha values.
            for (std::size_t i = 3; i < sprite->picture->rgba.size(); i += 4)
                opaque = opaque && sprite->picture->rgba[i] == 255;
            EXPECT_TRUE(opaque) << what;
            // It covers the whole view at the base zoom, and no more.
            EXPECT_NEAR(sprite->size().y * plane->transform().local_scale.y, 10.0f, 1e-3) << what;
        }
        // Opening the gun view may read the switches but must not write a changed set back.
        EXPECT_EQ(store().get_bools("checkKontrole", {}), switches) << "the stored switches stay";
        session.reset();
    }
}

TEST_F(GunView, ToolButtonsAreBigEnoughToSeeAndGrowWithTheScreen) {
    // Each floor is close to 7.8 percent of the screen height: 56 of 720, 84 of 1080 and 30 of
    // 390.
    struct Case {
        int w, h;
        float at_least;
    } cases[] = {{844, 390, 30}, {1280, 720, 56}, {1920, 1080, 84}};
    // Carries the result from one case to the next. The cases must stay in order of rising screen
    // size, because each has to beat the one before it.
    float last = 0;
    for (const Case& c : cases) {
        boot(c.w, c.h);
        open(6);
        frames(1);
        float smallest = 1e9f;
        for (int k = 1; k <= 4; ++k) {
            const UiRect r = at("InitMenuMain/panel_gun_menu/btn_gun_meny_" + std::to_string(k))
                                 ->get<RectTransform>()
                                 ->screen_rect();
            // Takes the shorter side of the smallest button, so a wide but flat button cannot
            // pass.
            smallest = std::min({smallest, r.width(), r.height()});
            EXPECT_LE(r.max.x, static_cast<float>(c.w)) << "on screen";
        }
        EXPECT_GE(smallest, c.at_least) << c.w << "x" << c.h;
        EXPECT_GT(smallest, last) << c.w << "x" << c.h;
        last = smallest;
        session.reset();
    }
}

TEST_F(GunView, AMouseRestingOnAToolButtonNamesItsPartAndTheKeysThatWorkIt) {
    boot(1280, 720);
    open(7);  // MG4: its feed cover is on button 8
    GameObject* tip = at("InitMenuMain/panel_gun_menu/tool_tip");
    // Points one pixel beside the centre and then at the centre, so the pointer moves while it is
    // over the button. The held flag makes it a press, which stands for a finger.
    auto point_at = [&](int k, bool held) {
        const Vec2 c =
            at("InitMenuMain/panel_gun_menu/btn_gun_meny_" + std::to_string(k))->get<RectTransform>()->screen_center();
        world().input().set_pointer(c + Vec2(1, 0), held);
        frames(1);
        world().input().set_pointer(c, held);
        frames(1);
    };
    point_at(8, false);
    ASSERT_TRUE(tip->active_self());
    EXPECT_EQ(tip->child("text")->get<Text>()->text, "Feed cover  \u00b7  key 8 or T");
    point_at(4, false);
    EXPECT_EQ(tip->child("text")->get<Text>()->text, "Belt  \u00b7  key 4 or R");
    // The dragged handle's button passes on a press and a release, which cannot drag it: only its own key.
    point_at(3, false);
    EXPECT_EQ(tip->child("text")->get<Text>()->text, "Charging handle  \u00b7  key C");
    // The middle of a 1280 by 720 screen, well clear of the column at the edge.
    world().input().set_pointer({640, 360}, false);
    frames(2);
    EXPECT_FALSE(tip->active_self()) << "off the column";
    // A finger cannot hover: a touch on the button shows no label.
    point_at(4, true);
    EXPECT_FALSE(tip->active_self());
}

TEST_F(GunView, AGuideKeepsOnlyTheStepsItCanShowAndSaysWhatIsWrongWithTheRest) {
    boot();
    open(7);  // MG4
    GameObject* gun = master()->child_at(0);
    // A guide text, the number of steps that must survive and whether reading it must add to the
    // log.
    struct Case {
        const char* guide;
        std::size_t steps;
        bool warns;
    } cases[] = {
        {R"({"steps": 5})", 0, true},
        {R"({"steps": [{"part": "PanelUp"}]})", 0, true},
        {R"({"steps": [{"part": "NoSuchPart", "say": "Wave"}]})", 0, false},
        {R"({"steps": [{"part": "PanelUp", "say": "Open the {part}", "done": [{"PanelUp.panelOpen": true}]},
                       {"part": "mg_gatlingtrigger", "say": "Hold the {part}", "verb": "hold"}]})",
         2, false},
    };
    // A guide whose steps are not a list, or a step without its text, must be logged. A step for a
    // part this gun does not have is dropped in silence, so one guide text may name parts that
    // some guns lack.
    for (const Case& c : cases) {
        // The log keeps its earlier lines, so a warning is recognised by the log having grown and
        // not by its being non-empty.
        const std::size_t warnings_before = world().log().lines().size();
        const auto steps = fireline::first_use_guide::steps_for(*gun, nlohmann::json::parse(c.guide));
        EXPECT_EQ(steps.size(), c.steps) << c.guide;
        EXPECT_EQ(world().log().lines().size() > warnings_before, c.warns) << c.guide;
    }
    const auto steps = fireline::first_use_guide::steps_for(*gun, nlohmann::json::parse(cases[3].guide));
    // The {part} in the text is replaced by the part's label, the one the tool tip shows for
    // button 8.
    EXPECT_EQ(steps[0].say, "Open the feed cover");
    EXPECT_EQ(steps[0].button, 8);
    EXPECT_EQ(steps[1].button, 1);
    EXPECT_EQ(fireline::first_use_guide::current(steps), 0u);
    // No frame runs between this and the next check, so current() has to read the gun's state at
    // the moment it is called.
    fireline::PanelUp::panelOpen = true;
    EXPECT_EQ(fireline::first_use_guide::current(steps), 1u) << "the step follows the gun";
}

// Every gun of the line-up fires a flame drawn for it: its own picture, not one shared by all.
TEST_F(GunView, EachGunFiresAMuzzleFlashOfItsOwn) {
    boot();
    std::map<std::string, std::string> picture_of;  // flash sprite path -> the built picture's bytes
    for (int position = 0; position < 13; ++position) {
        open(position);
        ASSERT_EQ(master()->child_count(), 1u);
        GameObject* gun = master()->child_at(0);
        SCOPED_TRACE(gun->name());
        std::vector<std::string> flashes;
        // A worklist in place of recursion: an object is taken off, its children are added, and
        // the loop ends when the whole gun has been seen.
        std::vector<GameObject*> todo{gun};
        while (!todo.empty()) {
            GameObject* o = todo.back();
            todo.pop_back();
            for (std::size_t i = 0; i < o->child_count(); ++i) todo.push_back(o->child_at(i));
            if (auto* ps = o->get<ParticleSystem>();
                ps && ps->sprite && ps->sprite->path.find("flash") != std::string::npos)
                flashes.push_back(ps->sprite->path);
        }
        // Comparing the whole list demands exactly one flash, at a path built from the gun's name:
        // mg1 must use weapons/mg1/flash.
        ASSERT_EQ(flashes, std::vector<std::string>{"weapons/" + gun->name() + "/flash"});
        // Reads the built image and not its source drawing, so two differently named files with
        // the same content are still caught.
        std::ifstream png(fs::path(FIRELINE_ASSET_DIR) / (flashes[0] + ".png"), std::ios::binary);
        ASSERT_TRUE(png) << flashes[0];
        picture_of[flashes[0]] = std::string(std::istreambuf_iterator<char>(png), {});
        back();
    }
    // The path is the key, so 13 entries mean 13 different paths. Below, each pair of pictures is
    // compared once, 78 pairs in all.
    ASSERT_EQ(picture_of.size(), 13u);
    for (auto a = picture_of.begin(); a != picture_of.end(); ++a)
        for (auto b = std::next(a); b != picture_of.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " and " << b->first;
}

TEST_F(GunView, ZoomStepsAndRecentres) {
    boot();
    open(0);
    auto size = [&] { return world().main_camera()->orthographicSize; };
    GameObject* zoom = at("InitMenuMain/btn_zoom");
    // From the base size of 5, the clicks give 4, then 2, then 5 again. A smaller size shows less
    // of the scene and so magnifies it.
    const float sizes[] = {4, 2, 5};
    master()->transform().local_position = {2, 1, -3};  // dragged while magnified
    for (float expected : sizes) {
        zoom->send("klik_zoom");
        EXPECT_FLOAT_EQ(size(), expected);
    }
    EXPECT_EQ(fireline::btn_Zoom::zoom_ratio, 0);
    // Back where the framing rule put the gun.
    EXPECT_EQ(master()->transform().local_position, fireline::main_init::framed_home);
    // Makes sure the framed position differs from the dragged one; if they were equal, the check
    // above would prove nothing.
    EXPECT_NE(fireline::main_init::framed_home, Vec3(2, 1, -3));
    ASSERT_TRUE(zoom->get<Image>()->sprite);
    EXPECT_EQ(zoom->get<Image>()->sprite->path, "scene_gun/zoom/Z0");
}

// The Info panel follows the comfort options and the bindings in force, each time it is shown.
TEST_F(GunView, TheInfoPanelSaysWhatTheOptionsAndBindingsAreNow) {
    boot(1280, 720);
    GameObject* info = at("InitMenu/PanelINFO");
    // Reads the text on each call, so the checks after the change see what the second showing
    // wrote.
    auto body = [&] { return at("InitMenu/PanelINFO/body")->get<Text>()->text; };
    auto column = [&](const char* c) { return at(std::string("InitMenu/PanelINFO/controls/") + c)->get<Text>()->text; };
    info->set_active(true);
    frames(1);
    EXPECT_EQ(body(),
              "Pick a gun, load it, cock it and hold the trigger.\nTool buttons on the right work the parts for "
              "you.\nFive guns are free; the rest unlock with a short video.");
    // rfind with position 0 asks whether the column starts with this text; the lines after it are
    // left open.
    EXPECT_EQ(column("names").rfind("Fire\nLoad or unload\n", 0), 0u) << column("names");
    EXPECT_EQ(column("keys").rfind("hold Space or 1, or the mouse\n", 0), 0u) << column("keys");
    EXPECT_EQ(column("pad").rfind("hold RT or A\nX\nY\nRB", 0), 0u) << column("pad");
    // Hidden before the changes and shown again after them, because the text is expected to be
    // renewed when the panel is shown.
    info->set_active(false);
    fireline::tool_button_state(world()).fire_toggle = true;
    fireline::tool_button_state(world()).column_left = true;
    // The binding belongs to the second line of the columns: R becomes Q, and X becomes d-pad
    // left, while the lines after it keep their keys.
    fireline::control_bindings(world()).by_action["magazine"] = {"q", "pad_left"};
    info->set_active(true);
    frames(1);
    EXPECT_EQ(body(),
              "Pick a gun, load it, cock it, and tap fire to start and stop it.\nTool buttons on the left work the "
              "parts for you.\nFive guns are free; the rest unlock with a short video.");
    EXPECT_EQ(column("keys").rfind("tap Space or 1; hold the mouse\nQ\nC\nF\nT", 0), 0u) << column("keys");
    EXPECT_EQ(column("pad").rfind("tap RT or A\nd-pad left\nY\nRB", 0), 0u) << column("pad");
    EXPECT_NE(column("names").find("Fire (tap)\n"), std::string::npos);
}

// The share of a gun's picture on the screen, worked out from its sprites' corners.
float share_on_screen(World& w, GameObject& gun) {
    Camera* cam = w.main_camera();
    // The bounds start inside out, so the first corner replaces both of them.
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    std::vector<GameObject*> todo{&gun};
    while (!todo.empty()) {
        GameObject* g = todo.back();
        todo.pop_back();
        for (std::size_t i = 0; i < g->child_count(); ++i) todo.push_back(g->child_at(i));
        auto* sr = g->get<SpriteRenderer>();
        // Parts that draw nothing must not widen the box. Their children were queued above and are
        // still looked at.
        if (!sr || !sr->enabled() || !g->active_in_hierarchy() || !sr->sprite) continue;
        for (float x : {sr->local_min().x, sr->local_max().x})
            for (float y : {sr->local_min().y, sr->local_max().y}) {
                // All four corners are transformed, so a rotated or mirrored part still falls
                // inside the box.
                const glm::vec4 p = g->world_matrix() * glm::vec4(x, y, 0, 1);
                const Vec2 s = cam->world_to_screen({p.x, p.y, p.z});
                lo = glm::min(lo, s), hi = glm::max(hi, s);
            }
    }
    const float sw = static_cast<float>(w.screen_width()), sh = static_cast<float>(w.screen_height());
    // The overlap of the box with the screen on one axis, held at 0 when the box is wholly
    // outside.
    const float seen_x = std::max(0.0f, std::min(hi.x, sw) - std::max(lo.x, 0.0f));
    const float seen_y = std::max(0.0f, std::min(hi.y, sh) - std::max(lo.y, 0.0f));
    // Measured against the smaller of box and screen, so a gun larger than the screen is not
    // marked down for what cannot fit. A 2000 by 600 box centred on a 1280 by 720 screen shows
    // 768000 of 921600 pixels, about 0.83.
    return seen_x * seen_y / std::min((hi.x - lo.x) * (hi.y - lo.y), sw * sh);
}

// Zoomed in, a drag far off the screen stops where half the gun is still in view, at either magnification and
// whichever way; a short drag still goes all the way.
TEST_F(GunView, AZoomedDragKeepsHalfTheGunOnScreen) {
    boot(1280, 720);
    const struct {
        int zooms;
        Vec2 drag;
    } cases[] = {{1, {1500, -900}}, {2, {1500, -900}}, {1, {-3000, 0}}, {2, {0, 2000}}, {2, {-2500, -2500}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.zooms) + " zooms, drag " + std::to_string(c.drag.x) + "," +
                     std::to_string(c.drag.y));
        open(2);
        GameObject* gun = at("InitMain/MasterParent/mg8");
        ASSERT_NE(gun, nullptr);
        for (int i = 0; i < c.zooms; ++i) at("InitMenuMain/btn_zoom")->send("klik_zoom");
        frames(1);
        const Vec2 start = world().main_camera()->world_to_screen(gun->position());
        const Vec3 before = gun->position();
        world().input().set_pointer(start, true);
        frames(1);
        // The pointer travels in ten equal steps, 150 pixels a frame across for a drag of 1500, so
        // the limit is met during the movement and not in one jump.
        for (int i = 1; i <= 10; ++i) {
            world().input().set_pointer(start + c.drag * (static_cast<float>(i) / 10), true);
            frames(1);
        }
        world().input().set_pointer(start + c.drag, false);
        frames(2);
        // Half the gun is the rule; 0.49 leaves room for rounding.
        EXPECT_GE(share_on_screen(world(), *gun), 0.49f);
        // Without this a gun that did not move at all would pass the check above.
        EXPECT_GT(glm::length(gun->position() - before), 0.5f) << "it moved as far as it may";
        back();
    }
    // A short drag goes the whole way.
    open(2);
    // Looked up again because the way back removed the earlier gun and open made a new one.
    GameObject* gun = at("InitMain/MasterParent/mg8");
    at("InitMenuMain/btn_zoom")->send("klik_zoom");
    frames(1);
    const Vec2 start = world().main_camera()->world_to_screen(gun->position());
    world().input().set_pointer(start, true);
    frames(1);
    world().input().set_pointer(start + Vec2(60, 30), true);
    frames(1);
    world().input().set_pointer(start + Vec2(60, 30), false);
    frames(2);
    const Vec2 now = world().main_camera()->world_to_screen(gun->position());
    // Measured in screen pixels, where the gun must follow the pointer one to one, within a pixel,
    // whatever the zoom.
    EXPECT_NEAR(now.x - start.x, 60, 1);
    EXPECT_NEAR(now.y - start.y, 30, 1);
}

}  // namespace

// The bonus selection picks the gun; a number with no row is refused and the catalogue gun comes up instead.
// Leaving clears it, so the next PLAY opens the catalogue gun again.
TEST_F(GunView, BonusSelectionChoosesTheGunAndIsClearedOnTheWayBack) {
    struct Case {
        int bonus;
        const char* gun;
        bool error;
    };
    // -1 means no bonus gun is chosen and 0 is the first bonus row. The bonus table has three
    // rows, so 7 has none and must fall back to the catalogue gun at position 2, with an error in
    // the log.
    const Case cases[] = {{-1, "mg8", false}, {0, "r30", false}, {7, "mg8", true}};
    for (const Case& c : cases) {
        boot();
        // Set after boot and before the gun is opened, which is when the selection counts.
        fireline::main_init::bonus = c.bonus;
        open(2);
        ASSERT_EQ(master()->child_count(), 1u) << c.bonus;
        EXPECT_EQ(master()->child_at(0)->name(), c.gun) << c.bonus;
        bool logged = false;
        // The log is searched in every pass, so the message must be there for 7 and absent for the
        // other two.
        for (const auto& l : world().log().lines()) logged |= l.text == "main_init: no bonus gun 7";
        EXPECT_EQ(logged, c.error) << c.bonus;
        back();
        EXPECT_EQ(fireline::main_init::bonus, -1) << c.bonus;
        // The same position as before, now with the selection cleared, so a bonus gun here would
        // mean that it outlived the way back.
        open(2);
        EXPECT_EQ(master()->child_at(0)->name(), "mg8") << c.bonus;
        // Called by hand so the next pass boots with no session and no folder left over; the
        // framework calls it once more after the test.
        TearDown();
    }
}
