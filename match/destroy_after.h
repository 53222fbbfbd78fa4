// Removes its object a fixed time after it starts: floating texts and other short-lived copies.
#pragma once

#include "platform/core/component_type.h"
#include "platform/core/engine.h"

namespace kw {

class DestroyAfter : public Component {
public:
    float lifetime = 1.5f;  // game seconds

    static void describe(TypeBuilder<DestroyAfter>& t) {
        t.field("lifetime", &DestroyAfter::lifetime);
    }

    void start() override { engine().destroy(gameObject(), lifetime); }
};

}  // namespace kw
