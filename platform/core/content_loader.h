// Reads scenes and object templates from JSON content. A bad entry fails the whole load with
// a message naming the file, the object path and the field; nothing is half-loaded.
//
// An object:
//   { "name": "GameFlow", "tag": "Untagged", "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (degrees), "scale": [x, y, z],
//     "components": [ { "type": "GameFlowScript", "enabled": true, "<field>": value, ... } ],
//     "children": [ objects ] }
// An instance of a template: { "template": "King", ...the same keys, which override } where a
// component entry of a type the template already has fills that component instead of adding one.
// A scene file: { "objects": [ objects ] }. A template file: one object, or
// { "templates": [ objects ] }.
// References are texts: "/Root/Child" from the scene root, "./Child" or "." from the object that
// owns the field, "template:Name", or a bare name found anywhere in the scene; null is empty.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace kw {

class Component;
class Engine;
class GameObject;
class Scene;
class SceneLoad;

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A scene document being built, a few roots per frame when loading in the background.
class SceneBuild {
public:
    std::string origin;
    Json document;
    size_t nextRoot = 0;
    bool async = false;
    bool built = false;
    struct PendingRef {
        Ref<Component> component;
        const struct FieldInfo* field;
        Json value;
        std::string where;
    };
    std::vector<PendingRef> refs;
    // The template entries of a batch, so that an instance of one not built yet builds it
    // first: templates may then use each other whatever order their files come in.
    struct TemplateEntry {
        const Json* entry;
        std::string origin;
        enum class State { Waiting, Building, Built } state = State::Waiting;
    };
    std::vector<TemplateEntry> templates;
    std::map<std::string, size_t, std::less<>> templateByName;
};

class ContentLoader {
public:
    explicit ContentLoader(Engine& engine) : engine_(engine) {}

    static std::vector<std::string> readSceneList(const std::filesystem::path& contentDir);
    static std::filesystem::path scenePath(const std::filesystem::path& contentDir,
                                           const std::string& sceneName);
    static Json readJsonFile(const std::filesystem::path& file, const std::string& origin = {});

    // Every *.json under `dir`, recursively, in path order.
    void loadTemplates(const std::filesystem::path& dir);
    GameObject& addTemplate(const Json& object, const std::string& origin);

    // Builds a whole document into a staged scene now; throws ContentError.
    void buildScene(Scene& staged, const Json& document, const std::string& origin);

    void beginSceneBuild(SceneLoad& load, bool async);
    // Builds a part of the scene; true once building has ended (done or failed).
    bool continueSceneBuild(SceneLoad& load);

private:
    GameObject& buildObject(const Json& entry, Scene& scene, GameObject* parent,
                            const std::string& origin, SceneBuild& build);
    void applyComponent(GameObject& object, const Json& entry, const std::string& origin,
                        SceneBuild& build);
    GameObject* buildWaitingTemplate(std::string_view name, Scene& scene, SceneBuild& build,
                                     const std::string& context);
    GameObject& buildTemplateEntry(size_t index, Scene& scene, SceneBuild& build);
    void carryPendingRefs(const GameObject& original, GameObject& copy, SceneBuild& build);
    void resolveRefs(Scene& scene, SceneBuild& build);
    void discardRootsAfter(Scene& scene, size_t keep);

    Engine& engine_;
};

}  // namespace kw
