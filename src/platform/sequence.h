#pragma once
// Timed sequences: C++20 coroutines owned by a component and resumed by the world once a frame.
//
//   Sequence reload() { play("clip_down"); co_await wait_seconds(0.8); play("clip_up"); }
//   start_sequence(reload());
//
// A started sequence runs at once up to its first wait. It ends when it returns, when its component's object is
// deactivated or destroyed, or when it is stopped by handle.

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

class Component;
class World;

struct WaitState {
    enum class Kind { none, game_time, real_time, next_frame, end_of_frame, until, sequence };
    Kind kind = Kind::none;
    double until = 0;            // game or real time to reach
    std::uint64_t frame = 0;     // first frame that may resume it: never the frame the wait began in
    std::uint64_t sequence = 0;  // the child sequence awaited
    std::function<bool()> pred;  // condition (also used for downloads and scene loads)
};

class Sequence {
public:
    struct promise_type {
        WaitState wait;
        Component* owner = nullptr;
        World* world = nullptr;
        std::uint64_t id = 0;
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() { reset(); }

    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

    // Awaiting a sequence inside another starts it for the same component and waits until it ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

// The waits. Each is resumed by the world in the frame step for sequences (or at the end of the frame).
struct WaitAwaiter {
    WaitState::Kind kind;
    double amount = 0;
    std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

inline WaitAwaiter wait_seconds(double s) { return {WaitState::Kind::game_time, s, {}}; }
inline WaitAwaiter wait_realtime(double s) { return {WaitState::Kind::real_time, s, {}}; }
inline WaitAwaiter next_frame() { return {WaitState::Kind::next_frame, 0, {}}; }
inline WaitAwaiter end_of_frame() { return {WaitState::Kind::end_of_frame, 0, {}}; }
inline WaitAwaiter wait_until(std::function<bool()> pred) { return {WaitState::Kind::until, 0, std::move(pred)}; }

// Anything asynchronous that reports done() (downloads, scene loads) can be awaited directly.
template <class T>
concept Awaitable = requires(const T& t) {
    { t.done() } -> std::convertible_to<bool>;
};

template <Awaitable T>
WaitAwaiter operator co_await(std::shared_ptr<T> op) {
    return wait_until([op] { return !op || op->done(); });
}

}  // namespace platform
