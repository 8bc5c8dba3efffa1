#pragma once
// The rotary-gun ammunition counter on "gui_bullets": a fixed 50-round box; it has no chamber to clear.

#include "platform/registry.h"

namespace fireline {

class bullets_vul : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static int Bullets;
    static int max_bullets;

    static void describe(platform::Describe<bullets_vul>& d);
    void start() override;
    void update() override;

    void dec_bulets();
    void set_bulets(int i);
    static void inc_bulets();

private:
    void inc() { inc_bulets(); }
};

}  // namespace fireline
