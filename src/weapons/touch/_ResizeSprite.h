#pragma once
// Scales a sprite once at start so that it covers the screen.

#include "platform/registry.h"

namespace fireline {

class _ResizeSprite : public platform::Component {
public:
    static void describe(platform::Describe<_ResizeSprite>& d);
    void start() override { Resize(); }
    void Resize();
};

}  // namespace fireline
