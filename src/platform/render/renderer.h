#pragma once
// A front end that draws the world once a frame (the SDL renderer); the headless build has none.

namespace platform {

class World;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(World& world) = 0;
};

}  // namespace platform
