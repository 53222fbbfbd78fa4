// Combining nested widget groups.
#include "platform/ui/widget_group.h"

#include "platform/core/game_object.h"

namespace kw {

// Combines nested groups by walking from an object up through its parents, starting at full alpha
// with both flags set. Disabled groups change nothing; two enabled groups of alpha 0.5 give 0.25.
GroupState WidgetGroup::apply(GroupState outer) const {
    if (!enabled())
        return outer;
    outer.alpha *= alpha;
    outer.interactable = outer.interactable && interactable;
    outer.blocksRaycasts = outer.blocksRaycasts && blocksRaycasts;
    return outer;
}

GroupState groupStateOf(const GameObject& object) {
    GroupState state;
    for (const GameObject* o = &object; o; o = o->parent())
        if (const WidgetGroup* group = o->getComponent<WidgetGroup>())
            state = group->apply(state);
    return state;
}

}  // namespace kw
