/*
 * Two components that read the camera's state every frame and write to the scene only where it
 * differs. The first turns the mode of a DeviceCamera into a lit button among three; the second
 * follows the class-wide cameraFeedPlaying flag, sizing the band and then switching the shades.
 */
#include "scene/camera_hud.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "effects/DeviceCamera.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

using namespace platform;

namespace {

const Color kAmber{1.0f, 0.78f, 0.35f, 1};
const Color kWhite{1, 1, 1, 1};

// Mark and label are each optional, and a missing button is skipped.
void light(GameObject* button, bool on) {
    if (!button) return;
    if (GameObject* mark = button->child("mark"); mark && mark->active_self() != on) mark->set_active(on);
    if (GameObject* label = button->child("label"))
        if (auto* t = label->get<Text>()) t->color = on ? kAmber : kWhite;
}

}  // namespace

void camera_mode_mark::describe(Describe<camera_mode_mark>& d) {
    d.field("camera", &camera_mode_mark::camera);
    d.field("front", &camera_mode_mark::front);
    d.field("rear", &camera_mode_mark::rear);
    d.field("off", &camera_mode_mark::off);
}
FIRELINE_COMPONENT(camera_mode_mark)

void camera_mode_mark::on_enable() {
    // Forgetting the last mode makes show set all three buttons again, even when the mode has not
    // changed.
    shown_ = nullptr;
    show();
}

void camera_mode_mark::update() { show(); }

// A feed can also end by itself (unplugged, refused), so the mark asks every frame and changes only on a change.
void camera_mode_mark::show() {
    GameObject* cam = camera.get();
    auto* dc = cam ? cam->get<DeviceCamera>() : nullptr;
    const char* mode = dc ? dc->mode() : "off";
    // The text is compared, but only the pointer is kept, so what mode() returns must stay valid
    // until the next frame.
    if (shown_ && std::strcmp(shown_, mode) == 0) return;
    shown_ = mode;
    light(front.get(), std::strcmp(mode, "front") == 0);
    light(rear.get(), std::strcmp(mode, "rear") == 0);
    light(off.get(), std::strcmp(mode, "off") == 0);
}

void camera_band::describe(Describe<camera_band>& d) {
    d.field("shades", &camera_band::shades);
    d.field("column", &camera_band::column);
    d.field("band", &camera_band::band);
}
FIRELINE_COMPONENT(camera_band)

void camera_band::update() {
    const bool on = state::main_init::cameraFeedPlaying;
    if (on && column && band)
        if (auto* rt = band->get<RectTransform>()) {
            // Finds the lowest edge among the shown buttons, with 12 units to spare: y -300 and
            // height 80 give -300 - 40 - 12 = -352, a band 352 high. With no button shown it stays
            // 0 and the band has no height.
            float bottom = 0;
            for (int k = 1; k <= 9; ++k)
                if (GameObject* b = column->child("btn_gun_meny_" + std::to_string(k)); b && b->active_self())
                    if (auto* brt = b->get<RectTransform>())
                        bottom = std::min(bottom, brt->anchoredPosition.y - brt->sizeDelta.y / 2 - 12);
            if (rt->sizeDelta.y != -bottom) rt->sizeDelta = {rt->sizeDelta.x, -bottom};
        }
    for (auto& s : shades)
        if (GameObject* o = s.get(); o && o->active_self() != on) o->set_active(on);
}

}  // namespace fireline
