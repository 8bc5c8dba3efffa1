#pragma once
// The gun view's own backdrop while neither background picture is switched on: a range's concrete block wall
// under a warm lamp whose pool lies behind the gun's middle, a darker floor, the wooden bench's edge along the
// bottom and a vignette, painted once at the size it is shown at.

#include "platform/image/picture.h"
#include "platform/res/assets.h"

namespace fireline {

// width x height, opaque; the same size always paints the same pixels.
platform::Picture paint_studio_wall(int width, int height);

// The wall as a sprite for the camera's background plane: at zoom 1 it covers a view of half-height
// `ortho_size` exactly, one picture pixel to one screen pixel, from a plane scaled by `plane_scale`.
platform::SpriteRef studio_wall_sprite(int width, int height, float ortho_size, float plane_scale);

}  // namespace fireline
