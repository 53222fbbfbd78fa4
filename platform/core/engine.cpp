// The engine facade: object lifetime, finding, scenes and the frame loop.
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/camera.h"
#include "platform/core/content_loader.h"
#include "platform/core/log.h"

namespace kw {

namespace {

// Keeps a world of objects and components alive and runs it frame by frame. Creating or copying an
// object puts it in objects_ and in the name and tag indexes, and components outside the templates
// scene also join live_, which step walks for update and late update. Destruction has two stages:
// destroy flags the target and queues its id, then runDestruction runs the callbacks, unlinks and
// frees. A requested scene is built apart as a staged scene, and runLoads swaps it in before the
// frame's start phase. Searches take candidates from the unordered indexes and sort them out by
// hierarchy position.
class TreeCloneMap final : public CloneMap {
public:
    std::unordered_map<const Object*, Object*> map_;
    // Anything outside the copied tree maps to itself, so a copied field that points at an outside
    // object goes on pointing there.
    Object* map(Object* original) const override {
        auto it = map_.find(original);
        return it == map_.end() ? original : it->second;
    }
};

bool pathMatches(const GameObject& o, const std::vector<std::string_view>& parts, bool anchored) {
    const GameObject* at = &o;
    // Walks the path from its last part upwards while climbing the parents. For "Parent/Child" the
    // object itself must be named Child and its parent Parent; running out of parents before parts
    // is a mismatch.
    for (size_t i = parts.size(); i-- > 0;) {
        if (!at || at->name() != parts[i])
            return false;
        at = at->parent();
    }
    // After the last part, at is one level above the topmost match, so null here means that match
    // is a root, which is what a leading '/' demands.
    return !anchored || at == nullptr;
}

// Empty parts are dropped, so "/Root//Child/" gives Root and Child, and "/" gives nothing. The
// views point into the caller's text and must not outlive it.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty())
            parts.push_back(part);
        if (slash == std::string_view::npos)
            break;
        path = path.substr(slash + 1);
    }
    return parts;
}

// Position of an object in hierarchy order: scene rank, then sibling indices from the root.
std::vector<int> orderKey(const GameObject& o, int sceneRank) {
    std::vector<int> key;
    for (const GameObject* at = &o; at; at = at->parent())
        key.push_back(at->rootIndex());
    key.push_back(sceneRank);
    // Collected from the object upwards, then reversed so that the scene rank compares first.
    // Vectors compare element by element and a prefix sorts first: a root at {0,2} comes before
    // its child {0,2,0}, which comes before the next root {0,3}.
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace

// random_ reads the seed from config_ and not from the parameter, which has been moved from by
// then. This relies on config_ being declared before random_ in the class.
Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    active_ = std::make_unique<Scene>(Scene::Kind::Game, "", -1);
    persistent_ = std::make_unique<Scene>(Scene::Kind::Persistent, "DontDestroyOnLoad", -1);
    templates_ = std::make_unique<Scene>(Scene::Kind::Templates, "Templates", -1);
    scheduler_.onError = [](const RoutineState& s, const std::string& what) {
        log::error("routine '{}' of {} stopped: {}", s.name,
                   s.owner ? s.owner->gameObject().path() : std::string("?"), what);
    };
    registerCoreComponents(types_);
    // The logger now holds a function that captures this, which is why the destructor replaces it
    // before anything else.
    log::setGameClock([this] { return clock_.time; });
}

SettingsStore& Engine::settings() const {
    if (!settings_)
        throw std::logic_error("the engine has no settings store");
    return *settings_;
}

void Engine::loadContent() {
    if (config_.contentDir.empty())
        return;
    sceneList_ = ContentLoader::readSceneList(config_.contentDir);
    ContentLoader(*this).loadTemplates(config_.contentDir / "templates");
}

Engine::~Engine() {
    log::setGameClock({});
    // Tear down without running game code: routines first, then objects.
    for (Component* c : live_)
        if (c)
            scheduler_.stopAll(*c);
    live_.clear();
    startQueue_.clear();
    // Cleared by hand because members are destroyed in reverse order of declaration: left alone,
    // the scenes and indexes would go before the objects that refer to them.
    objects_.clear();
}

void Engine::removeSystem(EngineSystem& system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), &system), systems_.end());
}

const ComponentType* Engine::typeOf(const Component& c) const {
    // The lookup by the component's dynamic class is done once and kept in the component. A class
    // that is not found leaves type_ null, so a later call looks again.
    if (!c.type_)
        c.type_ = types_.find(std::type_index(typeid(c)));
    return c.type_;
}

// ---- object lifetime -------------------------------------------------------------------

void Engine::Index::add(const std::string& key, GameObject* o) {
    std::vector<GameObject*>& list = lists[key];
    // slot is a pointer to member that picks which field of the object holds its position, so the
    // same code serves the name index and the tag index.
    o->*slot = list.size();
    list.push_back(o);
}

void Engine::Index::remove(const std::string& key, GameObject* o) {
    auto it = lists.find(key);
    if (it == lists.end())
        return;
    std::vector<GameObject*>& list = it->second;
    size_t at = o->*slot;
    // The stored position counts only if the list really holds this object there; otherwise the
    // call changes nothing.
    if (at >= list.size() || list[at] != o)
        return;
    // The last entry fills the gap and learns its new position, which makes removal constant time
    // but scrambles the list. Searches therefore order candidates by orderKey and never by list
    // position.
    list[at] = list.back();
    list[at]->*slot = at;
    list.pop_back();
    if (list.empty())
        lists.erase(it);
}

const std::vector<GameObject*>* Engine::Index::find(const std::string& key) const {
    auto it = lists.find(key);
    return it == lists.end() ? nullptr : &it->second;
}

void Engine::trackComponent(Component& c) {
    // Templates never run, so their components stay out of the per-frame lists.
    if (c.owner_->scene_ && c.owner_->scene_->kind() == Scene::Kind::Templates)
        return;
    // The owner's scene_ must be set before this call, since the test above decides by it.
    // Components of a staged scene are tracked too, but they are not updated until they have
    // started.
    c.liveSlot_ = live_.size();
    live_.push_back(&c);
}

void Engine::untrack(Component& c) {
    if (c.liveSlot_ < live_.size() && live_[c.liveSlot_] == &c) {
        // The entry is blanked and not erased, because step may be walking live_ by index and the
        // other components' slots must stay right. freeDestroyed squeezes the holes out later.
        live_[c.liveSlot_] = nullptr;
        ++liveHoles_;
    }
    c.liveSlot_ = SIZE_MAX;
}

// object and owned are the same object; the caller takes the reference before giving up the
// pointer. Name and tag must already be set, as the object is indexed under them here.
void Engine::registerObject(GameObject& object, std::unique_ptr<GameObject> owned) {
    object.storeSlot_ = objects_.size();
    objects_.push_back(std::move(owned));
    byName_.add(object.name(), &object);
    byTag_.add(object.tag(), &object);
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& o = *owned;
    registerObject(o, std::move(owned));
    if (parent) {
        o.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o.transform_);
        o.scene_ = parent->scene_;
    } else {
        o.scene_ = active_.get();
        active_->roots_.push_back(&o);
    }
    o.refreshActive();
    return o;
}

GameObject& Engine::cloneTree(const GameObject& original, Scene& scene, GameObject* parent) {
    // A copy put inside its own original would be copied again as it is made, without end.
    for (const GameObject* at = parent; at; at = at->parent()) {
        if (at == &original)
            throw std::invalid_argument(fmt::format("{} cannot be copied into itself ({})",
                                                    original.path(), parent->path()));
    }
    TreeCloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;

    std::function<GameObject&(const GameObject&, GameObject*)> copy =
        [&](const GameObject& src, GameObject* dstParent) -> GameObject& {
        auto owned = std::make_unique<GameObject>(*this, src.name_);
        GameObject& dst = *owned;
        dst.tag_ = src.tag_;
        dst.activeSelf_ = src.activeSelf_;
        dst.scene_ = &scene;
        dst.transform_.localPosition_ = src.transform_.localPosition_;
        dst.transform_.localRotation_ = src.transform_.localRotation_;
        dst.transform_.localScale_ = src.transform_.localScale_;
        registerObject(dst, std::move(owned));
        if (dstParent) {
            dst.transform_.parent_ = &dstParent->transform_;
            dstParent->transform_.children_.push_back(&dst.transform_);
        }
        // Objects and components both go into the map, so a field may refer to either and still be
        // redirected to its copy.
        map.map_[&src] = &dst;
        for (const auto& c : src.components_) {
            if (c->pendingDestroy_)
                continue;
            const ComponentType* type = typeOf(*c);
            // Without a registered class there is no way to make the copy, so only this component
            // is left out and the rest of the tree is still copied.
            if (!type || !type->create) {
                log::error("cannot copy a component of {}: its class is not registered",
                           src.path());
                continue;
            }
            std::unique_ptr<Component> made = type->create();
            Component& mc = *made;
            mc.owner_ = &dst;
            mc.type_ = type;
            mc.enabled_ = c->enabled_;
            dst.components_.push_back(std::move(made));
            trackComponent(mc);
            map.map_[c.get()] = &mc;
            pairs.emplace_back(c.get(), &mc);
        }
        // What goes at the end of this frame is not copied: a copy would outlive it.
        for (const Transform* child : src.transform_.children_)
            if (!child->gameObject().pendingDestroy_)
                copy(child->gameObject(), &dst);
        return dst;
    };

    GameObject& root = copy(original, parent);
    if (!parent)
        scene.roots_.push_back(&root);
    // Fields are copied in a second pass, once the whole tree exists. If a parent's component
    // refers to a child's component, that child's copy is made later than the parent's, so a
    // single pass would find no entry in the map and keep the reference to the original.
    for (auto [src, dst] : pairs)
        dst->type_->copyFields(*src, *dst, map);
    return root;
}

GameObject& Engine::instantiate(const GameObject& original, GameObject* parent) {
    Scene& scene = parent ? *parent->scene_ : *active_;
    GameObject& copy = cloneTree(original, scene, parent);
    // Waking comes last: cloneTree has by now filled in every field, so awake does not run on a
    // half-copied tree.
    copy.refreshActive();
    return copy;
}

GameObject& Engine::instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                                GameObject* parent) {
    Scene& scene = parent ? *parent->scene_ : *active_;
    GameObject& copy = cloneTree(original, scene, parent);
    // The position is set before the copy wakes, so that awake and onEnable already see it in its
    // final place.
    copy.transform_.setPositionAndRotation(position, rotation);
    copy.refreshActive();
    return copy;
}

void Engine::onActivated(GameObject& root) {
    // Collect first: awake may create, move or deactivate objects.
    std::vector<Ref<Component>> woken;
    // Marks the whole subtree before any callback runs, so that an awake sees its children as
    // active too. A child switched off by its own activeSelf_ is skipped together with everything
    // below it.
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        o.activeInHierarchy_ = true;
        for (const auto& c : o.components_)
            woken.emplace_back(c.get());
        for (Transform* t : o.transform_.children_) {
            GameObject& child = t->gameObject();
            if (child.activeSelf_ && !child.activeInHierarchy_)
                mark(child);
        }
    };
    mark(root);
    for (const Ref<Component>& r : woken) {
        Component* c = r.get();
        // Checked again for each component, since an earlier awake in this loop may have destroyed
        // it or switched its object off.
        if (c && c->owner_->activeInHierarchy_)
            activateComponent(*c);
    }
}

void Engine::activateComponent(Component& c) {
    if (c.pendingDestroy_)
        return;
    // awake runs once in a component's life, even when the component is disabled. The flag is set
    // before the call so that a nested activation from within awake cannot run it twice.
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // Tested after awake, which may have disabled or destroyed the component or deactivated its
    // object. enabledCalled_ pairs the callbacks: onDisable is sent only if onEnable was, and no
    // second onEnable comes in between.
    if (c.enabled_ && !c.enabledCalled_ && c.owner_->activeInHierarchy_ && !c.pendingDestroy_) {
        c.enabledCalled_ = true;
        c.onEnable();
    }
    // start does not run here but in the next start phase of step. A component that is disabled
    // now is queued when it is next activated while enabled.
    if (c.enabled_ && !c.started_)
        queueStart(c);
}

void Engine::queueStart(Component& c) {
    if (c.startQueued_)
        return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void Engine::onDeactivated(GameObject& root) {
    std::vector<Ref<Component>> sleeping;
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        o.activeInHierarchy_ = false;
        for (const auto& c : o.components_)
            sleeping.emplace_back(c.get());
        for (Transform* t : o.transform_.children_) {
            GameObject& child = t->gameObject();
            if (child.activeInHierarchy_)
                mark(child);
        }
    };
    mark(root);
    for (const Ref<Component>& r : sleeping)
        if (Component* c = r.get())
            deactivateComponent(*c);
}

void Engine::deactivateComponent(Component& c) {
    // Routines stop even if the component was never enabled. Deactivation ends them for good, and
    // nothing here resumes them on reactivation.
    scheduler_.stopAll(c);
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
}

void Engine::destroy(GameObject& object, double delay) {
    if (object.pendingDestroy_)
        return;
    if (object.scene_ && object.scene_->kind() == Scene::Kind::Templates) {
        log::warning("refusing to destroy template {}", object.path());
        return;
    }
    if (delay > 0) {
        // Keeps the id and not a pointer, as the target may be gone when the time comes.
        // pendingDestroy_ stays unset, so until then the object runs, can be copied, and can be
        // destroyed sooner by another call.
        delayed_.push_back({clock_.time + delay, ++delayedSeq_, object.id(), false});
        return;
    }
    object.pendingDestroy_ = true;
    destroyQueue_.push_back(object.id());
}

void Engine::destroy(Component& component, double delay) {
    if (component.pendingDestroy_)
        return;
    if (delay > 0) {
        delayed_.push_back({clock_.time + delay, ++delayedSeq_, component.id(), true});
        return;
    }
    component.pendingDestroy_ = true;
    destroyQueue_.push_back(component.id());
}

void Engine::dontDestroyOnLoad(GameObject& object) {
    // Only roots belong to a scene's root list, so the whole tree above the given object moves
    // with it. Asking for a child keeps its parents and siblings as well.
    GameObject* root = &object;
    while (root->parent())
        root = root->parent();
    if (root->scene_ == persistent_.get())
        return;
    if (root->scene_) {
        auto& roots = root->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
    }
    persistent_->roots_.push_back(root);
    root->setScene(persistent_.get());
}

void Engine::destroyComponentNow(Component& c) {
    if (c.destroyed_)
        return;
    // Set first, so that an onDisable or onDestroy that leads back here does not run the callbacks
    // a second time.
    c.destroyed_ = true;
    scheduler_.stopAll(c);
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
    // A component that never woke, such as one on an object that was never active, gets no
    // onDestroy.
    if (c.awoken_)
        c.onDestroy();
    scheduler_.stopAll(c);  // onDestroy may not leave routines behind
    scheduler_.forget(c);
    c.pendingDestroy_ = true;
}

void Engine::destroyNow(GameObject& object) {
    // Children go first, so that a parent's onDestroy still sees a consistent object.
    std::vector<GameObject*> order;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        for (Transform* t : o.transform_.children_)
            collect(t->gameObject());
        order.push_back(&o);
    };
    collect(object);
    for (GameObject* o : order) {
        o->pendingDestroy_ = true;
        o->destroyed_ = true;
        for (const auto& c : o->components_)
            destroyComponentNow(*c);
    }
    // Systems hear of it after every component's onDestroy but before unlinking, so parents, names
    // and tags can still be read. The memory itself is released later, in freeDestroyed.
    for (EngineSystem* s : systems_)
        for (GameObject* o : order)
            s->onObjectDestroyed(*o);
    // Unlink the subtree's root; the rest goes with it.
    if (object.transform_.parent_) {
        object.transform_.detachFromParent();
    } else if (object.scene_) {
        auto& roots = object.scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &object), roots.end());
    }
    // Has to happen before the objects are freed, as the indexes hold plain pointers. Each object
    // in the subtree is listed on its own, so unlinking the root is not enough.
    for (GameObject* o : order) {
        byName_.remove(o->name_, o);
        byTag_.remove(o->tag_, o);
    }
}

void Engine::runDestruction() {
    // Delayed destructions that are due join this frame's queue.
    if (!delayed_.empty()) {
        std::vector<Delayed> keep;
        for (const Delayed& d : delayed_) {
            // The clock is a sum of many small steps and can land a hair short of the due time;
            // without the tolerance such a target would live one frame longer.
            if (d.at > clock_.time + 1e-7) {
                keep.push_back(d);
                continue;
            }
            // The id no longer resolves if the target was destroyed in the meantime, and the entry
            // is then dropped.
            Object* target = ObjectTable::get(d.target);
            if (!target)
                continue;
            if (d.isComponent)
                destroy(*static_cast<Component*>(target));
            else
                destroy(*static_cast<GameObject*>(target));
        }
        delayed_.swap(keep);
    }
    if (destroyQueue_.empty())
        return;
    inDestruction_ = true;
    // onDestroy may destroy more; keep going until the queue is empty.
    while (!destroyQueue_.empty()) {
        // The queue is swapped out before the loop because callbacks may push to destroyQueue_,
        // which would invalidate an iteration over it. What they add forms the next batch.
        std::vector<ObjectId> batch;
        batch.swap(destroyQueue_);
        for (ObjectId id : batch) {
            Object* target = ObjectTable::get(id);
            if (auto* o = dynamic_cast<GameObject*>(target)) {
                if (!o->destroyed_)
                    destroyNow(*o);
            } else if (auto* c = dynamic_cast<Component*>(target)) {
                // If the owner is going as well, destroyNow handles all its components, so the
                // component is not destroyed separately here.
                if (!c->owner_->pendingDestroy_) {
                    destroyComponentNow(*c);
                    trimOwners_.push_back(c->owner_);
                }
            }
        }
    }
    inDestruction_ = false;
    freeDestroyed();
}

void Engine::freeDestroyed() {
    // The start queue holds plain pointers, so destroyed components must leave it before their
    // memory is released below.
    std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
    // Components destroyed on their own leave objects that live on.
    for (GameObject* o : trimOwners_) {
        // Such an object is freed whole in the loop below. It can still be read here because that
        // loop runs afterwards.
        if (o->destroyed_)
            continue;
        std::erase_if(o->components_, [this](const std::unique_ptr<Component>& c) {
            if (c->destroyed_)
                untrack(*c);
            return c->destroyed_;
        });
    }
    trimOwners_.clear();
    // Objects destroyed this frame sit anywhere in the list; swap each with the last.
    for (size_t i = 0; i < objects_.size();) {
        GameObject* o = objects_[i].get();
        if (!o->destroyed_) {
            ++i;
            continue;
        }
        for (const auto& c : o->components_)
            untrack(*c);
        // i does not advance after the swap, because the object moved in from the end has not been
        // looked at yet. For the last entry this is a move onto itself, and pop_back then frees
        // it.
        objects_[i] = std::move(objects_.back());
        objects_[i]->storeSlot_ = i;
        objects_.pop_back();
    }
    // Squeezing keeps creation order but renumbers everything, so it waits until it pays off. With
    // 300 entries, 75 holes are not enough (75 * 4 = 300) and 76 are; below 65 holes it does not
    // happen at all.
    if (liveHoles_ > 64 && liveHoles_ * 4 > live_.size()) {
        std::erase(live_, nullptr);
        for (size_t i = 0; i < live_.size(); ++i)
            live_[i]->liveSlot_ = i;
        liveHoles_ = 0;
    }
}

// ---- finding ---------------------------------------------------------------------------

std::vector<GameObject*> Engine::liveRoots() const {
    // Returns a copy, so a caller may create or move roots while going through the list.
    std::vector<GameObject*> roots = active_->roots_;
    roots.insert(roots.end(), persistent_->roots_.begin(), persistent_->roots_.end());
    return roots;
}

GameObject* Engine::firstInOrder(const std::vector<GameObject*>& candidates,
                                 bool activeOnly) const {
    GameObject* best = nullptr;
    std::vector<int> bestKey;
    for (GameObject* o : candidates) {
        if (activeOnly && !o->activeInHierarchy_)
            continue;
        // The indexes also hold templates and objects of scenes still being built; a search must
        // not return those.
        if (!o->scene_ || !(o->scene_ == active_.get() || o->scene_ == persistent_.get()))
            continue;
        std::vector<int> key = orderKey(*o, o->scene_ == active_.get() ? 0 : 1);
        if (!best || key < bestKey) {
            best = o;
            bestKey = std::move(key);
        }
    }
    return best;
}

GameObject* Engine::findByPath(std::string_view nameOrPath, bool activeOnly) const {
    bool anchored = !nameOrPath.empty() && nameOrPath.front() == '/';
    std::vector<std::string_view> parts = splitPath(nameOrPath);
    if (parts.empty())
        return nullptr;
    std::vector<GameObject*> candidates;
    // The index is asked for the last part only, and the parents are then checked per candidate,
    // so the cost depends on how many objects share that name and not on the size of the scene.
    if (const auto* named = byName_.find(std::string(parts.back())))
        for (GameObject* o : *named)
            if (pathMatches(*o, parts, anchored))
                candidates.push_back(o);
    return firstInOrder(candidates, activeOnly);
}

GameObject* Engine::find(std::string_view nameOrPath) const {
    return findByPath(nameOrPath, true);
}

GameObject* Engine::findAny(std::string_view nameOrPath) const {
    return findByPath(nameOrPath, false);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    const auto* tagged = byTag_.find(std::string(tag));
    return tagged ? firstInOrder(*tagged, true) : nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<std::pair<std::vector<int>, GameObject*>> keyed;
    const auto* tagged = byTag_.find(std::string(tag));
    if (!tagged)
        return {};
    for (GameObject* o : *tagged) {
        if (!o->activeInHierarchy_)
            continue;
        if (o->scene_ != active_.get() && o->scene_ != persistent_.get())
            continue;
        // Each key is built once, before sorting, since building it climbs all the parents. The
        // active scene's rank 0 puts its objects ahead of the persistent ones at rank 1.
        keyed.emplace_back(orderKey(*o, o->scene_ == active_.get() ? 0 : 1), o);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<GameObject*> out;
    out.reserve(keyed.size());
    for (auto& [k, o] : keyed)
        out.push_back(o);
    return out;
}

void Engine::nameChanged(GameObject& o, const std::string& before) {
    // The object already has its new name, so the old one has to be passed in to find the list it
    // still sits in.
    byName_.remove(before, &o);
    byName_.add(o.name(), &o);
}

void Engine::tagChanged(GameObject& o, const std::string& before) {
    byTag_.remove(before, &o);
    byTag_.add(o.tag(), &o);
}

// ---- templates and scenes ----------------------------------------------------------------

GameObject* Engine::findTemplate(std::string_view name) const {
    for (GameObject* root : templates_->roots_)
        if (root->name() == name)
            return root;
    return nullptr;
}

GameObject& Engine::addTemplate(const Json& object, const std::string& origin) {
    return ContentLoader(*this).addTemplate(object, origin);
}

std::shared_ptr<SceneLoad> Engine::requestLoad(std::string_view name, int index, bool async) {
    auto load = std::make_shared<SceneLoad>();
    // A negative index means the scene is sought by name. If it is not in the list the index stays
    // negative and the range check below reports it.
    if (index < 0) {
        auto it = std::find(sceneList_.begin(), sceneList_.end(), name);
        if (it != sceneList_.end())
            index = static_cast<int>(it - sceneList_.begin());
    }
    if (index < 0 || index >= static_cast<int>(sceneList_.size())) {
        load->error_ = name.empty() ? fmt::format("no scene with index {}", index)
                                    : fmt::format("no scene named '{}'", name);
        // A failed request still returns a load, finished and carrying its error, and it never
        // enters loads_. Callers get no null pointer to check for.
        load->done_ = true;
        log::error("cannot load scene: {}", load->error_);
        return load;
    }
    load->sceneName_ = sceneList_[static_cast<size_t>(index)];
    load->buildIndex_ = index;
    ContentLoader(*this).beginSceneBuild(*load, async);
    loads_.push_back(load);
    return load;
}

std::shared_ptr<SceneLoad> Engine::loadScene(std::string_view name) {
    return requestLoad(name, -1, false);
}
std::shared_ptr<SceneLoad> Engine::loadScene(int index) {
    return requestLoad({}, index, false);
}
std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
    return requestLoad(name, -1, true);
}
std::shared_ptr<SceneLoad> Engine::loadSceneAsync(int index) {
    return requestLoad({}, index, true);
}

void Engine::loadSceneFromJson(const Json& document, const std::string& name, int buildIndex) {
    // Works at once, without a load object or a wait for the next frame. The document is built in
    // full before the current scene is touched, so if building throws, the old scene stays active.
    auto staged = std::make_unique<Scene>(Scene::Kind::Staged, name, buildIndex);
    ContentLoader(*this).buildScene(*staged, document, name);
    activateStaged(std::move(staged));
}

void Engine::activateStaged(std::unique_ptr<Scene> staged) {
    // The old scene goes at once, as a load replaces it whole.
    std::vector<GameObject*> oldRoots = active_->roots_;
    for (GameObject* root : oldRoots) {
        if (root->pendingDestroy_)
            continue;
        root->pendingDestroy_ = true;
        destroyQueue_.push_back(root->id());
    }
    // The old scene must still be active_ here: destroyNow takes each root out of its scene's root
    // list, and onDestroy may search the scene. Persistent objects survive because only the active
    // scene's roots were queued.
    runDestruction();
    staged->kind_ = Scene::Kind::Game;
    active_ = std::move(staged);
    for (GameObject* root : active_->roots_)
        root->setScene(active_.get());
    // Iterates over a copy, because waking a root can create new objects, which add themselves to
    // the active scene's roots.
    std::vector<GameObject*> roots = active_->roots_;
    for (GameObject* root : roots)
        root->refreshActive();
    // Systems are told after the new scene's objects have woken. In a load run by step, start has
    // not been called on them yet.
    for (EngineSystem* s : systems_)
        s->onSceneActivated(*this, *active_);
}

void Engine::runLoads() {
    if (loads_.empty())
        return;
    // Activation runs game code that may request another load and grow loads_, so the loop works
    // on a copy. The shared pointers also keep each load alive meanwhile.
    std::vector<std::shared_ptr<SceneLoad>> pending = loads_;
    for (const auto& load : pending) {
        if (load->done_)
            continue;
        ContentLoader loader(*this);
        if (!loader.continueSceneBuild(*load))
            continue;  // still building
        if (load->failed()) {
            load->done_ = true;
            log::error("scene '{}' failed to load: {}", load->sceneName_, load->error_);
            continue;
        }
        // A finished build can be held back here; it stays in loads_ and is looked at again every
        // frame until activation is allowed.
        if (!load->allowSceneActivation)
            continue;
        // Another load activated first replaces this one; only the newest request wins.
        activateStaged(std::move(load->staged_));
        load->progress_ = 1;
        load->done_ = true;
        // At most one scene is activated per frame. Loads not yet done stay in loads_ for the next
        // one.
        break;
    }
    std::erase_if(loads_, [](const auto& l) { return l->done_; });
}

// ---- frames ------------------------------------------------------------------------------

void Engine::step(int frames) {
    for (int f = 0; f < frames; ++f) {
        clock_.frameCount += 1;
        clock_.unscaledDeltaTime = static_cast<float>(Clock::kFrameSeconds);
        // Only the game values follow the time scale. At a scale of 0 deltaTime is 0 and time
        // stands still, while frames, real time and updates go on.
        clock_.deltaTime = static_cast<float>(Clock::kFrameSeconds * clock_.timeScale);
        clock_.time += Clock::kFrameSeconds * clock_.timeScale;
        clock_.realTime += Clock::kFrameSeconds;
        // With 4 steps to each shown frame, four steps move this clock by one frame length in all,
        // while real time moves by four. The max keeps a count of zero from being a divisor.
        clock_.shownTime += Clock::kFrameSeconds / std::max(1, clock_.stepsPerFrame);
        // One snapshot serves every scheduler call of this frame, so a routine's waits are
        // measured against the same times even if game code changes the clock meanwhile.
        Scheduler::Clocks clocks{clock_.frameCount, clock_.time, clock_.realTime};
        scheduler_.setClocks(clocks);

        for (EngineSystem* s : systems_)
            s->onInput(*this);
        runLoads();

        // Start: the queue may grow while it runs (start creating objects); those start too.
        for (size_t i = 0; i < startQueue_.size(); ++i) {
            Component* c = startQueue_[i];
            c->startQueued_ = false;
            // An inactive or disabled component leaves the queue without starting. Clearing
            // startQueued_ first lets activateComponent queue it again when it comes back.
            if (c->pendingDestroy_ || c->started_ || !c->isActiveAndEnabled())
                continue;
            c->started_ = true;
            c->start();
        }
        startQueue_.clear();

        // Goes by index because update may add components and make live_ reallocate. The end is
        // fixed beforehand; components added now are not started and would be skipped anyway.
        for (size_t i = 0, n = live_.size(); i < n; ++i) {
            Component* c = live_[i];
            if (c && c->started_ && c->enabled_ && !c->pendingDestroy_ &&
                c->owner_->activeInHierarchy_)
                c->update();
        }
        scheduler_.runDue(clocks);
        for (size_t i = 0, n = live_.size(); i < n; ++i) {
            Component* c = live_[i];
            if (c && c->started_ && c->enabled_ && !c->pendingDestroy_ &&
                c->owner_->activeInHierarchy_)
                c->lateUpdate();
        }
        for (EngineSystem* s : systems_)
            s->onNavigation(*this);
        for (EngineSystem* s : systems_)
            s->onTriggers(*this);
        scheduler_.runEndOfFrame(clocks);
        // Comes after all game code of the frame, so objects destroyed earlier in it can still be
        // used by late update, the systems and end-of-frame routines.
        runDestruction();
        input_.beginFrame();
    }
}

void Engine::advance(double seconds) {
    if (seconds <= 0)
        return;
    double scale = clock_.timeScale;
    // Rounds up to whole frames. The small subtraction keeps a quotient that lands just above a
    // whole number from costing an extra frame.
    int frames = static_cast<int>(std::ceil(seconds / Clock::kFrameSeconds - 1e-6));
    // A frame covers less game time when slowed down: with 1/60 s frames, 0.5 s takes 30 frames at
    // scale 1, 60 at scale 0.5 and 15 at scale 2. At scale 0 game time would never arrive, so the
    // real-time count above is kept.
    if (scale > 0)
        frames = static_cast<int>(std::ceil(seconds / (Clock::kFrameSeconds * scale) - 1e-6));
    step(std::max(frames, 1));
}

}  // namespace kw
