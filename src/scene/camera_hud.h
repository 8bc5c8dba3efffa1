#pragma once
// The gun view's HUD over the camera picture: the MEDIA panel lights the camera mode in force, and soft dark
// shades come up behind the column and the counter while a camera picture plays.

#include <vector>

#include "platform/registry.h"

namespace fireline {

// On the MEDIA panel: the button of the mode in force shows its child "mark" and an amber label.
class camera_mode_mark : public platform::Component {
public:
    platform::Ref<platform::GameObject> camera;  // the DeviceCamera's object
    platform::Ref<platform::GameObject> front, rear, off;

    static void describe(platform::Describe<camera_mode_mark>& d);
    void on_enable() override;
    void update() override;

private:
    void show();
    const char* shown_ = nullptr;
};

// On the gun view's canvas: its shades are shown exactly while a camera feed plays. The column's band reaches
// only as far down as the column's last shown button: blending costs the software frame by the pixel.
class camera_band : public platform::Component {
public:
    std::vector<platform::Ref<platform::GameObject>> shades;
    platform::Ref<platform::GameObject> column, band;

    static void describe(platform::Describe<camera_band>& d);
    void update() override;
};

}  // namespace fireline
