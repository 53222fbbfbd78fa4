// A placeholder unit that turns into a random unit of its tier when it is placed.
#pragma once

#include <vector>

#include "platform/core/component_type.h"

namespace kw {

class RandomChooserScript : public Component {
public:
    std::vector<Ref<GameObject>> tierUnits;  // object templates

    static void describe(TypeBuilder<RandomChooserScript>& t);

    void start() override;
};

}  // namespace kw
