#pragma once
// The root of a screen-space UI: content is authored for a reference resolution and scaled to the real screen.

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/rect_transform.h"

namespace platform {

template <class T>
class Describe;

class Canvas : public Component {
public:
    Vec2 referenceResolution{1920, 1080};
    // 0 matches the width, 1 the height; in between a weighted geometric mean of the two ratios.
    float matchWidthOrHeight = 0.5f;
    // The whole reference size always fits on screen (the smaller of the two ratios, so at any aspect a centred
    // layout is never cut off); matchWidthOrHeight is then unused.
    bool expand = false;
    // Higher orders draw on top and get the pointer first.
    int sortingOrder = 0;

    static void describe(Describe<Canvas>& d);
    void on_enable() override;
    void on_disable() override;

    // Screen pixels per canvas unit.
    float scale_factor() const;
    // The whole screen, in canvas units with the origin at the bottom left.
    UiFrame root_frame() const;
    // Enabled, on an active object and not destroyed.
    bool shown() const { return shown_; }

    // Bad reference sizes fall back to 1920 x 1080 and a bad match to 0.5 so the UI still shows.
    static float scale_for(Vec2 screen, Vec2 reference, float match, bool expand = false);

private:
    bool shown_ = false;
    // The scale last worked out (two logarithms and an exponential) and what it was made from, compared bit
    // for bit: every walk of the interface asks for it.
    struct ScaleKey {
        float screen_w, screen_h, ref_x, ref_y, match;
        int expand;
    };
    mutable ScaleKey scale_made_from_{};
    mutable float kept_scale_ = 0;
    mutable bool scale_kept_ = false;
};

}  // namespace platform
