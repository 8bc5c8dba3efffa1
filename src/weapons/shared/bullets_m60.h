#pragma once
// The M60 ammunition counter on "gui_bullets": a fixed 100-round belt box.

#include "platform/registry.h"

namespace fireline {

class bullets_m60 : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static int Bullets;
    static int max_bullets;

    static void describe(platform::Describe<bullets_m60>& d);
    void start() override;
    void update() override;

    void dec_bulets();
    void set_bulets(int i);
    static void inc_bulets();

private:
    void inc() { inc_bulets(); }
};

}  // namespace fireline
