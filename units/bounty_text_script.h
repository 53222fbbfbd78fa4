// The floating number over a unit (bounty, critical hit, heal): faces the view, fades out over
// 20 frames and removes itself.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class BountyTextScript : public Component {
public:
    float lerpAmount = 0;

    static void describe(TypeBuilder<BountyTextScript>& t);

    void start() override;
    Routine TextAnim();
};

}  // namespace kw
