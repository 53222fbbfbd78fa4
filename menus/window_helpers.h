// Small helpers the main menu's files share: showing, hiding and finding its windows.
#pragma once

#include <string_view>

#include "platform/core/game_object.h"
#include "platform/ui/button.h"

namespace kw::menu {

// "Shown" is the window's own flag: a window inside a hidden parent still counts as open.
inline bool shown(const Ref<GameObject>& object) {
    GameObject* o = object.get();
    return o && o->activeSelf();
}

// Depth first below `root`, hidden objects included, in hierarchy order.
inline GameObject* findBelow(const GameObject& root, std::string_view name) {
    for (int i = 0; i < root.childCount(); ++i) {
        GameObject* c = root.child(i);
        if (c->name() == name)
            return c;
        if (GameObject* found = findBelow(*c, name))
            return found;
    }
    return nullptr;
}

// The same below a root that may be missing.
inline GameObject* findBelow(GameObject* root, std::string_view name) {
    return root ? findBelow(*root, name) : nullptr;
}

inline void setInteractable(const Ref<Button>& button, bool interactable) {
    if (Button* b = button.get())
        b->interactable = interactable;
}

}  // namespace kw::menu
