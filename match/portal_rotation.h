// The turning portal at the minions' end of the lane.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class PortalRotation : public Component {
public:
    float speed = 10;  // degrees per second

    static void describe(TypeBuilder<PortalRotation>& t) {
        t.field("speed", &PortalRotation::speed);
    }

    void update() override;
};

}  // namespace kw
