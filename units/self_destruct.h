// Removes an effect object a set time after it starts.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class SelfDestruct : public Component {
public:
    float selfdestruct_in = 4;  // game seconds; 0 keeps the object

    static void describe(TypeBuilder<SelfDestruct>& t);

    void start() override;
};

}  // namespace kw
