/*
 * Cocks the gun by a charging handle dragged along x between a front stop, XlockMin, and a smaller
 * rear one, XlockMax. Press, drag and key strokes place the handle, and `follow` reads its
 * position to set off sounds, shake and chambering. Passing the rear stop with rounds left sets
 * `reloaded`; returning past the front stop or letting go turns that into `OnceReloaded`, the
 * cocked flag the triggers test. `isOn` keeps a stroke or sound from repeating while the handle
 * stays put. `update` then holds the handle between the stops.
 */
#include "weapons/mg/mg_gizmo.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/world.h"
#include "weapons/shared/mg_bulletsNo.h"
#include "weapons/shared/trigger_core.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

void mg_gizmo::describe(Describe<mg_gizmo>& d) {
    d.field("gatling", &mg_gizmo::gatling);
    d.field("XlockMin", &mg_gizmo::XlockMin);
    d.field("XlockMax", &mg_gizmo::XlockMax);
    d.field("metakCev", &mg_gizmo::metakCev);
    d.field("Gun_Reload_Back", &mg_gizmo::Gun_Reload_Back);
    d.field("Gun_Reload_Fwd", &mg_gizmo::Gun_Reload_Fwd);
    d.field("Bull_Fall", &mg_gizmo::Bull_Fall);
    d.field("Transp", &mg_gizmo::Transp);
    d.static_field("isOn", &mg_gizmo::isOn, false);
    d.static_field("reloaded", &mg_gizmo::reloaded, false);
    d.static_field("OnceReloaded", &mg_gizmo::OnceReloaded, false);
    d.static_field("prstDole", &mg_gizmo::prstDole, false);
    d.method("OnMouseDown", &mg_gizmo::OnMouseDown);
    d.method("OnMouseDrag", &mg_gizmo::OnMouseDrag);
    d.method("OnMouseUp", &mg_gizmo::OnMouseUp);
    d.method("ActionDown", &mg_gizmo::ActionDown);
    d.method("ActionUp", &mg_gizmo::ActionUp);
    d.method("BulletsAnim", &mg_gizmo::BulletsAnim);
    d.method("WaitCaure", &mg_gizmo::WaitCaure);
    d.method("Bullets_Fall", &mg_gizmo::Bullets_Fall);
}
FIRELINE_COMPONENT(mg_gizmo)

namespace {

void shake(float rotate, float fraction) {
    state::mg_shakeRotate::rotate = rotate;
    state::mg_shakeRotate::rotateFloat = fraction;
}

void show_sprite(GameObject* o, bool on) {
    if (!o) return;
    if (auto* sr = o->get<SpriteRenderer>()) sr->set_enabled(on);
}

// The pointer's world point at a depth below the camera (the camera itself flattens z).
Vec3 world_point(const Camera& cam, Vec2 screen, float depth) {
    Vec3 p = cam.screen_to_world(screen);
    p.z = cam.object().position().z + depth;
    return p;
}

}  // namespace

void mg_gizmo::on_enable() {
    GameObject* meci = world().find("Meci");
    MetakEff = meci ? meci->get<ParticleSystem>() : nullptr;
}

void mg_gizmo::start() {
    only(true, false, false);
    prstDole = false;
    show_chamber(false);
    if (GameObject* rel = world().find("rel_button")) {
        repetA = rel->get<Animator>();
        aud = rel->get<AudioSource>();
    } else {
        world().log().warning("mg_gizmo: no rel_button in the scene");
    }
    if (aud) aud->set_pitch(1.1f);
    reloaded = false;
    OnceReloaded = false;
    if (!(XlockMax < XlockMin))
        world().log().error("mg_gizmo on " + object().path() + ": XlockMax must be less than XlockMin");
}

void mg_gizmo::show_chamber(bool on) { show_sprite(metakCev.get(), on); }

void mg_gizmo::play(const AudioClipRef& clip, float volume) {
    if (!aud) return;
    // The volume stays on the source after the sound, so every sound played here has to set its
    // own first.
    aud->set_volume(volume);
    aud->play_one_shot(clip);
}

void mg_gizmo::OnMouseDown() {
    // Must come first: it resets lockedYPosition, which the offset below is measured with.
    grab();
    if (Camera* cam = world().main_camera()) {
        const Vec2 s = cam->world_to_screen(object().position());
        screenPoint = {s.x, s.y, object().position().z - cam->object().position().z};
        const Vec2 finger = world().input().pointer_position();
        // The distance between handle and finger at the press; added back during the drag, it
        // keeps the handle from jumping to the finger.
        offset = transform().local_position - world_point(*cam, {finger.x, lockedYPosition}, screenPoint.z);
    }
}

void mg_gizmo::grab() {
    shake(0.25f, 0.05f);
    L2 = true;
    isOn = true;
    prstDole = true;
    // Neither animator may move the handle while the finger does.
    if (repetA) repetA->speed = 0;
    if (auto* own = object().get<Animator>()) own->set_enabled(false);
    lockedYPosition = 0;
}

// A key's stroke: grabbed, and at once past the back stop, as the last frame of a full drag has it; the release
// lets it run home as a finger's does.
void mg_gizmo::ActionDown() {
    grab();
    // With stops at 0 and -1 this is -1.01; exactly -1 would fail the strict test for the rear
    // stop in `follow`.
    transform().local_position = {std::min(XlockMax, XlockMin) - 0.01f, 0, 0};
    follow();
}

void mg_gizmo::ActionUp() { OnMouseUp(); }

void mg_gizmo::OnMouseDrag() {
    prstDole = true;
    if (Camera* cam = world().main_camera()) {
        const Vec2 finger = world().input().pointer_position();
        transform().local_position = world_point(*cam, {finger.x, lockedYPosition}, screenPoint.z) + offset;
    }
    // Must run before `update` clamps the position: afterwards the handle no longer lies beyond
    // either stop, and both strict stop tests in `follow` would fail.
    follow();
}

// Where the handle now is decides the sounds, the shake and the chamber, whoever moved it.
void mg_gizmo::follow() {
    const double xd = x();
    const double mx = XlockMax;
    // The fractions suit a negative XlockMax: with stops at 0 and -1 this band is about -0.38 to
    // -0.1, the next -0.38 to -0.33, and the third -0.77 to -0.63.
    if (xd > mx / 2.61 && xd < XlockMin - 0.1) {
        isOn = false;
        only(false, true, false);
    }
    if (xd >= mx / 2.61 && x() < XlockMax / 3.0f) {
        isOn = false;
        shake(0.52f, 0.016f);
    }
    if (xd >= mx / 1.3 && xd <= mx / 1.6) {
        isOn = true;
        only(false, false, true);
        shake(0.88f, 0.016f);
    }
    // `isOn` arms the stroke and is cleared inside, so holding the handle behind the stop does not
    // repeat the sound or chamber again.
    if (isOn && x() < XlockMax) {
        only(true, false, false);
        play(Gun_Reload_Back, 0.7f);
        isOn = false;
        shake(1.1f, 0.03f);
        trigger_core::clear_stoppage();  // the stroke throws the stuck case or the failed round out
        if (state::mg_bulletsNo::Bullets > 0 && !reloaded) {
            reloaded = true;
            show_chamber(true);
        } else {
            show_chamber(false);
        }
        if (Transp) {
            auto hide = [this](const char* n) { show_sprite(world().find(n), false); };
            switch (state::mg_bulletsNo::Bullets) {
            case 2:
                hide("MetakT2");
                hide("MetakT1");
                break;
            case 3: hide("MetakT3"); break;
            case 4: hide("MetakT4"); break;
            default: break;
            }
        }
        // Working the handle on a belt gun that is already cocked throws out a live round, so the
        // count drops by one. OnceReloaded still has its value from before this stroke.
        if (state::mg_bulletsNo::Bullets > 0 && OnceReloaded && gatling) {
            start_sequence(WaitCaure());
            start_sequence(Bullets_Fall());
            GameObject* gui = world().find("gui_bullets");
            Component* counter = gui ? gui->get("mg_bulletsNo") : nullptr;
            if (!counter || !counter->call("dec_bulets"))
                world().log().warning("mg_gizmo: no counter mg_bulletsNo on gui_bullets");
        }
    }
    if (x() > XlockMin) {
        shake(0, 0.03f);
        only(false, false, true);
        if (!isOn) play(Gun_Reload_Fwd, 0.45f);
        isOn = true;
        if (state::mg_bulletsNo::Bullets > 0 && reloaded) OnceReloaded = true;
    }
}

void mg_gizmo::OnMouseUp() {
    if (x() < XlockMin - 0.1) isOn = false;
    prstDole = false;
    if (auto* own = object().get<Animator>()) own->set_enabled(true);
    // With rounds left, letting go is enough to cock the gun, even if the handle never reached the
    // front stop. `reloaded` is cleared so the next stroke can chamber again.
    if (state::mg_bulletsNo::Bullets > 0 && reloaded) {
        OnceReloaded = true;
        reloaded = false;
    }
    if (x() < XlockMax) {
        shake(0, 0.03f);
        if (repetA) {
            // `grab` froze this animator at speed 0, so the speed must come back before the clip
            // can run.
            repetA->speed = 1;
            repetA->play("rel_part_fwd");
        }
    }
    if (!isOn) play(Gun_Reload_Fwd, L2 ? 0.2f : L3 ? 0.45f : 0.7f);
    shake(0, 0.055f);
}

void mg_gizmo::update() {
    const double xd = x();
    const double mx = XlockMax;
    if (xd > mx / 2.61 && xd < XlockMin - 0.05 && isOn) {
        isOn = false;
        only(false, true, false);
    }
    // Arms the stroke again once the handle leaves the rear stop: with that stop at -1, between -1
    // and about -0.78. Clamped at exactly -1 it stays unarmed.
    if (x() > XlockMax && xd < mx / 1.28 && !isOn) {
        isOn = true;
        only(false, false, true);
    }
    // min/max rather than clamp: a template with the stops swapped must not be undefined behaviour.
    transform().local_position = {std::min(std::max(x(), XlockMax), XlockMin), 0, 0};
    // The count can reach 0 through other components, so the chamber sprite is checked every
    // frame.
    if (state::mg_bulletsNo::Bullets == 0 && metakCev) {
        auto* sr = metakCev->get<SpriteRenderer>();
        if (sr && sr->enabled()) sr->set_enabled(false);
    }
}

void mg_gizmo::BulletsAnim() {
    if (MetakEff) MetakEff->emit(1);
}

Sequence mg_gizmo::WaitCaure() {
    // The wait lets `follow` make its dec_bulets call first, so the test for 0 below comes after
    // the ejected round has been counted off.
    co_await wait_seconds(0.01);
    BulletsAnim();
    show_chamber(false);
    if (state::mg_bulletsNo::Bullets == 0) {
        reloaded = false;
        OnceReloaded = false;
    }
    // The chamber stays visibly empty for this moment before the next round appears in it.
    co_await wait_seconds(0.05);
    if (state::mg_bulletsNo::Bullets > 0) show_chamber(true);
}

Sequence mg_gizmo::Bullets_Fall() {
    co_await wait_seconds(0.7);
    if (aud) {
        aud->set_volume(0.5f);
        aud->play_one_shot(Bull_Fall);
    }
}

}  // namespace fireline
