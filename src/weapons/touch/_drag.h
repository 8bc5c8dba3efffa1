#pragma once
// The holder of the weapon assembly: while zoomed in, a drag moves the whole weapon.

#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class _drag : public platform::Component, public state::_drag {
public:
    platform::Vec3 screenPoint{0, 0, 0};
    platform::Vec3 offset{0, 0, 0};

    static void describe(platform::Describe<_drag>& d);

    void on_enable() override;
    void start() override;

    // Every dragged body back where it was made: the zoom's widest view centres the weapon again.
    static void recentre_all(platform::World& w);

    void OnMouseDown();
    void OnMouseDrag();
    void OnMouseUp();

    // The share of the gun's picture on screen were it moved by this many pixels (1 for a gun bigger than the
    // view that fills it); a drag stops where it would fall below kKeptInView.
    float share_in_view(float shift_x, float shift_y) const;
    static constexpr float kKeptInView = 0.5f;

private:
    platform::Vec3 home_{0, 0, 0};
    bool has_home_ = false;
};

}  // namespace fireline
