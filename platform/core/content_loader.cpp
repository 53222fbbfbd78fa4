// Content loading: JSON documents to scene objects, templates and references.
#include "platform/core/content_loader.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kw {

namespace {

// Counts root objects, not all objects: one root is built with its whole subtree in a single step,
// however large that is.
constexpr size_t kRootsPerFrame = 8;  // background building pace

// The complete set of keys buildObject accepts. A key it newly learns to read must be added here
// too, or documents using it are rejected as unknown.
const char* const kObjectKeys[] = {"name",     "template", "tag",        "active",  "position",
                                   "rotation", "scale",    "components", "children"};

std::string where(const std::string& origin, const GameObject& object) {
    return fmt::format("{}: {}", origin, object.path());
}

// Exactly three numbers are required; integers pass as well, since is_number accepts them and get
// converts. The context goes at the front of the error, so callers pass the object path and key
// name.
glm::vec3 readVec3(const Json& j, const std::string& context) {
    if (!j.is_array() || j.size() != 3)
        throw ContentError(fmt::format("{}: expected an array of 3 numbers", context));
    glm::vec3 v;
    for (int i = 0; i < 3; ++i) {
        if (!j[static_cast<size_t>(i)].is_number())
            throw ContentError(fmt::format("{}: expected an array of 3 numbers", context));
        v[i] = j[static_cast<size_t>(i)].get<float>();
    }
    return v;
}

// Resolves reference texts during a load, against the scene being built.
class LoadResolver final : public RefResolver {
public:
    LoadResolver(Engine& engine, Scene& scene, GameObject* self)
        : engine_(engine), scene_(scene), self_(self) {}

    // Tries the forms in a fixed order: template prefix, path relative to self_, then a search of
    // the scene. It returns an object or throws FieldError, never null; the callers turn that
    // error into a ContentError carrying the place in the content.
    GameObject* resolve(std::string_view text) const override {
        if (text.rfind("template:", 0) == 0) {
            // Nine is the length of "template:", so "template:King" looks up "King".
            std::string_view name = text.substr(9);
            GameObject* t = engine_.findTemplate(name);
            if (!t)
                throw FieldError(fmt::format("no template named '{}'", name));
            return t;
        }
        // The slash in "./" and "../" matters: a name that merely begins with a dot, such as
        // ".hidden", is not relative and falls through to the scene search.
        if (text == "." || text == ".." || text.rfind("./", 0) == 0 || text.rfind("../", 0) == 0) {
            GameObject* at = self_;
            std::string_view rest = text;
            // Consumes one part per turn. From self_, "../Door/Knob" goes to the parent, then its
            // child Door, then Knob. Empty parts and "." stay in place, so "./" is self_ itself. A
            // step that leads nowhere, such as ".." from a root, makes at null and ends the walk.
            while (at && !rest.empty()) {
                size_t slash = rest.find('/');
                std::string_view part = rest.substr(0, slash);
                rest =
                    slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
                if (part == "..")
                    at = at->parent();
                else if (!part.empty() && part != ".")
                    at = at->findChild(part);
            }
            if (!at)
                throw FieldError(fmt::format("no object '{}' from here", text));
            return at;
        }
        // Comes after the two forms a template may use, so what is left here is a "/Root" path or
        // a bare name, and both are refused.
        if (scene_.kind() == Scene::Kind::Templates)
            throw FieldError(fmt::format(
                "a template can refer only to its own objects and to templates, not '{}'", text));
        GameObject* found = findInScene(text);
        if (!found)
            throw FieldError(fmt::format("no object '{}' in the scene", text));
        return found;
    }

private:
    // Splits the text at its first slash: for "Door/Knob", first is "Door" and rest is "Knob".
    // With a leading slash first must be the name of a root; without one it may match at any
    // depth. Where names repeat, the first match in depth-first order wins.
    GameObject* findInScene(std::string_view text) const {
        bool anchored = !text.empty() && text.front() == '/';
        std::string_view path = anchored ? text.substr(1) : text;
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
        // The scene being built is searched before the persistent one, so a name present in both
        // means the object in the new scene. No other scene is looked at.
        std::vector<const std::vector<GameObject*>*> scopes = {&scene_.roots(),
                                                               &engine_.persistentScene().roots()};
        // Depth first through every root, inactive objects included.
        std::function<GameObject*(GameObject&)> search = [&](GameObject& o) -> GameObject* {
            if (o.name() == first) {
                if (rest.empty())
                    return &o;
                // A name match without the rest of the path does not end the search. With two
                // objects called Door, "Door/Knob" passes over the one that has no Knob and goes
                // on.
                if (GameObject* c = o.findChild(rest))
                    return c;
            }
            // An anchored path is compared with the roots alone, so the search must not go down
            // into children.
            if (anchored)
                return nullptr;
            for (Transform* t : o.transform().children())
                if (GameObject* r = search(t->gameObject()))
                    return r;
            return nullptr;
        };
        for (const auto* roots : scopes)
            for (GameObject* root : *roots)
                if (GameObject* r = search(*root))
                    return r;
        return nullptr;
    }

    Engine& engine_;
    Scene& scene_;
    GameObject* self_;
};

}  // namespace

// Defined here, where SceneBuild is a complete type: a unique_ptr to it cannot be destroyed where
// the class is only declared.
SceneLoad::SceneLoad() = default;
SceneLoad::~SceneLoad() = default;

// The origin, when given, replaces the full path in error messages. Failures to open, to parse and
// to stay within the depth limit all come out as ContentError, so callers have one type to catch.
Json ContentLoader::readJsonFile(const std::filesystem::path& file, const std::string& origin) {
    std::string label = origin.empty() ? file.string() : origin;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ContentError(fmt::format("{}: cannot be read", label));
    std::stringstream text;
    text << in.rdbuf();
    Json doc;
    try {
        doc = Json::parse(text.str());
    } catch (const Json::exception& e) {
        // A number beyond a double's range is an out_of_range, not a parse_error.
        throw ContentError(fmt::format("{}: not valid JSON: {}", label, e.what()));
    }
    // buildObject calls itself for nested children, so for documents read here this limit also
    // bounds how deep that recursion can go.
    if (jsonDeeperThan(doc, kMaxJsonDepth))
        throw ContentError(fmt::format("{}: nested deeper than {} levels", label, kMaxJsonDepth));
    return doc;
}

// A missing list file is not an error and gives an empty list, while a file that exists but is
// malformed throws. Names keep their order in the file, and duplicates are not removed.
std::vector<std::string> ContentLoader::readSceneList(const std::filesystem::path& contentDir) {
    std::filesystem::path file = contentDir / "scenes" / "scenes.json";
    if (!std::filesystem::exists(file))
        return {};
    Json doc = readJsonFile(file, "scenes/scenes.json");
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw ContentError(fmt::format("{}: expected {{\"scenes\": [names]}}", file.string()));
    std::vector<std::string> names;
    for (const Json& n : doc["scenes"]) {
        if (!n.is_string())
            throw ContentError(fmt::format("{}: scene names must be strings", file.string()));
        names.push_back(n.get<std::string>());
    }
    return names;
}

std::filesystem::path ContentLoader::scenePath(const std::filesystem::path& contentDir,
                                               const std::string& sceneName) {
    return contentDir / "scenes" / (sceneName + ".json");
}

// Works in three passes: read every file, build every entry, then resolve the references. Entries
// can therefore use each other whatever file they are in. A missing directory loads nothing, and
// any failure takes back the whole batch.
void ContentLoader::loadTemplates(const std::filesystem::path& dir) {
    if (!std::filesystem::is_directory(dir))
        return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory iteration has no specified order. Sorting makes the build order, and which of two
    // entries with the same name is the later one, the same on every run.
    std::sort(files.begin(), files.end());

    Scene& scene = const_cast<Scene&>(engine_.templates());
    SceneBuild build;
    // The number of roots before this batch is the rollback mark: new roots are appended, so
    // everything past it belongs to this load.
    size_t before = scene.roots_.size();
    try {
        // The batch entries point into these documents, so docs must outlive the build and must
        // not grow once pointers are taken. Reading everything first ensures that, and a bad file
        // fails before any object is made.
        std::vector<Json> docs;
        docs.reserve(files.size());
        std::vector<std::string> origins;
        for (const auto& file : files) {
            // Taken relative to the parent of dir so that the directory's own name stays in
            // messages: for content/templates, a file reads as templates/props/door.json.
            origins.push_back(std::filesystem::relative(file, dir.parent_path()).string());
            docs.push_back(readJsonFile(file, origins.back()));
        }
        for (size_t f = 0; f < docs.size(); ++f) {
            const Json& doc = docs[f];
            std::vector<const Json*> entries;
            if (doc.is_object() && doc.contains("templates")) {
                if (!doc["templates"].is_array())
                    throw ContentError(
                        fmt::format("{}: \"templates\" must be an array", origins[f]));
                for (const Json& t : doc["templates"])
                    entries.push_back(&t);
            } else {
                entries.push_back(&doc);
            }
            for (const Json* entry : entries) {
                // The index is stored just before the push, so size() is the position this entry
                // is about to take. When a name repeats, the map keeps the last entry, yet each
                // one is still built. Entries without a usable name go into the list too, and
                // buildObject decides whether they are valid.
                if (entry->is_object() && entry->contains("name") && (*entry)["name"].is_string())
                    build.templateByName[(*entry)["name"].get<std::string>()] =
                        build.templates.size();
                build.templates.push_back({entry, origins[f]});
            }
        }
        for (size_t i = 0; i < build.templates.size(); ++i)
            if (build.templates[i].state == SceneBuild::TemplateEntry::State::Waiting)
                buildTemplateEntry(i, scene, build);
        resolveRefs(scene, build);
    } catch (...) {
        discardRootsAfter(scene, before);
        throw;
    }
}

// The state is set to Building before the object is made, so that a request for the same entry
// from inside its own build can be recognised. If the build throws, the state stays Building,
// which does no harm because the caller drops the whole batch.
GameObject& ContentLoader::buildTemplateEntry(size_t index, Scene& scene, SceneBuild& build) {
    build.templates[index].state = SceneBuild::TemplateEntry::State::Building;
    const SceneBuild::TemplateEntry entry = build.templates[index];
    GameObject& made = buildObject(*entry.entry, scene, nullptr, entry.origin, build);
    build.templates[index].state = SceneBuild::TemplateEntry::State::Built;
    return made;
}

// Called only after the engine has found no template of this name. A waiting entry is built on the
// spot as a root of its own. Null means the batch cannot help, and the caller then reports the
// name as missing.
GameObject* ContentLoader::buildWaitingTemplate(std::string_view name, Scene& scene,
                                                SceneBuild& build, const std::string& context) {
    auto it = build.templateByName.find(name);
    if (it == build.templateByName.end())
        return nullptr;
    switch (build.templates[it->second].state) {
        case SceneBuild::TemplateEntry::State::Waiting:
            return &buildTemplateEntry(it->second, scene, build);
        // Reached when the roots themselves form a loop: if A is an instance of B and B an
        // instance of A, neither object exists yet when A is asked for again, so only this state
        // shows the loop.
        case SceneBuild::TemplateEntry::State::Building:
            throw ContentError(
                fmt::format("{}: template '{}' would contain itself", context, name));
        case SceneBuild::TemplateEntry::State::Built:
            break;
    }
    return nullptr;
}

// Destroys every root from index keep onwards; zero empties the scene. The pointers are copied
// first so that the loop does not depend on roots_ staying unchanged while objects are destroyed.
void ContentLoader::discardRootsAfter(Scene& scene, size_t keep) {
    std::vector<GameObject*> extra(scene.roots_.begin() + static_cast<long>(keep),
                                   scene.roots_.end());
    for (GameObject* root : extra)
        engine_.destroyNow(*root);
    engine_.runDestruction();
}

GameObject& ContentLoader::addTemplate(const Json& object, const std::string& origin) {
    Scene& scene = const_cast<Scene&>(engine_.templates());
    // This build has no batch entries, so an instance inside the object can use only templates the
    // engine already has.
    SceneBuild build;
    size_t before = scene.roots_.size();
    GameObject* made = nullptr;
    try {
        made = &buildObject(object, scene, nullptr, origin, build);
        resolveRefs(scene, build);
    } catch (...) {
        discardRootsAfter(scene, before);
        throw;
    }
    GameObject& t = *made;
    // A template of the same name is replaced by the newer one.
    auto& roots = scene.roots_;
    // Runs only after the new template was built and resolved, so a failed load leaves the older
    // one in place. The loop goes over a copy of the list because erase would invalidate iterators
    // into roots.
    for (GameObject* r : std::vector<GameObject*>(roots))
        if (r != &t && r->name() == t.name())
            roots.erase(std::remove(roots.begin(), roots.end(), r), roots.end());
    return t;
}

// Makes one object, either new or cloned from a template, applies the keys of the entry to it,
// then does the same for its children. Reference fields are only queued in build, so the caller
// must run resolveRefs once everything is built.
GameObject& ContentLoader::buildObject(const Json& entry, Scene& scene, GameObject* parent,
                                       const std::string& origin, SceneBuild& build) {
    // The object has no path of its own yet, so early errors name its parent. Once it is linked
    // and named, messages switch to its own path.
    std::string context = parent ? where(origin, *parent) : origin;
    if (!entry.is_object())
        throw ContentError(fmt::format("{}: an object must be a JSON object", context));
    // Unknown keys fail the load, so a misspelt "componets" is reported instead of silently
    // leaving the object without components.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), it.key()) ==
            std::end(kObjectKeys))
            throw ContentError(fmt::format("{}: unknown key '{}' on an object", context, it.key()));
    }

    GameObject* made = nullptr;
    if (entry.contains("template")) {
        if (!entry["template"].is_string())
            throw ContentError(fmt::format("{}: \"template\" must be a name", context));
        std::string name = entry["template"].get<std::string>();
        GameObject* t = engine_.findTemplate(name);
        if (!t && scene.kind() == Scene::Kind::Templates)
            t = buildWaitingTemplate(name, scene, build, context);
        if (!t)
            throw ContentError(fmt::format("{}: no template named '{}'", context, name));
        // A template being built is already found by name: an instance of it inside itself.
        for (const GameObject* at = parent; at; at = at->parent()) {
            if (at == t)
                throw ContentError(
                    fmt::format("{}: template '{}' would contain itself", context, name));
        }
        made = &engine_.cloneTree(*t, scene, parent);
        // Needed only among templates, where the original may come from the batch still being
        // built. In a scene build the templates come from loads that have already resolved their
        // references.
        if (scene.kind() == Scene::Kind::Templates)
            carryPendingRefs(*t, *made, build);
    } else {
        if (!entry.contains("name") || !entry["name"].is_string())
            throw ContentError(fmt::format("{}: an object needs a \"name\"", context));
        auto owned = std::make_unique<GameObject>(engine_, entry["name"].get<std::string>());
        made = owned.get();
        made->scene_ = &scene;
        // Ownership passes to the engine here; made stays valid because moving a unique_ptr does
        // not move the object it holds.
        engine_.registerObject(*made, std::move(owned));
        // An object is listed either under its parent or among the scene's roots, never both. It
        // is linked before its other keys are read, so if one of them throws, discardRootsAfter
        // can still reach it through its root.
        if (parent) {
            made->transform_.parent_ = &parent->transform_;
            parent->transform_.children_.push_back(&made->transform_);
        } else {
            scene.roots_.push_back(made);
        }
    }
    GameObject& o = *made;
    // A new object has its name by now, but an instance may leave it out and then keeps the one
    // the clone came with.
    if (entry.contains("name")) {
        if (!entry["name"].is_string())
            throw ContentError(fmt::format("{}: \"name\" must be a string", context));
        o.setName(entry["name"].get<std::string>());
    }
    std::string here = where(origin, o);
    if (entry.contains("tag")) {
        if (!entry["tag"].is_string())
            throw ContentError(fmt::format("{}: \"tag\" must be a string", here));
        o.setTag(entry["tag"].get<std::string>());
    }
    if (entry.contains("active")) {
        if (!entry["active"].is_boolean())
            throw ContentError(fmt::format("{}: \"active\" must be true or false", here));
        o.activeSelf_ = entry["active"].get<bool>();
    }
    // Keys that are absent change nothing, so an instance keeps the cloned value. A key that is
    // present replaces all three numbers, and they are relative to the parent.
    if (entry.contains("position"))
        o.transform_.setLocalPosition(readVec3(entry["position"], here + ": position"));
    if (entry.contains("rotation"))
        o.transform_.setLocalEulerAngles(readVec3(entry["rotation"], here + ": rotation"));
    if (entry.contains("scale"))
        o.transform_.setLocalScale(readVec3(entry["scale"], here + ": scale"));
    if (entry.contains("components")) {
        if (!entry["components"].is_array())
            throw ContentError(fmt::format("{}: \"components\" must be an array", here));
        for (const Json& c : entry["components"])
            applyComponent(o, c, origin, build);
    }
    if (entry.contains("children")) {
        if (!entry["children"].is_array())
            throw ContentError(fmt::format("{}: \"children\" must be an array", here));
        // Children of an instance are added after those the clone brought. They are not merged by
        // name, so a child called Door next to a cloned Door gives two.
        for (const Json& c : entry["children"])
            buildObject(c, scene, &o, origin, build);
    }
    return o;
}

void ContentLoader::applyComponent(GameObject& object, const Json& entry, const std::string& origin,
                                   SceneBuild& build) {
    std::string here = where(origin, object);
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
        throw ContentError(fmt::format("{}: a component needs a \"type\"", here));
    std::string typeName = entry["type"].get<std::string>();
    const ComponentType* type = engine_.types().find(typeName);
    if (!type)
        throw ContentError(fmt::format("{}: unknown component type '{}'", here, typeName));

    // An instance fills the template's component of this type, if it has one.
    Component* c = nullptr;
    // The first component of the type is taken, so a second entry of the same type on one object
    // writes to that component again and does not add another.
    for (const auto& existing : object.components_)
        if (engine_.typeOf(*existing) == type) {
            c = existing.get();
            break;
        }
    if (!c) {
        std::unique_ptr<Component> made = type->create();
        made->type_ = type;
        c = made.get();
        made->owner_ = &object;
        object.components_.push_back(std::move(made));
        engine_.trackComponent(*c);
    }

    // The set call below needs a resolver, but fields that hold references are queued before
    // reaching it.
    LoadResolver noRefs(engine_, *object.scene_, &object);
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type")
            continue;
        std::string at = fmt::format("{}: {}.{}", here, typeName, key);
        // "type" and "enabled" are handled by the loader itself and are not looked up among the
        // fields of the component type.
        if (key == "enabled") {
            if (!it.value().is_boolean())
                throw ContentError(fmt::format("{}: expected true or false", at));
            c->enabled_ = it.value().get<bool>();
            continue;
        }
        const FieldInfo* field = type->field(key);
        if (!field)
            throw ContentError(fmt::format("{}: unknown field", at));
        if (field->hasRefs) {
            // The target may not exist yet, so the value waits for resolveRefs. It is copied
            // together with its place in the content, so neither depends on the document
            // afterwards.
            build.refs.push_back({Ref<Component>(c), field, it.value(), at});
            continue;
        }
        try {
            type->set(*c, *field, it.value(), noRefs);
        } catch (const FieldError& e) {
            throw ContentError(fmt::format("{}: {}", at, e.what()));
        }
    }
}

void ContentLoader::carryPendingRefs(const GameObject& original, GameObject& copy,
                                     SceneBuild& build) {
    // A template built earlier in this same batch still has its references waiting; a copy
    // made now would take them empty. The copy gets the same waiting references instead,
    // resolved against itself. They go in before the instance's own fields, which win.
    if (build.refs.empty())
        return;
    std::unordered_map<const Component*, Component*> pairs;
    std::function<void(const GameObject&, GameObject&)> walk = [&](const GameObject& from,
                                                                   GameObject& to) {
        const auto& toComponents = to.components();
        size_t j = 0;
        for (const auto& c : from.components()) {
            // Both lists are walked forwards together, so when an object has two components of one
            // type, the first pairs with the first and the second with the second.
            while (j < toComponents.size() &&
                   engine_.typeOf(*toComponents[j]) != engine_.typeOf(*c))
                ++j;
            if (j == toComponents.size())
                break;
            pairs[c.get()] = toComponents[j++].get();
        }
        const auto& fromChildren = from.transform().children();
        const auto& toChildren = to.transform().children();
        // Children are paired by position, not by name. This relies on the copy being fresh from
        // cloneTree, before the instance adds children of its own.
        for (size_t i = 0; i < fromChildren.size() && i < toChildren.size(); ++i)
            walk(fromChildren[i]->gameObject(), toChildren[i]->gameObject());
    };
    walk(original, copy);
    // The count is fixed before the loop because the loop appends to the same list and must not
    // visit its own additions.
    const size_t waiting = build.refs.size();
    for (size_t i = 0; i < waiting; ++i) {
        // Taken by value, since push_back may reallocate refs and leave a reference dangling. If
        // the original waits on "./Knob", the copy gets the same text, which later leads to its
        // own Knob.
        SceneBuild::PendingRef p = build.refs[i];
        auto it = pairs.find(p.component.get());
        if (it == pairs.end())
            continue;
        p.component = Ref<Component>(it->second);
        build.refs.push_back(std::move(p));
    }
}

// Goes through the list in order, so when one field was queued twice the later value stays. Must
// run after all objects of the load exist, since a reference may point forward to one built later.
void ContentLoader::resolveRefs(Scene& scene, SceneBuild& build) {
    for (const SceneBuild::PendingRef& p : build.refs) {
        Component* c = p.component.get();
        // The component may have been destroyed since its reference was queued; there is then
        // nothing left to fill.
        if (!c)
            continue;
        // Each reference gets its own resolver because "." and ".." start from the object that
        // owns the component.
        LoadResolver resolver(engine_, scene, &c->gameObject());
        try {
            engine_.typeOf(*c)->set(*c, *p.field, p.value, resolver);
        } catch (const FieldError& e) {
            throw ContentError(fmt::format("{}: {}", p.where, e.what()));
        }
    }
    build.refs.clear();
}

// Builds and resolves everything in one call. The staged scene should hold nothing worth keeping,
// because a failure removes all its roots, not just the new ones.
void ContentLoader::buildScene(Scene& staged, const Json& document, const std::string& origin) {
    SceneBuild build;
    build.origin = origin;
    try {
        if (!document.is_object() || !document.contains("objects") ||
            !document["objects"].is_array())
            throw ContentError(fmt::format("{}: expected {{\"objects\": [...]}}", origin));
        for (auto it = document.begin(); it != document.end(); ++it)
            if (it.key() != "objects")
                throw ContentError(fmt::format("{}: unknown key '{}'", origin, it.key()));
        for (const Json& entry : document["objects"])
            buildObject(entry, staged, nullptr, origin, build);
        resolveRefs(staged, build);
    } catch (...) {
        discardRootsAfter(staged, 0);  // nothing of a failed scene survives
        throw;
    }
}

// Only reads and checks the document; objects are made by continueSceneBuild. A ContentError is
// stored in the load instead of thrown, and the next continueSceneBuild call then reports the
// build as ended.
void ContentLoader::beginSceneBuild(SceneLoad& load, bool async) {
    load.staged_ = std::make_unique<Scene>(Scene::Kind::Staged, load.sceneName_, load.buildIndex_);
    load.build_ = std::make_unique<SceneBuild>();
    load.build_->async = async;
    std::filesystem::path file = scenePath(engine_.config().contentDir, load.sceneName_);
    load.build_->origin = std::filesystem::relative(file, engine_.config().contentDir).string();
    try {
        // The document is kept in the load because building may be spread over many calls, each
        // taking up at nextRoot.
        load.build_->document = readJsonFile(file, load.build_->origin);
        const Json& doc = load.build_->document;
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
            throw ContentError(
                fmt::format("{}: expected {{\"objects\": [...]}}", load.build_->origin));
    } catch (const ContentError& e) {
        load.error_ = e.what();
    }
}

// True means there is nothing more to build, whether it succeeded or failed; the caller tells the
// two apart by the error in the load. Further calls after either outcome do nothing.
bool ContentLoader::continueSceneBuild(SceneLoad& load) {
    if (load.failed())
        return true;
    SceneBuild& build = *load.build_;
    if (build.built)
        return true;  // waiting for activation
    const Json& objects = build.document["objects"];
    size_t total = objects.size();
    try {
        // With 20 roots in the background, three calls build 8, 8 and 4. Progress after the first
        // two is 8/20 and 16/20 of kHeldProgress, and the third call also resolves the references.
        // Without async a single call builds them all.
        size_t budget = build.async ? kRootsPerFrame : total;
        while (build.nextRoot < total && budget-- > 0)
            buildObject(objects[build.nextRoot++], *load.staged_, nullptr, build.origin, build);
        // An empty scene skips this branch, so total is never zero in the division.
        if (build.nextRoot < total) {
            load.progress_ = SceneLoad::kHeldProgress * static_cast<float>(build.nextRoot) /
                             static_cast<float>(total);
            return false;
        }
        resolveRefs(*load.staged_, build);
    } catch (const ContentError& e) {
        load.error_ = e.what();
        // The objects hold a pointer to their scene, so they are destroyed before the scene itself
        // is released.
        discardRootsAfter(*load.staged_, 0);
        load.staged_.reset();
        return true;
    }
    build.built = true;
    load.progress_ = SceneLoad::kHeldProgress;
    return true;
}

}  // namespace kw
