// A group setting the transparency, interactivity and hit-blocking of a whole widget subtree.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// What the enabled groups on an object and its ancestors allow together: their alphas multiply,
// and each flag holds only when every group has it set.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;  // false: nothing in the subtree is hit by pointer rays
};

// One group per object counts; the first is used.
class WidgetGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void describe(TypeBuilder<WidgetGroup>& t) {
        t.field("alpha", &WidgetGroup::alpha)
            .field("interactable", &WidgetGroup::interactable)
            .field("blocksRaycasts", &WidgetGroup::blocksRaycasts);
    }

    // `outer` narrowed by this group (unchanged when the group is disabled).
    GroupState apply(GroupState outer) const;
};

// The combined state of every enabled group on `object` and above it.
GroupState groupStateOf(const GameObject& object);

}  // namespace kw
