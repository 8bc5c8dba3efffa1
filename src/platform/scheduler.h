#pragma once
// The world's sequences and delayed calls: started for a component, resumed once a frame in the frame's order,
// ended with their component.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sequence.h"

namespace platform {

class Component;
class World;

class Scheduler {
public:
    explicit Scheduler(World& w) : world_(w) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the sequence up to its first wait; refused (logged) when the owner's object is inactive.
    SequenceHandle start(Component* owner, Sequence s);
    void stop(SequenceHandle h);
    void stop_all_of(const Component* owner);
    bool running(std::uint64_t id) const;
    std::size_t count() const;

    void add_invoke(Component* owner, std::function<void()> fn, double due, double rate);
    void cancel_invokes_of(const Component* owner);
    bool has_invokes(const Component* owner) const;

    // The frame's steps: sequences whose wait is over (the end-of-frame ones, or the others), calls that are due.
    void run_sequences(bool end_of_frame);
    void run_invokes();
    // Game time was moved by delta: every game-time wait and delayed call keeps its distance to it.
    void shift_game_time(double delta);
    // Drops what has ended.
    void compact();
    // Frees every sequence without running any more of it.
    void clear();

private:
    struct SequenceSlot {
        Sequence::Handle handle;
        Component* owner;
        std::uint64_t id;
        bool running = false;
        bool dead = false;
    };
    struct InvokeSlot {
        Component* owner;
        std::function<void()> fn;
        double due;
        double rate;  // <= 0: once
        bool dead = false;
    };

    void resume(SequenceSlot& slot);
    bool wait_ready(const WaitState& w) const;

    World& world_;
    std::vector<SequenceSlot> sequences_;
    std::vector<InvokeSlot> invokes_;
};

}  // namespace platform
