// Game objects: naming, activation and the component list.
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace kw {

// Keeps an object's name, tag, components, place in the tree and effective active state in step
// with the engine. The tree itself lives in the transforms, so parent and child lookups go through
// `transform_` and map the result back to its object. Renames and tag changes are stored first and
// then reported along with the old value. A move relinks the object, then passes the scene down
// the subtree, and refreshes the active state last because that depends on both.
GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::isGone(const Component& c) {
    return c.pendingDestroy_;
}

void GameObject::setName(std::string name) {
    if (name == name_)
        return;
    // The old name is kept because the engine is told after the change, when the object itself
    // already carries the new one.
    std::string before = std::move(name_);
    name_ = std::move(name);
    engine_.nameChanged(*this, before);
}

void GameObject::setTag(std::string tag) {
    if (tag == tag_)
        return;
    std::string before = std::move(tag_);
    tag_ = std::move(tag);
    engine_.tagChanged(*this, before);
}

GameObject* GameObject::parent() const {
    Transform* p = transform_.parent();
    return p ? &p->gameObject() : nullptr;
}

GameObject* GameObject::child(int index) const {
    Transform* c = transform_.child(index);
    return c ? &c->gameObject() : nullptr;
}

GameObject* GameObject::findChild(std::string_view path) const {
    Transform* t = transform_.find(path);
    return t ? &t->gameObject() : nullptr;
}

int GameObject::rootIndex() const {
    if (parent())
        return transform_.siblingIndex();
    if (!scene_)
        return 0;
    const auto& roots = scene_->roots_;
    auto it = std::find(roots.begin(), roots.end(), this);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

std::string GameObject::path() const {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = this; o; o = o->parent())
        chain.push_back(o);
    std::string out;
    if (scene_ && scene_->kind() == Scene::Kind::Templates)
        out = "template:";
    for (size_t i = chain.size(); i-- > 0;) {
        // Only the outermost name after the prefix goes without a slash: root A with child B reads
        // "/A/B" in a normal scene and "template:A/B" among the templates.
        if (!(i == chain.size() - 1 && !out.empty()))
            out += '/';
        out += chain[i]->name_;
    }
    return out;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->pendingDestroy_ && c->typeName() == typeName)
            return c.get();
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> component) {
    // Taken before the move below empties `component`; the reference stays good because only the
    // pointer moves. The owner and the list entry are set before activation, so code run by it can
    // already find the component.
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    engine_.trackComponent(c);
    if (activeInHierarchy_)
        engine_.activateComponent(c);
}

void GameObject::setScene(Scene* scene) {
    scene_ = scene;
    for (Transform* c : transform_.children())
        c->gameObject().setScene(scene);
}

void GameObject::reparent(Transform* parent) {
    Scene* oldScene = scene_;
    if (transform_.parent_) {
        transform_.detachFromParent();
    } else if (scene_) {
        auto& roots = scene_->roots_;
        // A parentless object is listed in its scene's roots. Left there, it would be both a root
        // and a child, or be listed twice after a move to the root level.
        roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
    }
    if (parent) {
        transform_.parent_ = parent;
        parent->children_.push_back(&transform_);
        setScene(parent->gameObject().scene_);
    } else {
        Scene* target = oldScene;
        // A root taken out of the template library lands in the active scene.
        if (!target || target->kind() == Scene::Kind::Templates)
            target = &engine_.activeScene();
        target->roots_.push_back(this);
        setScene(target);
    }
    refreshActive();
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_)
        return;
    activeSelf_ = active;
    refreshActive();
}

void GameObject::refreshActive() {
    GameObject* p = parent();
    bool now = activeSelf_ && (p ? p->activeInHierarchy_ : (scene_ && scene_->live()));
    if (now == activeInHierarchy_) {
        // Children may still differ (for example after a re-parent between live and idle trees).
        for (Transform* c : transform_.children()) {
            GameObject& child = c->gameObject();
            bool childNow = child.activeSelf_ && now;
            if (childNow != child.activeInHierarchy_)
                child.refreshActive();
        }
        return;
    }
    // `activeInHierarchy_` is not written here; both transitions are handed to the engine.
    if (now)
        engine_.onActivated(*this);
    else
        engine_.onDeactivated(*this);
}

}  // namespace kw
