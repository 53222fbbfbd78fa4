// A named, tagged scene object with a transform and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace kw {

class Component;
class Engine;
class Scene;

class GameObject final : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& engine() const { return engine_; }
    Scene* scene() const { return scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // Own flag, and the effective one: own flag, every ancestor's, and a live scene.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const;
    GameObject* child(int index) const;
    int childCount() const { return transform_.childCount(); }
    // Child by name or path "a/b"; finds inactive children too.
    GameObject* findChild(std::string_view path) const;
    // Index among the siblings, or among the scene's roots for a root object.
    int rootIndex() const;
    // "/Root/Child/Grandchild"; templates read "template:Name".
    std::string path() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c))
                out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent())
            if (T* t = o->getComponent<T>())
                return t;
        return nullptr;
    }
    Component* getComponent(std::string_view typeName) const;

    // Adds a component; it wakes at once when the object is active in the hierarchy.
    template <class T>
    T& addComponent() {
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> component) {
        Component& ref = *component;
        attach(std::move(component));
        return ref;
    }

    bool isPendingDestroy() const { return pendingDestroy_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class ContentLoader;
    static bool isGone(const Component& c);
    void attach(std::unique_ptr<Component> component);
    void reparent(Transform* parent);
    void refreshActive();
    void setScene(Scene* scene);

    Engine& engine_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool pendingDestroy_ = false;  // destruction requested
    bool destroyed_ = false;       // destroyed this frame, freed at its end
    size_t storeSlot_ = 0;         // places in the engine's lists
    size_t nameSlot_ = 0;
    size_t tagSlot_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy())
        return nullptr;
    if (T* t = getComponent<T>())
        return t;
    for (Transform* c : transform_.children())
        if (T* t = c->gameObject().getComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy())
        return;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c))
            out.push_back(t);
    for (Transform* c : transform_.children())
        c->gameObject().getComponentsInChildren<T>(out, includeInactive);
}

// The component of type C on `object`, or nothing when there is no object.
template <class C>
C* componentOf(const GameObject* object) {
    return object ? object->getComponent<C>() : nullptr;
}

// Shows or hides an object that may be missing.
inline void show(const Ref<GameObject>& object, bool visible) {
    if (GameObject* o = object.get())
        o->setActive(visible);
}

}  // namespace kw
