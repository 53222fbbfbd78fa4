// The price and income gain of one mercenary kind, carried by its template.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// On each mercenary template. Both values are scene settings.
class SendSpecs : public Component {
public:
    int woodCost = 0;  // ore
    int income = 0;    // gold income gained per mercenary, for the rest of the match

    static void describe(TypeBuilder<SendSpecs>& t) {
        t.field("woodCost", &SendSpecs::woodCost).field("income", &SendSpecs::income);
    }

    int WoodCost() const { return woodCost; }
    void WoodCost(int v) { woodCost = v; }
    int Income() const { return income; }
    void Income(int v) { income = v; }
};

}  // namespace kw
