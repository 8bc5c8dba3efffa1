#pragma once
// The holder of the weapon assembly: while zoomed in, a drag moves the whole weapon.

#include "platform/registry.h"

namespace fireline {

class _drag : public platform::Component {
public:
    platform::Vec3 screenPoint{0, 0, 0};
    platform::Vec3 offset{0, 0, 0};

    // Class-wide state other parts read and write directly.
    static bool prstDole;

    static void describe(platform::Describe<_drag>& d);

    void on_enable() override;
    void start() override;

    void OnMouseDown();
    void OnMouseDrag();
    void OnMouseUp();
};

}  // namespace fireline
