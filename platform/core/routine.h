// Timed routines: C++20 coroutines owned by a component that wait on game time, real time,
// frames or conditions, and are resumed by the engine's scheduler in a fixed order.
#pragma once

#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kw {

class Component;
class Scheduler;
struct RoutineState;

// The return type of a routine body:
//     Routine BuildTimer() { while (t > 0) { ...; co_await nextFrame(); } }
// A Routine does nothing until a component starts it; a routine that is never started
// is destroyed with its Routine object.
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // `co_await child()` inside a routine starts the child on the same component and resumes
    // the caller when the child has finished.
    struct ChildAwaiter;
    inline ChildAwaiter operator co_await() &&;

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && {
    return ChildAwaiter{std::move(*this)};
}

// Identifies a started routine; reads as not running once it has finished or been stopped.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
};

// Awaitables. Each wait lasts at least until the next frame.
struct WaitGameSeconds {  // game time: stands still while the time scale is 0
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct WaitRealSeconds {  // real time: runs on while the game is paused
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct WaitEndOfFrame {  // after every update of this frame, before destruction and rendering
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct WaitCondition {  // tested once per frame, from the next frame on
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline WaitGameSeconds waitSeconds(double seconds) {
    return {seconds};
}
inline WaitRealSeconds waitRealSeconds(double seconds) {
    return {seconds};
}
inline WaitNextFrame nextFrame() {
    return {};
}
inline WaitEndOfFrame endOfFrame() {
    return {};
}
inline WaitCondition waitUntil(std::function<bool()> condition) {
    return {std::move(condition)};
}

enum class WaitKind : uint8_t { None, GameTime, RealTime, NextFrame, EndOfFrame, Condition, Child };

struct RoutineState {
    Routine::Handle handle;
    Scheduler* scheduler = nullptr;
    Component* owner = nullptr;
    std::string name;
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 while the slot is free
    WaitKind wait = WaitKind::None;
    bool running = false;
    bool cancelled = false;
    double wakeAt = 0;
    uint64_t waitSeq = 0;
    uint64_t waitFrame = 0;
    std::function<bool()> condition;
    RoutineHandle parent;
};

// Owns every running routine of an engine. The frame's routine phase resumes, in the order
// in which they began waiting: next-frame waits, game-time and real-time waits that are due,
// and conditions that hold. End-of-frame waits run in their own phase. A wait registered in
// a frame is never resumed in that same frame.
class Scheduler {
public:
    struct Clocks {
        uint64_t frame = 0;
        double gameTime = 0;
        double realTime = 0;
    };

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    RoutineHandle start(Component& owner, std::string name, Routine routine,
                        RoutineHandle parent = {});
    void stop(RoutineHandle handle);
    void stopNamed(const Component& owner, std::string_view name);
    void stopAll(const Component& owner);
    size_t countOwned(const Component& owner) const;
    // Drops the bookkeeping of a component that is going away (after stopAll).
    void forget(const Component& owner) { owned_.erase(&owner); }
    bool isRunning(RoutineHandle handle) const { return resolve(handle) != nullptr; }
    const RoutineState* state(RoutineHandle handle) const { return resolve(handle); }

    void runDue(const Clocks& clocks);
    void runEndOfFrame(const Clocks& clocks);

    void setClocks(const Clocks& clocks) { clocks_ = clocks; }
    size_t liveCount() const { return live_; }
    size_t pendingWaits() const;

    // Reporting of routines that ended with an exception; the engine logs them.
    std::function<void(const RoutineState&, const std::string&)> onError;

private:
    friend struct WaitGameSeconds;
    friend struct WaitRealSeconds;
    friend struct WaitNextFrame;
    friend struct WaitEndOfFrame;
    friend struct WaitCondition;
    friend struct Routine::ChildAwaiter;

    struct Entry {
        double at;
        uint64_t seq;
        uint32_t index;
        uint32_t generation;
    };
    static bool later(const Entry& a, const Entry& b) {
        return a.at > b.at || (a.at == b.at && a.seq > b.seq);
    }

    RoutineState* resolve(RoutineHandle h) const;
    RoutineState* resolve(const Entry& e) const;
    RoutineState& allocate();
    void release(RoutineState& s);
    void resume(RoutineState& s);
    void finish(RoutineState& s);
    void registerWait(RoutineState& s, WaitKind kind, double at);
    void popDue(std::vector<Entry>& heap, double now);

    std::deque<RoutineState> states_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    uint64_t seq_ = 0;
    Clocks clocks_;
    std::vector<Entry> gameHeap_, realHeap_, frameWaits_, endOfFrame_;
    std::vector<Entry> due_, keep_, deferred_;
    std::unordered_map<const Component*, std::vector<RoutineHandle>> owned_;
};

}  // namespace kw
