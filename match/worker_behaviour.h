// A worker: walks to a free mine spot, then brings ore every few seconds for the whole match.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/component_type.h"

namespace kw {

class Animator;
class ResourceHandler;

// Made by ResourceHandler.AddWorker at "WorkerSpawner". It takes the first mine spot (a child of
// "WorkerSpawner") that has no child by becoming that spot's child, so a spot holds one worker.
// Until the navigation surface exists the walk is a straight line at `speed`.
class WorkerBehaviour : public Component {
public:
    Ref<ResourceHandler> handler;
    glm::vec3 destination{0.0f};
    float speed = 20.0f;  // world units per second of the straight walk
    Ref<GameObject> mineral;
    Ref<GameObject> workerspawner;
    Ref<Animator> animation;
    int timeBetweenMineralTicks = 10;
    int childNumber = 0;
    bool noMineral = true;
    int woodIncome = 0;
    int timeToNextTick = 0;
    Ref<GameObject> mineralText;

    static void describe(TypeBuilder<WorkerBehaviour>& t);

    void start() override;
    // Moves toward the mine spot each frame; on arrival starts Working and ends a frame later.
    Routine Walking();
    // One tick on arrival, then one every `timeBetweenMineralTicks` seconds of game time.
    Routine Working();

private:
    void tick();
};

}  // namespace kw
