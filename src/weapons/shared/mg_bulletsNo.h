#pragma once
// The machine-gun and belt-fed ammunition counter on "gui_bullets": rounds left (chamber included) over the
// capacity of the gun on screen, written into "txt_bullets_num" every frame.

#include <string>

#include "platform/registry.h"

namespace fireline {

class mg_bulletsNo : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static int Bullets;
    static int max_bullets;

    int brojMetkova = 0;  // this gun's capacity, from the template

    static void describe(platform::Describe<mg_bulletsNo>& d);
    void start() override;
    void update() override;

    void dec_bulets();
    void set_bulets(int i);
    static void inc_bulets();

    // Shared by the four counters: "left/capacity", no spaces, no grouping.
    static std::string count_text(int left, int capacity);
    // Writes the count into "txt_bullets_num"; false when there is no such object (or it has no text).
    static bool show_count(platform::World& w, int left, int capacity);
    // The start step of every counter: complains once when the label is missing.
    static void check_label(platform::World& w);

private:
    void inc() { inc_bulets(); }
};

}  // namespace fireline
