#pragma once
// The rifle ammunition counter on "gui_bullets": a fixed 30-round capacity, nothing refills it.

#include "platform/registry.h"

namespace fireline {

class bulletSS : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static int Bullets;
    static int max_bullets;

    static void describe(platform::Describe<bulletSS>& d);
    void start() override;
    void update() override;

    void dec_bulets();
    void set_bulets(int i);
    static void inc_bulets();

private:
    void inc() { inc_bulets(); }
};

}  // namespace fireline
