// The slot table behind weak handles.
#include "platform/core/object.h"

namespace kw {

ObjectTable& ObjectTable::instance() {
    static ObjectTable table;
    return table;
}

ObjectId ObjectTable::add(Object* object) {
    ObjectTable& t = instance();
    uint32_t index;
    if (!t.free_.empty()) {
        index = t.free_.back();
        t.free_.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots_.size());
        t.slots_.push_back({});
    }
    Slot& slot = t.slots_[index];
    slot.object = object;
    if (++slot.generation == 0)
        slot.generation = 1;
    ++t.live_;
    return {index, slot.generation};
}

void ObjectTable::remove(ObjectId id) {
    ObjectTable& t = instance();
    if (id.index >= t.slots_.size())
        return;
    Slot& slot = t.slots_[id.index];
    if (slot.generation != id.generation || slot.object == nullptr)
        return;
    slot.object = nullptr;
    // Bump now so that handles read empty even before the slot is reused.
    if (++slot.generation == 0)
        slot.generation = 1;
    t.free_.push_back(id.index);
    --t.live_;
}

}  // namespace kw
