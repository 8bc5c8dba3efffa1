/*
 * Drives coroutines and delayed calls for components from the world's clock. Starting a sequence
 * runs it to its first co_await, whose awaiter writes a WaitState into the promise; run_sequences
 * later tests that state and resumes the handle. Code resumed here may start or stop other
 * sequences, so stopping only marks slots dead and compact erases them. Call compact outside the
 * loops over the two lists, which walk them by index.
 */
#include "platform/scheduler.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/world.h"

namespace platform {

namespace {
// Slack in seconds for summed frame times that land just short: a wait until 0.8 is over at
// 0.7999999995.
constexpr double kTimeEpsilon = 1e-9;
}

void WaitAwaiter::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    WaitState w;
    w.kind = kind;
    w.frame = p.world->first_resumable_frame();
    // Deadlines are absolute, counted from the moment of suspension: 0.8 s awaited at time 2.0
    // stores 2.8.
    if (kind == WaitState::Kind::game_time) w.until = p.world->time().time + amount;
    if (kind == WaitState::Kind::real_time) w.until = p.world->time().realtime + amount;
    w.pred = std::move(pred);
    p.wait = std::move(w);
}

bool Sequence::ChildAwaiter::await_suspend(Handle parent) {
    World* w = parent.promise().world;
    Scheduler& sched = w->scheduler_;
    // The child runs to its first wait inside this call. That may grow the slot list, but the
    // parent's promise lives in its own coroutine frame and stays put.
    SequenceHandle h = sched.start(parent.promise().owner, Sequence(child));
    child = {};
    // A refused start gives an empty handle and lets the parent go on as well.
    if (!h || !sched.running(h.id)) return false;  // finished at once: carry on without waiting
    WaitState ws;
    ws.kind = WaitState::Kind::sequence;
    ws.sequence = h.id;
    ws.frame = w->first_resumable_frame();
    parent.promise().wait = std::move(ws);
    return true;
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    // Slots hold raw handles, so dropping them without destroy() would leak the coroutine frames.
    for (auto& slot : sequences_)
        if (slot.handle) slot.handle.destroy();
    sequences_.clear();
}

SequenceHandle Scheduler::start(Component* owner, Sequence s) {
    // The handle is owned here from now on: each way out either destroys it or leaves it to a
    // slot.
    auto h = s.release();
    if (!h) return {};
    if (!owner || owner->destroyed_ || !owner->object().active_in_hierarchy()) {
        world_.log().error("Coroutine couldn't be started because the the game object '" +
                           (owner ? owner->object().name() : std::string("?")) + "' is inactive!");
        h.destroy();
        return {};
    }
    const std::uint64_t id = world_.next_id();
    h.promise().owner = owner;
    h.promise().world = &world_;
    h.promise().id = id;
    // The slot must exist before the first resume, because resume finds it again by id and the
    // body may already ask for it.
    sequences_.push_back({h, owner, id});
    resume(sequences_.back());
    return {id};
}

void Scheduler::resume(SequenceSlot& start_slot) {
    // Id and handle are copied because start_slot may dangle once the body has run.
    const std::uint64_t id = start_slot.id;
    auto h = start_slot.handle;
    // While this is set, stop only marks the slot and compact keeps it, so a frame is not
    // destroyed under its own running code.
    start_slot.running = true;
    h.resume();  // may start, stop or reallocate other sequences
    auto it = std::find_if(sequences_.begin(), sequences_.end(), [&](auto& s) { return s.id == id; });
    if (it == sequences_.end()) return;
    it->running = false;
    // The exception sits in the promise, so it has to be logged before the frame is destroyed
    // below.
    if (auto err = h.promise().error) {
        h.promise().error = nullptr;
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            world_.log().error(std::string("sequence: ") + e.what());
        } catch (...) {
            world_.log().error("sequence: unknown exception");
        }
    }
    if (h.done() || it->dead) {
        h.destroy();
        it->handle = {};
        it->dead = true;
    }
}

void Scheduler::shift_game_time(double delta) {
    // Both timed waits use the same field; the kind check leaves real-time deadlines alone.
    for (SequenceSlot& s : sequences_)
        if (!s.dead && s.handle && s.handle.promise().wait.kind == WaitState::Kind::game_time)
            s.handle.promise().wait.until += delta;
    for (InvokeSlot& i : invokes_)
        if (!i.dead) i.due += delta;
}

bool Scheduler::wait_ready(const WaitState& w) const {
    using K = WaitState::Kind;
    const Time& t = world_.time();
    // End-of-frame waits skip the frame check, so one begun during a frame can end with that same
    // frame.
    if (w.kind != K::end_of_frame && t.frame < w.frame) return false;
    switch (w.kind) {
    case K::none: return true;
    case K::game_time: return t.time + kTimeEpsilon >= w.until;
    case K::real_time: return t.realtime + kTimeEpsilon >= w.until;
    case K::next_frame: return true;
    case K::end_of_frame: return true;
    case K::until: return !w.pred || w.pred();
    // An id no longer in the list counts as ended, so compacting a finished child still releases
    // its parent.
    case K::sequence: return !running(w.sequence);
    }
    return true;
}

void Scheduler::run_sequences(bool end_of_frame) {
    // Sequences started during the pass land beyond n and wait for a later pass; they have already
    // run to their first wait.
    const std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n && i < sequences_.size(); ++i) {
        SequenceSlot& s = sequences_[i];
        if (s.dead || s.running || !s.handle) continue;
        const WaitState& w = s.handle.promise().wait;
        if ((w.kind == WaitState::Kind::end_of_frame) != end_of_frame) continue;
        bool ready = false;
        world_.guarded("wait condition", [&] { ready = wait_ready(w); });
        if (!ready) continue;
        // Cleared before resuming, since the body writes its next wait into the same place.
        sequences_[i].handle.promise().wait = {};
        resume(sequences_[i]);
    }
}

void Scheduler::stop(SequenceHandle h) {
    for (auto& s : sequences_)
        if (s.id == h.id && !s.dead) {
            s.dead = true;
            if (!s.running && s.handle) {
                s.handle.destroy();
                s.handle = {};
            }
        }
}

void Scheduler::stop_all_of(const Component* owner) {
    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        auto& s = sequences_[i];
        if (s.owner != owner || s.dead) continue;
        s.dead = true;
        if (!s.running && s.handle) {
            auto h = s.handle;
            // The slot is emptied first because destroying the frame runs destructors of its
            // locals, which may call back into the scheduler.
            s.handle = {};
            h.destroy();
        }
    }
}

bool Scheduler::running(std::uint64_t id) const {
    for (auto& s : sequences_)
        if (s.id == id) return !s.dead;
    return false;
}

std::size_t Scheduler::count() const {
    return static_cast<std::size_t>(
        std::count_if(sequences_.begin(), sequences_.end(), [](auto& s) { return !s.dead; }));
}

void Scheduler::add_invoke(Component* owner, std::function<void()> fn, double due, double rate) {
    invokes_.push_back({owner, std::move(fn), due, rate});
}

void Scheduler::cancel_invokes_of(const Component* owner) {
    for (auto& i : invokes_)
        if (i.owner == owner) i.dead = true;
}

bool Scheduler::has_invokes(const Component* owner) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](auto& i) { return i.owner == owner && !i.dead; });
}

void Scheduler::run_invokes() {
    const double now = world_.time().time;
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (invokes_[i].dead || now + kTimeEpsilon < invokes_[i].due) continue;
        auto fn = invokes_[i].fn;  // the call may add invokes and move the list
        // The next due time counts from the last one, not from now: due 1.0 at rate 0.5, run at
        // 1.02, comes again at 1.5. Updating before the call lets the function cancel itself for
        // good.
        if (invokes_[i].rate > 0) invokes_[i].due += invokes_[i].rate;
        else invokes_[i].dead = true;
        world_.guarded("invoke", fn);
    }
}

void Scheduler::compact() {
    // A dead slot that is still running stays until resume has destroyed its frame.
    std::erase_if(sequences_, [](auto& s) { return s.dead && !s.running; });
    std::erase_if(invokes_, [](auto& i) { return i.dead; });
}

}  // namespace platform
