// Listeners of a widget event (a button's click, a text field's edits): functions added by code
// at run time, and calls bound in content to an operation of a scene component.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/fields.h"

namespace kw {

// A call written in content, as a record:
//     {"target": "/StartGameMenu", "component": "UI", "operation": "SinglePlayer", "args": []}
// It calls the operation of that name from the field table of the target's component. With
// "passValue": true the event's value (a text field's text) is the only argument instead of
// "args". Loading checks that the target has the component, the component the operation, and
// that the arguments match its arity.
struct BoundCall {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    Json args = Json::array();
    bool passValue = false;

    // Runs the call; a target gone or an operation that fails is logged and skipped.
    void invoke(const Json* value) const;
};

// Bound calls run first, in content order, then code listeners in the order they were added.
// A listener may add or remove listeners while the event runs: ones added wait for the next
// invoke, ones removed are not called. Assigning an event (a `set` of the field) replaces its
// code listeners too. Copies of an object copy the bound calls (their targets
// inside the copied tree pointing at the copies) but not the code listeners.
template <class... A>
class UiEvent {
public:
    using Listener = std::function<void(A...)>;
    using ListenerId = int;

    std::vector<BoundCall> calls;

    ListenerId addListener(Listener listener) {
        // Added while running: kept aside, so the list being walked never moves.
        (invoking_ > 0 ? added_ : listeners_).push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void removeListener(ListenerId id) {
        for (auto* list : {&listeners_, &added_})
            for (Entry& e : *list)
                if (e.id == id)
                    e.fn = nullptr;
        settle();
    }
    // Removes the code listeners; bound calls stay.
    void removeAllListeners() {
        for (auto* list : {&listeners_, &added_})
            for (Entry& e : *list)
                e.fn = nullptr;
        settle();
    }
    size_t listenerCount() const {
        size_t n = 0;
        for (const auto* list : {&listeners_, &added_})
            for (const Entry& e : *list)
                n += e.fn ? 1 : 0;
        return n;
    }

    void invoke(A... args) {
        if (!calls.empty()) {
            Json value = valueJson(args...);
            for (const BoundCall& call : calls)
                call.invoke(&value);
        }
        ++invoking_;
        for (size_t i = 0, n = listeners_.size(); i < n; ++i) {
            if (!listeners_[i].fn)
                continue;
            // A copy, since the listener may remove itself (destroying the stored function).
            Listener fn = listeners_[i].fn;
            fn(args...);
        }
        --invoking_;
        settle();
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    static Json valueJson() { return nullptr; }
    template <class V>
    static Json valueJson(const V& v) {
        return FieldTraits<std::remove_cvref_t<V>>::toJson(v);
    }
    void settle() {
        if (invoking_ > 0)
            return;
        std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
        for (Entry& e : added_)
            if (e.fn)
                listeners_.push_back(std::move(e));
        added_.clear();
    }
    std::vector<Entry> listeners_;
    std::vector<Entry> added_;
    ListenerId nextId_ = 1;
    int invoking_ = 0;
};

namespace detail {
Json boundCallsToJson(const std::vector<BoundCall>& calls);
std::vector<BoundCall> boundCallsFromJson(const Json& j, const RefResolver& resolver,
                                          size_t valueCount);
void copyBoundCalls(const std::vector<BoundCall>& src, std::vector<BoundCall>& dst,
                    const CloneMap& map);
}  // namespace detail

// Content writes an event as its array of bound calls (null or [] for none).
template <class... A>
struct FieldTraits<UiEvent<A...>> {
    static constexpr bool hasRefs = true;
    static constexpr const char* name = "event";
    static Json toJson(const UiEvent<A...>& e) { return detail::boundCallsToJson(e.calls); }
    static UiEvent<A...> fromJson(const Json& j, const RefResolver& r) {
        UiEvent<A...> e;
        e.calls = detail::boundCallsFromJson(j, r, sizeof...(A));
        return e;
    }
    static void copy(const UiEvent<A...>& s, UiEvent<A...>& d, const CloneMap& m) {
        detail::copyBoundCalls(s.calls, d.calls, m);
    }
};

}  // namespace kw
