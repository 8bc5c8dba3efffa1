#pragma once
// The swinging stock; on grenade-launcher templates it also drives the view size, with the wheel on top.

#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class gunstock : public platform::Component, public state::gunstock {
public:
    bool m203 = false;
    platform::AudioClipRef cock;
    float zoomSpeed = 1;
    float smoothSpeed = 5;
    float minOrtho = 2;
    float maxOrtho = 10;
    float targetOrtho = 5;
    float targetOrtho1 = 3.7f;
    float targetOrtho2 = 5;

    static void describe(platform::Describe<gunstock>& d);

    void start() override;
    void late_update() override;
    void OnMouseUp();
};

}  // namespace fireline
