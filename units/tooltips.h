// The armour tooltip of the showcase: a panel explaining the armour type of the touched unit.
#pragma once

#include <string>

#include "platform/core/component_type.h"

namespace kw {

class Text;

// Sits on a showcase entry. The tooltip is the second child of the entry's grandparent, and its
// children 0 to 6 are the panels of Medium, Heavy, Light, Fortified, Hero, Unarmored and
// Invulnerable armour; the entry's second child shows the armour name. Closing the tooltip is
// left to the tooltip's own controls.
class Tooltips : public Component {
public:
    Ref<GameObject> tooltip;
    Ref<GameObject> tooltipMediumArmor;
    Ref<GameObject> tooltipHeavyArmor;
    Ref<GameObject> tooltipLightArmor;
    Ref<GameObject> tooltipFortifiedArmor;
    Ref<GameObject> tooltipHeroArmor;
    Ref<GameObject> tooltipUnarmored;
    Ref<GameObject> tooltipInvulnerable;
    Ref<GameObject> target;
    Ref<Text> targetArmor;

    static void describe(TypeBuilder<Tooltips>& t);

    void start() override;
    // Shows the tooltip and the panel of the armour the entry shows; `text` is not read, the
    // entry's own armour text is.
    void DisplayTooltip(std::string text);
};

}  // namespace kw
