#pragma once
// One rule frames every gun in the gun view: its length on screen (everything it draws across) follows its real
// length (the gun table) between 45 and 66% of the view's width, its bore sits on a baseline common to all guns, and
// everything it draws keeps clear of the HUD, centred in the space the HUD leaves.

#include "platform/math.h"
#include "platform/ui/rect_transform.h"

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace fireline {

struct GunRow;

struct GunFrameInput {
    platform::UiRect view;   // the whole screen, pixels (y up)
    platform::UiRect free;   // the part the HUD leaves
    platform::UiRect drawn;  // everything the gun draws, now or later, at its current placement
    float length = 0;        // its length on screen now: everything it draws, across
    float bore_y = 0;        // the bore's height on screen now
    platform::Vec2 origin;   // the gun's origin on screen, which the scale turns about
    float length_share = 0;  // wanted length as a share of the view's width
};

struct GunFrame {
    float scale = 1;       // times the gun's present scale
    platform::Vec2 shift;  // on screen, pixels, after scaling
};

// The shares of the view's width the shortest and the longest gun of the table take. The top is what the guns with
// the deepest belts reach at 16:9 on the baseline, so at that shape every gun gets its own length and longer guns
// always show longer.
constexpr float kShortestShare = 0.45f;
constexpr float kLongestShare = 0.66f;
// The share of the view's width a gun of this real length takes, among the lengths of the table.
float gun_length_share(int length_mm, int shortest_mm, int longest_mm);
// The baseline's height inside the free space, as a share from its bottom: belts and grips hang further below the
// bore than sights and covers stand above it.
constexpr float kBaseline = 0.65f;
GunFrame frame_gun(const GunFrameInput& in);

// The gun view's own set-up: measures the HUD and the gun in the world and
// moves and scales the gun.
void frame_gun_in_view(platform::World& w, platform::GameObject& gun, const GunRow& row);

}  // namespace fireline
