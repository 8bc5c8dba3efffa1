#pragma once
// One rule frames every gun in the gun view: its length on screen follows its
// real length (the gun table) between 45 and 75% of the view's width, its bore
// sits on a baseline common to all guns, and everything it draws keeps clear of
// the HUD, centred in the space the HUD leaves.

#include "platform/math.h"
#include "platform/ui/rect_transform.h"

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace fireline {

struct GunFrameInput {
    platform::UiRect view;   // the whole screen, pixels (y up)
    platform::UiRect free;   // the part the HUD leaves
    platform::UiRect drawn;  // everything the gun draws, now or later, at its current placement
    float body_length = 0;   // the body's length on screen now
    float bore_y = 0;        // the bore's height on screen now
    platform::Vec2 origin;   // the gun's origin on screen, which the scale turns about
    float length_share = 0;  // wanted length as a share of the view's width
};

struct GunFrame {
    float scale = 1;       // times the gun's present scale
    platform::Vec2 shift;  // on screen, pixels, after scaling
};

// The share of the view's width a gun of this real length takes, among the
// lengths of the table.
float gun_length_share(int length_mm, int shortest_mm, int longest_mm);
// The baseline's height inside the free space, as a share from its bottom.
constexpr float kBaseline = 0.6f;
GunFrame frame_gun(const GunFrameInput& in);

// The gun view's own set-up: measures the HUD and the gun in the world and
// moves and scales the gun.
void frame_gun_in_view(platform::World& w, platform::GameObject& gun, int length_mm);

}  // namespace fireline
