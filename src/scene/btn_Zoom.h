#pragma once
// The zoom button: steps the view through three magnifications.

#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class btn_Zoom : public platform::Component, public state::btn_Zoom {
public:
    platform::SpriteRef Z0, Z1, Z2;

    static void describe(platform::Describe<btn_Zoom>& d);
    void on_enable() override;
    void start() override;
    void klik_zoom();

private:
    void show(float camera_size, const platform::SpriteRef& picture);
};

}  // namespace fireline
