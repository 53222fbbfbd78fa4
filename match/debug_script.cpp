// Overwriting the match's start values.
#include "match/debug_script.h"

#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "platform/core/engine.h"

namespace kw {

// Finds the match's flow and resource components once in start, then leaves the writing to the
// ChangeValues routine. Gold and wood go to the resource handler, wave and difficulty to the flow
// script. A missing component only drops its own share of the settings.
void DebugScript::describe(TypeBuilder<DebugScript>& t) {
    t.field("gameFlow", &DebugScript::gameFlow)
        .field("resources", &DebugScript::resources)
        .field("StartGold", &DebugScript::StartGold)
        .field("StartWood", &DebugScript::StartWood)
        .field("StartWave", &DebugScript::StartWave)
        .field("Difficulty", &DebugScript::Difficulty)
        .routine("ChangeValues", &DebugScript::ChangeValues);
}

void DebugScript::start() {
    GameObject* flow = engine().find("GameFlow");
    gameFlow = flow ? flow->getComponent<GameFlowScript>() : nullptr;
    GameObject* panel = engine().find("ResourcePanel");
    resources = panel ? panel->getComponent<ResourceHandler>() : nullptr;
    startRoutine("ChangeValues", ChangeValues());
}

Routine DebugScript::ChangeValues() {
    co_await waitSeconds(0.5);
    if (resources) {
        // Since 0 means "keep", a match cannot be set to begin with exactly 0 gold here; a
        // negative value is passed on.
        if (StartGold != 0)
            resources->Gold(StartGold);
        if (StartWood != 0)
            resources->Wood(StartWood);
    }
    if (gameFlow) {
        if (StartWave != 0)
            gameFlow->WaveNumber(StartWave);
        if (Difficulty != 0)
            gameFlow->Difficulty(Difficulty);
    }
    // Comes after both blocks of writes, so the refresh cannot run ahead of a new value.
    if (resources) {
        resources->UpdateText();
        resources->UpdateWaveNumber();
    }
}

}  // namespace kw
