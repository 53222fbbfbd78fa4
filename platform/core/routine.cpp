// The scheduler of timed routines.
#include "platform/core/routine.h"

#include <algorithm>

#include "platform/core/component.h"

namespace kw {

namespace {
// Game time is a sum of frame steps; this absorbs its rounding so that 30 steps of 1/60 s
// satisfy a 0.5 s wait.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

// The current frame is destroyed before the other one is taken over, and the source is emptied so
// that each frame keeps a single owner. Without the self check, an object assigned to itself would
// destroy its own frame.
Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

// Routines that are still suspended are destroyed without being resumed, so the rest of their
// bodies does not run. Free slots have generation 0 and are skipped.
Scheduler::~Scheduler() {
    for (RoutineState& s : states_)
        if (s.generation != 0 && s.handle)
            s.handle.destroy();
}

// A handle is valid only while its generation matches the slot's, so handles kept after a routine
// ends yield null. Callers resolve again after anything that may have run a routine.
RoutineState* Scheduler::resolve(RoutineHandle h) const {
    if (h.generation == 0 || h.index >= states_.size())
        return nullptr;
    const RoutineState& s = states_[h.index];
    return s.generation == h.generation ? const_cast<RoutineState*>(&s) : nullptr;
}

RoutineState* Scheduler::resolve(const Entry& e) const {
    return resolve(RoutineHandle{e.index, e.generation});
}

RoutineState& Scheduler::allocate() {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(states_.size());
        states_.emplace_back();
        states_.back().generation = 0;
    }
    RoutineState& s = states_[index];
    s = RoutineState{};
    s.index = index;
    s.scheduler = this;
    // Unique per start, so a handle to a finished routine never names its slot's next tenant.
    s.generation = static_cast<uint32_t>(++seq_);
    // 0 marks a free slot, so it is skipped when the low 32 bits of `seq_` wrap round to it.
    if (s.generation == 0)
        s.generation = static_cast<uint32_t>(++seq_);
    ++live_;
    return s;
}

// Queue entries that name this routine are left where they are. Clearing the generation makes them
// stale, and the run passes drop them when they reach them.
void Scheduler::release(RoutineState& s) {
    if (s.handle)
        s.handle.destroy();
    s.handle = {};
    s.condition = nullptr;
    s.owner = nullptr;
    s.name.clear();
    s.generation = 0;
    free_.push_back(s.index);
    --live_;
}

// Runs the routine up to its first wait before returning. The handle comes back empty if there was
// no body or if the routine ended within that first step.
RoutineHandle Scheduler::start(Component& owner, std::string name, Routine routine,
                               RoutineHandle parent) {
    Routine::Handle h = routine.release();
    if (!h)
        return {};
    RoutineState& s = allocate();
    s.handle = h;
    s.owner = &owner;
    s.name = std::move(name);
    s.parent = parent;
    h.promise().state = &s;
    RoutineHandle handle{s.index, s.generation};
    std::vector<RoutineHandle>& mine = owned_[&owner];
    // Handles of finished routines are pruned only when the list is about to grow, from 8 entries
    // up, which bounds the list without a scan on each start.
    if (mine.size() >= 8 && mine.size() == mine.capacity())
        std::erase_if(mine, [this](RoutineHandle r) { return !resolve(r); });
    // Recorded before the first step, so that a body calling `stopAll` on its own component finds
    // itself in the list.
    mine.push_back(handle);
    resume(s);
    return resolve(handle) ? handle : RoutineHandle{};
}

void Scheduler::resume(RoutineState& s) {
    s.wait = WaitKind::None;
    s.running = true;
    s.handle.resume();
    // The body may have started or stopped other routines; `states_` is a deque, so `s`
    // is still this routine's slot.
    s.running = false;
    if (s.handle.done() || s.cancelled) {
        finish(s);
    }
}

void Scheduler::finish(RoutineState& s) {
    // An exception also ends the body, so a failed child still counts as completed and wakes its
    // parent. A cancelled one does not.
    bool completed = s.handle.done() && !s.cancelled;
    if (s.handle.done() && s.handle.promise().error && onError) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(s.handle.promise().error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        onError(s, what);
    }
    // Copied first, because `release` gives the slot back for reuse.
    RoutineHandle parent = s.parent;
    release(s);
    if (!completed)
        return;
    // A parent waiting on this child continues from the next frame's routine phase.
    if (RoutineState* p = resolve(parent); p && p->wait == WaitKind::Child)
        registerWait(*p, WaitKind::NextFrame, 0);
}

void Scheduler::stop(RoutineHandle handle) {
    RoutineState* s = resolve(handle);
    if (!s)
        return;
    // A frame must not be destroyed while its body is executing, so a running routine is only
    // marked here; `resume` finishes it once control returns.
    if (s->running) {
        s->cancelled = true;  // freed when its body next suspends
        return;
    }
    release(*s);
}

void Scheduler::stopNamed(const Component& owner, std::string_view name) {
    auto it = owned_.find(&owner);
    if (it == owned_.end())
        return;
    std::vector<RoutineHandle> mine = it->second;  // stopping may start others
    for (RoutineHandle h : mine)
        if (RoutineState* s = resolve(h); s && s->name == name)
            stop(h);
}

void Scheduler::stopAll(const Component& owner) {
    auto it = owned_.find(&owner);
    if (it == owned_.end())
        return;
    // The list is taken out first, so stopping routines cannot change it during the loop.
    std::vector<RoutineHandle> mine;
    mine.swap(it->second);
    for (RoutineHandle h : mine)
        stop(h);
    // A routine that stopped its own component is freed when its current step ends.
    for (RoutineHandle h : mine)
        if (resolve(h))
            owned_[&owner].push_back(h);
}

size_t Scheduler::countOwned(const Component& owner) const {
    auto it = owned_.find(&owner);
    if (it == owned_.end())
        return 0;
    size_t n = 0;
    for (RoutineHandle h : it->second)
        if (RoutineState* s = resolve(h); s && !s->cancelled)
            ++n;
    return n;
}

void Scheduler::registerWait(RoutineState& s, WaitKind kind, double at) {
    s.wait = kind;
    s.wakeAt = at;
    // A fresh number per wait makes entries from the routine's earlier waits stale, even though
    // its generation is unchanged.
    s.waitSeq = ++seq_;
    s.waitFrame = clocks_.frame;
    Entry e{at, s.waitSeq, s.index, s.generation};
    switch (kind) {
        case WaitKind::GameTime:
            gameHeap_.push_back(e);
            std::push_heap(gameHeap_.begin(), gameHeap_.end(), later);
            break;
        case WaitKind::RealTime:
            realHeap_.push_back(e);
            std::push_heap(realHeap_.begin(), realHeap_.end(), later);
            break;
        case WaitKind::NextFrame:
        case WaitKind::Condition:
            frameWaits_.push_back(e);
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(e);
            break;
        // Nothing is queued for a child wait; `finish` turns it into a next-frame wait when the
        // child completes.
        case WaitKind::Child:
        case WaitKind::None:
            break;
    }
}

// Moves the entries that have come due into `due_`. With a wait due at 0.5 and a clock that has
// summed to 0.49999999, the tolerance still lets it through.
void Scheduler::popDue(std::vector<Entry>& heap, double now) {
    while (!heap.empty() && heap.front().at <= now + kTimeEpsilon) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Entry e = heap.back();
        heap.pop_back();
        RoutineState* s = resolve(e);
        if (!s || s->waitSeq != e.seq)
            continue;  // stopped, or waiting on something else now
        // A wait begun this frame may not end in it, even with zero seconds. Such entries are set
        // aside and pushed back after the loop; returned at once, they would be popped again
        // without end.
        if (s->waitFrame >= clocks_.frame)
            deferred_.push_back(e);
        else
            due_.push_back(e);
    }
    for (const Entry& e : deferred_) {
        heap.push_back(e);
        std::push_heap(heap.begin(), heap.end(), later);
    }
    deferred_.clear();
}

void Scheduler::runDue(const Clocks& clocks) {
    clocks_ = clocks;
    due_.clear();
    keep_.clear();
    for (const Entry& e : frameWaits_) {
        RoutineState* s = resolve(e);
        if (!s || s->waitSeq != e.seq)
            continue;
        // A wait begun this frame, or a condition that does not hold yet, waits on.
        bool ready = s->waitFrame < clocks_.frame &&
                     (s->wait == WaitKind::NextFrame || (s->condition && s->condition()));
        (ready ? due_ : keep_).push_back(e);
    }
    frameWaits_.swap(keep_);
    popDue(gameHeap_, clocks_.gameTime);
    popDue(realHeap_, clocks_.realTime);
    // Routines resume in the order their waits began, whatever the kind or deadline: a timer with
    // number 5 runs before a next-frame wait with number 9.
    std::sort(due_.begin(), due_.end(),
              [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
    // Resuming may register new frame waits; `due_` is a private copy for this pass.
    std::vector<Entry> batch;
    batch.swap(due_);
    for (const Entry& e : batch) {
        RoutineState* s = resolve(e);
        // Checked again because a routine resumed earlier in this batch may have stopped this one.
        if (!s || s->waitSeq != e.seq || s->running)
            continue;
        // Cleared before resuming, since the body may store a new condition that a later reset
        // would wipe out.
        s->condition = nullptr;
        resume(*s);
    }
    batch.clear();
    due_.swap(batch);  // keep the capacity
}

void Scheduler::runEndOfFrame(const Clocks& clocks) {
    clocks_ = clocks;
    std::vector<Entry> batch;
    // Waits registered during this pass land in the emptied list and run in the next pass. There
    // is no frame test here, so a wait begun earlier in the frame ends in the same frame.
    batch.swap(endOfFrame_);
    for (const Entry& e : batch) {
        RoutineState* s = resolve(e);
        if (!s || s->waitSeq != e.seq || s->running)
            continue;
        resume(*s);
    }
    batch.clear();
    if (endOfFrame_.empty())
        endOfFrame_.swap(batch);
}

// Counts queue entries, including stale ones not yet dropped; parents waiting on a child are not
// counted.
size_t Scheduler::pendingWaits() const {
    return gameHeap_.size() + realHeap_.size() + frameWaits_.size() + endOfFrame_.size();
}

void WaitGameSeconds::await_suspend(Routine::Handle h) {
    RoutineState& s = *h.promise().state;
    s.scheduler->registerWait(s, WaitKind::GameTime, s.scheduler->clocks_.gameTime + seconds);
}

void WaitRealSeconds::await_suspend(Routine::Handle h) {
    RoutineState& s = *h.promise().state;
    s.scheduler->registerWait(s, WaitKind::RealTime, s.scheduler->clocks_.realTime + seconds);
}

void WaitNextFrame::await_suspend(Routine::Handle h) {
    RoutineState& s = *h.promise().state;
    s.scheduler->registerWait(s, WaitKind::NextFrame, 0);
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) {
    RoutineState& s = *h.promise().state;
    s.scheduler->registerWait(s, WaitKind::EndOfFrame, 0);
}

void WaitCondition::await_suspend(Routine::Handle h) {
    RoutineState& s = *h.promise().state;
    // Moved into the slot, where `runDue` evaluates it. It is not tested at this point, so a
    // condition that already holds still suspends the routine.
    s.condition = std::move(condition);
    s.scheduler->registerWait(s, WaitKind::Condition, 0);
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    RoutineState& p = *parent.promise().state;
    Scheduler& sched = *p.scheduler;
    RoutineHandle self{p.index, p.generation};
    // The child shares the parent's owner, so `stopAll` on that component reaches both. During
    // this call the parent's wait is still None, so a child that ends at once does not queue a
    // wake-up for it.
    RoutineHandle started = sched.start(*p.owner, {}, std::move(child), self);
    if (!started)
        return false;          // the child finished without waiting: carry on at once
    p.wait = WaitKind::Child;  // resumed when the child finishes
    return true;
}

}  // namespace kw
