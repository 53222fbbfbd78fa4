// A scene: an ordered list of root objects, and the handle of a scene loading in the background.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace kw {

class GameObject;

class Scene {
public:
    enum class Kind {
        Game,        // the loaded scene: its objects run
        Persistent,  // objects that survive scene loads; they run too
        Templates,   // object templates: never run, only copied
        Staged,      // a scene being built in the background, not yet activated
    };

    Scene(Kind kind, std::string name, int buildIndex)
        : kind_(kind), name_(std::move(name)), buildIndex_(buildIndex) {}

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool live() const { return kind_ == Kind::Game || kind_ == Kind::Persistent; }
    const std::vector<GameObject*>& roots() const { return roots_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class ContentLoader;
    Kind kind_;
    std::string name_;
    int buildIndex_;
    std::vector<GameObject*> roots_;
};

// A scene loading in the background. Building runs a few objects per frame and takes the
// progress to 0.9; there it stops while activation is held back. Once allowed, the scene
// replaces the current one at the next frame's load phase and the progress becomes 1.
class SceneLoad {
public:
    // Where building stops while activation is held back.
    static constexpr float kHeldProgress = 0.9f;

    SceneLoad();
    ~SceneLoad();
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& sceneName() const { return sceneName_; }
    bool allowSceneActivation = true;

private:
    friend class Engine;
    friend class ContentLoader;
    std::string sceneName_;
    int buildIndex_ = -1;
    float progress_ = 0;
    bool done_ = false;
    std::string error_;
    std::unique_ptr<Scene> staged_;
    std::unique_ptr<class SceneBuild> build_;
};

}  // namespace kw
