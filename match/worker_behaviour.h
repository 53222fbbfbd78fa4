// A worker: walks to a free mine spot, then brings ore every few seconds for the whole match.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class Animator;
class NavAgent;
class ResourceHandler;

// Made by ResourceHandler.AddWorker at "WorkerSpawner". It takes the first mine spot (a child of
// "WorkerSpawner") that has no child by becoming that spot's child, so a spot holds one worker.
// It walks there on the navigation mesh with its own NavAgent; once there it leaves the crowd
// and stands exactly on the spot, so that a working worker costs the crowd nothing.
class WorkerBehaviour : public Component {
public:
    Ref<ResourceHandler> handler;
    Ref<NavAgent> agent;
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
    // Watches the walk each frame; on arrival starts Working and ends a frame later.
    Routine Walking();
    // One tick on arrival, then one every `timeBetweenMineralTicks` seconds of game time.
    Routine Working();

private:
    void tick();
    void standOnSpot();
};

}  // namespace kw
