/*
 * Swings the stock at each pointer release and, with m203 set, eases the main camera's
 * orthographic size towards a target. The shared flag drska remembers which way the stock stands:
 * OnMouseUp flips it, plays the one clip forwards or backwards, and picks the target. late_update
 * then adds the wheel to that target and moves the camera a step closer.
 */
#include "weapons/shared/gunstock.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void gunstock::describe(Describe<gunstock>& d) {
    d.field("m203", &gunstock::m203);
    d.field("cock", &gunstock::cock);
    d.field("zoomSpeed", &gunstock::zoomSpeed);
    d.field("smoothSpeed", &gunstock::smoothSpeed);
    d.field("minOrtho", &gunstock::minOrtho);
    d.field("maxOrtho", &gunstock::maxOrtho);
    d.static_field("drska", &gunstock::drska, false);
    d.method("OnMouseUp", &gunstock::OnMouseUp);
}
FIRELINE_COMPONENT(gunstock)

void gunstock::start() {
    drska = false;
    // Starting from the camera's own size keeps late_update from moving a view already within the
    // limits before the first swing or wheel turn.
    if (Camera* cam = world().main_camera()) targetOrtho = cam->orthographicSize;
    targetOrtho1 = 3.7f;
    targetOrtho2 = 5;
    if (minOrtho > maxOrtho) world().log().error("gunstock on " + object().path() + ": minOrtho is above maxOrtho");
}

void gunstock::OnMouseUp() {
    GameObject* stock = world().find("Drska_Levo");
    if (!stock) {
        world().log().warning("gunstock: no Drska_Levo in the scene");
        return;
    }
    auto* anim = stock->get<Animation>();
    AnimationState* s = anim ? anim->state("Gunstock") : nullptr;
    if (!s) world().log().warning("gunstock: Drska_Levo has no clip Gunstock");
    if (drska) {
        drska = false;
        if (s) {
            // The way back is the same clip in reverse, so it has to begin at its end.
            s->set_normalized_time(1);
            s->speed = -1;
            anim->cross_fade("Gunstock");
        }
        if (m203) targetOrtho = targetOrtho2;
    } else {
        drska = true;
        if (s) {
            s->set_normalized_time(0);
            s->speed = 1;
            anim->cross_fade("Gunstock");
        }
        if (m203) targetOrtho = targetOrtho1;
    }
    if (auto* aud = stock->get<AudioSource>()) aud->play_one_shot(cock);
}

void gunstock::late_update() {
    if (!m203) return;
    Camera* cam = world().main_camera();
    if (!cam) return;
    // The zoom button's closer steps are left alone.
    if (cam->orthographicSize == 2.0f || cam->orthographicSize == 4.0f) return;
    targetOrtho -= world().input().scroll() * zoomSpeed;
    // A target of 12 with limits 2 and 10 becomes 10; if the limits are crossed, minOrtho wins.
    targetOrtho = std::max(minOrtho, std::min(targetOrtho, maxOrtho));
    const float step = smoothSpeed * static_cast<float>(world().time().delta);
    const float diff = targetOrtho - cam->orthographicSize;
    // At smoothSpeed 5 and a 0.02 s frame the step is 0.1; a remaining 0.04 is closed exactly, so
    // the size never swings past the target.
    cam->orthographicSize = std::abs(diff) <= step ? targetOrtho : cam->orthographicSize + std::copysign(step, diff);
}

}  // namespace fireline
