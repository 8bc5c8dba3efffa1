// How the game looks on the real main scene at the sizes players use: every gun
// framed by one rule and clear of the HUD, the more-weapons page's pictures
// inside its frame, and no text too small to read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "guns/gun_table.h"
#include "platform/image/picture.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/session.h"
#include "platform/store/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "scene/main_init.h"
#include "scene/shot_look.h"
#include "weapons/shared/part_helpers.h"
#include "weapons/shared/trigger_core.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{1280, 720}, {844, 390}, {1024, 768}};

std::string name_of(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

class Look : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("fireline-look-" + std::to_string(::getpid()));
    std::unique_ptr<Session> session;

    void boot(const Size& s) {
        session.reset();
        fs::remove_all(dir);
        SessionConfig c{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, s.w, s.h, "main"};
        session = std::make_unique<Session>(c);
        ASSERT_TRUE(session->boot([](World& wd) { return std::make_unique<RecordingHost>(&wd.time().frame); }));
        std::vector<int> identity(13);
        for (int i = 0; i < 13; ++i) identity[static_cast<std::size_t>(i)] = i;
        world().store().set_string("PrviPut", "no");
        world().store().set_ints("vr_Oruzja", identity);
        frames(70);
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(dir);
    }
    World& world() { return session->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world().step(kFrame);
    }
    GameObject* at(const std::string& path) { return world().find_path(path); }
    // Row r of the gun table: the catalogue's through the carousel, a bonus gun
    // as its page opens it.
    GameObject* open(std::size_t r) {
        const auto& table = fireline::gun_table();
        int bonus = -1;
        for (std::size_t i = 0; i <= r; ++i) bonus += table[i].bonus ? 1 : 0;
        fireline::main_init::bonus = table[r].bonus ? bonus : -1;
        at("InitMenu/Panel_main-menu2")->send("choose", table[r].bonus ? 0 : static_cast<int>(r));
        frames(3);
        return at("InitMain/MasterParent/" + table[r].slug);
    }
    void back() {
        at("InitMain/_init")->send("btn_menu_back");
        frames(2);
    }
};

UiRect empty_rect() { return {{1e9f, 1e9f}, {-1e9f, -1e9f}}; }
void grow(UiRect& r, Vec2 p) {
    r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
    r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
}
bool overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Screen rectangle of one sprite renderer as drawn.
UiRect drawn(const Camera& cam, const GameObject& o, const SpriteRenderer& r) {
    UiRect out = empty_rect();
    const Vec2 lo = r.local_min(), hi = r.local_max();
    const Mat4 m = o.world_matrix();
    for (const Vec2& c : {lo, hi, Vec2(lo.x, hi.y), Vec2(hi.x, lo.y)})
        grow(out, cam.world_to_screen(Vec3(m * glm::vec4(c.x, c.y, 0, 1))));
    return out;
}

// Everything a gun draws, shown now or later (a loaded belt, an open cover), as
// one screen rectangle.
UiRect gun_bounds(const Camera& cam, GameObject& gun) {
    UiRect all = empty_rect();
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (auto* r = o.get<SpriteRenderer>(); r && r->sprite) {
            const UiRect d = drawn(cam, o, *r);
            grow(all, d.min);
            grow(all, d.max);
        }
        for (std::size_t i = 0; i < o.child_count(); ++i) walk(*o.child_at(i));
    };
    walk(gun);
    return all;
}

GameObject* find_below(GameObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (std::size_t i = 0; i < o.child_count(); ++i)
        if (GameObject* f = find_below(*o.child_at(i), name)) return f;
    return nullptr;
}

// The HUD over the gun: the column, the counter, the caption, the top row and
// the zoom.
std::vector<std::pair<std::string, UiRect>> hud(World& w) {
    std::vector<std::pair<std::string, UiRect>> out;
    for (const char* p :
         {"InitMenuMain/panel_gun_menu/txt_gun_name", "InitMenuMain/btn_zoom", "InitMenuMain/btn_back",
          "InitMenuMain/btn_settings", "InitMenuMain/btn_media", "InitMenuMain/gui_bullets", "InitMenuMain/guide/box"})
        if (GameObject* o = w.find_path(p)) out.emplace_back(p, o->get<RectTransform>()->screen_rect());
    for (int k = 1; k <= 9; ++k) {
        const std::string p = "InitMenuMain/panel_gun_menu/btn_gun_meny_" + std::to_string(k);
        GameObject* o = w.find_path(p);
        if (o && o->active_self()) out.emplace_back(p, o->get<RectTransform>()->screen_rect());
    }
    return out;
}

TEST_F(Look, EveryGunIsFramedByOneRuleAndClearOfTheHud) {
    const auto& table = fireline::gun_table();
    for (const Size& s : kSizes) {
        boot(s);
        std::vector<float> bores;
        for (std::size_t r = 0; r < table.size(); ++r) {
            const std::string what = table[r].slug + " at " + name_of(s);
            GameObject* gun = open(r);
            ASSERT_TRUE(gun) << what;
            const Camera& cam = *at("Main Camera")->get<Camera>();
            const UiRect all = gun_bounds(cam, *gun);
            EXPECT_GE(all.min.x, 0) << what;
            EXPECT_LE(all.max.x, s.w) << what;
            EXPECT_GE(all.min.y, 0) << what;
            EXPECT_LE(all.max.y, s.h) << what;
            for (const auto& [p, rect] : hud(world())) EXPECT_FALSE(overlap(all, rect)) << what << " under " << p;

            // Its length on screen is everything it draws across (the RG7's barrels reach past its body).
            const float share = all.width() / static_cast<float>(s.w);
            EXPECT_GE(share, 0.45f - 1e-3f) << what;
            EXPECT_LE(share, 0.75f + 1e-3f) << what;
            if (GameObject* muzzle = find_below(*gun, "muzzle"))
                bores.push_back(cam.world_to_screen(muzzle->position()).y);
            back();
        }
        // One baseline: the bores line up.
        ASSERT_FALSE(bores.empty());
        const auto [lo, hi] = std::minmax_element(bores.begin(), bores.end());
        EXPECT_LE(*hi - *lo, 0.02f * static_cast<float>(s.h)) << name_of(s);
    }
}

TEST_F(Look, LongerGunsShowLonger) {
    const auto& table = fireline::gun_table();
    boot({1280, 720});
    std::vector<std::pair<int, float>> lengths;
    for (std::size_t r = 0; r < table.size(); ++r) {
        GameObject* gun = open(r);
        ASSERT_TRUE(gun);
        lengths.emplace_back(table[r].length_mm, gun_bounds(*at("Main Camera")->get<Camera>(), *gun).width());
        back();
    }
    std::sort(lengths.begin(), lengths.end());
    for (std::size_t i = 1; i < lengths.size(); ++i)
        EXPECT_LE(lengths[i - 1].second, lengths[i].second + 2)
            << lengths[i - 1].first << " mm vs " << lengths[i].first;
}

TEST_F(Look, TheMoreWeaponsPicturesStayInsideTheirFrame) {
    for (const Size& s : kSizes) {
        boot(s);
        GameObject* page = at("InitMenu/Panel_main-menu2/MoreWeap");
        ASSERT_TRUE(page);
        UiRect frame = page->get<RectTransform>()->screen_rect();
        // The plate's rim and a little air: the panel picture stretches, so its
        // border is a share of its size.
        const Vec2 border(frame.width() * 0.04f, frame.height() * 0.04f);
        frame.min += border;
        frame.max -= border;
        for (int i = 0; i < 3; ++i) {
            GameObject* card = page->child("bonus_" + std::to_string(i));
            ASSERT_TRUE(card);
            const UiRect r = card->get<Image>()->drawn_rect(card->get<RectTransform>()->screen_rect());
            const std::string what = card->path() + " at " + name_of(s);
            EXPECT_GE(r.min.x, frame.min.x) << what;
            EXPECT_LE(r.max.x, frame.max.x) << what;
            EXPECT_GE(r.min.y, frame.min.y) << what;
            EXPECT_LE(r.max.y, frame.max.y) << what;
        }
    }
}

// Every text a player reads at the smallest size: the menus, their panels and
// the gun view.
TEST_F(Look, NoTextIsUnderTenPixelsAtThePhoneSize) {
    boot({844, 390});
    auto check = [&](const std::string& where) {
        world().each_object([&](GameObject& o) {
            if (!o.active_in_hierarchy()) return;
            auto* t = o.get<Text>();
            auto* rt = o.get<RectTransform>();
            if (!t || !rt || t->text.find_first_not_of(" \n") == std::string::npos) return;
            EXPECT_GE(static_cast<float>(t->fontSize) * rt->frame().y_scale(), 10.0f) << o.path() << " in " << where;
        });
    };
    check("the first menu");
    for (const char* p : {"PanelSettings", "InitMenu/PanelINFO", "InitMenu/PanelMediaMenu", "InitMenu/PanelEXIT"}) {
        at(p)->set_active(true);
        frames(2);
        check(p);
        at(p)->set_active(false);
    }
    at("InitMenu/Panel_main-menu1/btn_play")->send("SetActive", true);
    open(5);
    check("the gun view");
    at("InitMenuMain/PanelMediaMenu")->set_active(true);
    frames(2);
    check("the gun view's MEDIA");
}

// The flash's width on screen follows the cartridge, whatever the template's own scale: heavier rounds flash longer.
TEST_F(Look, TheFlashIsSizedByTheCartridge) {
    const auto& table = fireline::gun_table();
    boot({1280, 720});
    float last = 0;
    for (const char* slug : {"r30", "mg8", "m60", "mg1"}) {  // 1750, 2100, 3300 and 18000 J
        const auto row = std::find_if(table.begin(), table.end(), [&](const auto& g) { return g.slug == slug; });
        ASSERT_NE(row, table.end());
        GameObject* gun = open(static_cast<std::size_t>(row - table.begin()));
        ASSERT_TRUE(gun) << slug;
        GameObject* flash = find_below(*gun, "eff_pucaj");
        ASSERT_TRUE(flash && flash->get<ParticleSystem>()) << slug;
        const ParticleSystem& ps = *flash->get<ParticleSystem>();
        const Camera& cam = *at("Main Camera")->get<Camera>();
        const float px = 0.5f * (ps.startSize.x + ps.startSize.y) * std::abs(flash->lossy_scale().x) * 720 /
                         (2 * cam.orthographicSize);
        EXPECT_NEAR(px, fireline::flash_width_share(row->muzzle_energy_j) * 720, 2) << slug;
        EXPECT_GT(px, last) << slug;
        last = px;
        back();
    }
}

// Each shot kicks the view back and up by whole pixels, a .50 harder than a carbine; it settles within a fifth of a
// second, and "Steady view" (entry 13) keeps it still.
TEST_F(Look, EachShotKicksTheViewByItsCartridgeUnlessTheViewIsSteady) {
    const auto& table = fireline::gun_table();
    boot({1280, 720});
    struct Case {
        const char* slug;
        bool steady;
    };
    float carbine = 0;
    for (const Case& c : {Case{"r30", false}, Case{"mg1", false}, Case{"mg1", true}}) {
        const auto row = std::find_if(table.begin(), table.end(), [&](const auto& g) { return g.slug == c.slug; });
        open(static_cast<std::size_t>(row - table.begin()));
        fireline::main_init::checkKontrole_b.assign(20, false);
        fireline::main_init::checkKontrole_b[13] = c.steady;
        GameObject* cam = at("Main Camera");
        const Vec3 home = cam->transform().local_position;
        const float px_per_world = 720 / (2 * cam->get<Camera>()->orthographicSize);
        fireline::trigger_core::shot_effects(world());  // what every trigger calls on a shot
        frames(1);
        const Vec3 moved = (cam->transform().local_position - home) * px_per_world;
        const std::string what = std::string(c.slug) + (c.steady ? " steady" : "");
        if (c.steady) {
            EXPECT_EQ(moved, Vec3(0, 0, 0)) << what;
        } else {
            EXPECT_GT(moved.x, 1.5f) << what << ": the camera goes forward, so the gun jumps back";
            EXPECT_LT(moved.y, 0) << what;
            EXPECT_NEAR(moved.x, std::round(moved.x), 1e-3) << what << ": whole pixels";
            if (carbine == 0) carbine = moved.x;
            else EXPECT_GT(moved.x, carbine) << what;
        }
        frames(12);
        EXPECT_EQ(cam->transform().local_position, home) << what << " settles back";
        back();
    }
}

// A gun that fires faster than its flash lasts (the RG7) flashes and smokes on every shot, not one in three.
TEST_F(Look, AFastGunFlashesAndSmokesOnEveryShot) {
    const auto& table = fireline::gun_table();
    boot({1280, 720});
    const auto row = std::find_if(table.begin(), table.end(), [](const auto& g) { return g.slug == "rg7"; });
    GameObject* gun = open(static_cast<std::size_t>(row - table.begin()));
    ASSERT_TRUE(gun);
    GameObject* flash = find_below(*gun, "eff_pucaj");
    ASSERT_TRUE(flash && flash->child("smoke"));
    auto* smoke = flash->child("smoke")->get<ParticleSystem>();
    const std::uint64_t before = smoke->emitted();
    for (int shot = 0; shot < 6; ++shot) {  // one shot a frame, faster than the 0.05 s cycle
        fireline::parts::replay_particles(flash->child("smoke"));
        frames(1);
    }
    EXPECT_EQ(smoke->emitted() - before, 6u * 2u);
}

// The panel art's brass corner pieces, as shares of its 1400 x 900 picture
// stretched over the rect: 34 to 98 in from the sides, 28 to 104 in from the top
// or bottom (the lower pieces sit a little higher up the art).
std::vector<UiRect> corner_pieces(const UiRect& f) {
    const float x0 = f.width() * 34 / 1400, x1 = f.width() * 98 / 1400;
    const float y0 = f.height() * 28 / 900, y1 = f.height() * 104 / 900;
    std::vector<UiRect> out;
    for (bool right : {false, true})
        for (bool top : {false, true}) {
            const float lx = right ? f.max.x - x1 : f.min.x + x0, hx = right ? f.max.x - x0 : f.min.x + x1;
            const float ly = top ? f.max.y - y1 : f.min.y + y0, hy = top ? f.max.y - y0 : f.min.y + y1;
            out.push_back({{lx, ly}, {hx, hy}});
        }
    return out;
}

GameObject* drawing(GameObject& o, const std::string& sprite) {
    if (auto* img = o.get<Image>(); img && img->sprite && img->sprite->path == sprite) return &o;
    for (std::size_t i = 0; i < o.child_count(); ++i)
        if (GameObject* f = drawing(*o.child_at(i), sprite)) return f;
    return nullptr;
}

// Every shown control and text of the settings, Info and both MEDIA panels keeps off the corner pieces, and the
// settings' controls stay inside the brass rim.
TEST_F(Look, PanelRowsKeepClearOfTheCornerPiecesAndTheRim) {
    for (const Size& s : {kSizes[0], kSizes[1]}) {
        boot(s);
        at("InitMenu/Panel_main-menu1/btn_play")->send("SetActive", true);
        open(5);
        for (const char* p :
             {"PanelSettings", "InitMenu/PanelINFO", "InitMenu/PanelMediaMenu", "InitMenuMain/PanelMediaMenu"}) {
            GameObject* panel = at(p);
            ASSERT_TRUE(panel) << p;
            panel->set_active(true);
            frames(2);
            GameObject* art = drawing(*panel, "ui/panel");
            ASSERT_TRUE(art) << p;
            const UiRect frame = art->get<RectTransform>()->screen_rect();
            const auto pieces = corner_pieces(frame);
            UiRect inside = frame;
            inside.min += Vec2(frame.width() * 27 / 1400, frame.height() * 33 / 900);
            inside.max -= Vec2(frame.width() * 27 / 1400, frame.height() * 33 / 900);
            int seen = 0;
            std::function<void(GameObject&)> walk = [&](GameObject& o) {
                if (!o.active_self()) return;
                auto* rt = o.get<RectTransform>();
                auto* t = o.get<Text>();
                const bool control = o.get<Toggle>() || o.get<Button>() || o.get<Slider>();
                const bool words = t && t->text.find_first_not_of(" \n") != std::string::npos;
                if (rt && (control || words) && &o != art) {
                    ++seen;
                    const UiRect r = rt->screen_rect();
                    const std::string what = o.path() + " at " + name_of(s);
                    for (const UiRect& piece : pieces) EXPECT_FALSE(overlap(r, piece)) << what;
                    if (control && std::string(p) == "PanelSettings") {
                        EXPECT_GE(r.min.x, inside.min.x - 0.5f) << what;
                        EXPECT_LE(r.max.x, inside.max.x + 0.5f) << what;
                        EXPECT_GE(r.min.y, inside.min.y - 0.5f) << what;
                        EXPECT_LE(r.max.y, inside.max.y + 0.5f) << what;
                    }
                }
                if (o.get<Slider>()) return;  // its handle rides past the bar's ends by design
                for (std::size_t i = 0; i < o.child_count(); ++i) walk(*o.child_at(i));
            };
            walk(*panel);
            EXPECT_GT(seen, 4) << p;
            panel->set_active(false);
        }
    }
}

// The Info panel's table lies on an opaque plate: nothing of the menu under it shows through.
TEST_F(Look, TheInfoPanelIsOpaqueUnderAllItHolds) {
    boot(kSizes[0]);
    GameObject* info = at("InitMenu/PanelINFO");
    ASSERT_TRUE(info);
    info->set_active(true);
    frames(2);
    auto* backing = info->get<Image>();
    ASSERT_TRUE(backing && backing->sprite);
    EXPECT_FLOAT_EQ(backing->color.a, 1.0f);
    const PictureResult file = load_picture_file(fs::path(FIRELINE_ASSET_DIR) / (backing->sprite->path + ".png"));
    ASSERT_TRUE(file.picture) << backing->sprite->path << ": " << file.error;
    const auto& rgba = file.picture->rgba;
    for (std::size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i], 255) << "the backing's own picture";
    const UiRect plate = info->get<RectTransform>()->screen_rect();
    int held = 0;
    world().each_object([&](GameObject& o) {
        if (!o.active_in_hierarchy() || &o == info || o.path().rfind("InitMenu/PanelINFO/", 0) != 0) return;
        if (o.name() == "close" || o.name() == "frame" || o.path().find("/close/") != std::string::npos) return;
        auto* rt = o.get<RectTransform>();
        auto* t = o.get<Text>();
        if (!rt || !t) return;
        ++held;
        const UiRect r = rt->screen_rect();
        EXPECT_TRUE(r.min.x >= plate.min.x && r.max.x <= plate.max.x && r.min.y >= plate.min.y &&
                    r.max.y <= plate.max.y)
            << o.path();
    });
    EXPECT_GE(held, 5);
}

}  // namespace
