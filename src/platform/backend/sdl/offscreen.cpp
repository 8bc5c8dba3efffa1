#include "platform/backend/sdl/offscreen.h"

#include <SDL.h>

#include "platform/world.h"

namespace platform {

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (sdl_) renderer_ = std::make_unique<SdlRenderer>(sdl_);
}

OffscreenTarget::~OffscreenTarget() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenTarget::attach(World& w) {
    if (!renderer_) return;
    w.set_screen(width_, height_);
    renderer_->attach(w);
}

}  // namespace platform
