#pragma once
// The range: with its switch on, a paper target downrange seen through a spotting scope in a corner of the gun
// view. Every shot the gun fires leaves a hole where the gun's shot cone puts it (guns/shot_cone). Off, it
// draws nothing and takes nothing from the world's random source, so the gun view is as it was.

#include <cstdint>
#include <vector>

#include "guns/shot_cone.h"
#include "platform/image/picture.h"
#include "platform/registry.h"
#include "platform/ui/graphic.h"

namespace fireline {

// The settings entry of the range target's switch (checkKontrole).
inline constexpr std::size_t kTargetSwitch = 17;

class range_target : public platform::Component {
public:
    platform::Ref<platform::GameObject> scope;  // the inset, shown while the switch is on
    platform::Ref<platform::RawImage> picture;  // the scope's picture: range, paper, holes
    platform::Ref<platform::Text> score;        // the score of the holes on the paper

    // Read by the drills: every hole since the paper was last changed, oldest first; and the rounds seen.
    std::vector<Hole> holes;
    std::vector<std::uint64_t> hole_frames;  // the frame of each hole
    int total = 0;
    // Holes from this index on belong to a running drill: never trimmed, and the index follows a trim. npos
    // while no drill runs.
    std::size_t drill_from = npos;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    static void describe(platform::Describe<range_target>& d);
    void on_enable() override;
    void update() override;

    bool on() const;
    // A fresh paper (a new gun, a drill's start).
    void new_paper();
    // The gun's row in the table; null when no gun is up.
    const GunRow* gun() const;

    // A paper holds what a long session puts on it: at kPaperHoles the oldest kTrimmedHoles go, but none a drill reads.
    static constexpr std::size_t kPaperHoles = 4000, kTrimmedHoles = 1000;
    void make_room();

    // The scope's picture of a paper with these holes, `size` pixels square (what the scope shows).
    static platform::Picture paint(int size, const std::vector<Hole>& holes);

private:
    void shot(const GunRow& gun);
    void show();
    int seen_ = -1;  // the lifetime round count last looked at
    ShotCone cone_;
    std::string gun_slug_;
};

}  // namespace fireline
