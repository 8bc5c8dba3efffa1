#pragma once
// The mirrored view: flips the camera's projection left to right while the setting is on.

#include "platform/registry.h"
#include "platform/render/camera.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class mirror : public platform::Component, public state::mirror {
public:
    platform::Ref<platform::Camera> camera;
    int mir = 1;

    static void describe(platform::Describe<mirror>& d);
    void start() override;
    void on_pre_render() override;
};

}  // namespace fireline
