// Weak handles: every game object and component registers in a slot table, and a Ref<T>
// reads empty once its target has been destroyed, instead of dangling.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kw {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const ObjectId&) const = default;
};

class Object;

// Process-wide table of live objects. Slots are reused with a new generation, so an old id
// never resolves to a newer object. Main thread only, like everything in the engine.
class ObjectTable {
public:
    static ObjectId add(Object* object);
    static void remove(ObjectId id);
    static Object* get(ObjectId id) {
        auto& slots = instance().slots_;
        if (id.index >= slots.size())
            return nullptr;
        const Slot& slot = slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    static size_t liveCount() { return instance().live_; }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 0;
    };
    static ObjectTable& instance();
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

// Base of everything a Ref can point at.
class Object {
public:
    Object() : id_(ObjectTable::add(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectTable::remove(id_); }
    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

// A weak handle to an object or component. Comparing two Refs compares identity; a Ref to a
// destroyed target compares equal to an empty Ref, as the target no longer exists.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return static_cast<T*>(ObjectTable::get(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    ObjectId id_;
};

}  // namespace kw
