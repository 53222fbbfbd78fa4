// Start values for trying out a match from a chosen state: gold, ore, wave and difficulty.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class GameFlowScript;
class ResourceHandler;

// Half a second after the match scene starts, every setting that is not 0 replaces the match's
// value; with all settings at 0 it changes nothing. The values are written plainly, so the shops'
// affordable marks catch up at the next gold or ore change.
class DebugScript : public Component {
public:
    Ref<GameFlowScript> gameFlow;
    Ref<ResourceHandler> resources;
    int StartGold = 0;
    int StartWood = 0;
    int StartWave = 0;
    float Difficulty = 0;

    static void describe(TypeBuilder<DebugScript>& t);

    void start() override;
    Routine ChangeValues();
};

}  // namespace kw
