// The fights' speed and its button.
#include "match/speed_button.h"

#include "match/game_flow_script.h"
#include "online/network_script.h"
#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/text.h"

namespace kw {

// Turns a chosen speed from 1 to 3 into the clock's step count per shown frame. start reads the
// stored choice, Cycle changes and stores it, and lateUpdate writes the count again on each call.
// The count is shared engine state, so onDisable and onDestroy put it back to 1.
void SpeedButton::describe(TypeBuilder<SpeedButton>& t) {
    t.field("label", &SpeedButton::label)
        .field("flow", &SpeedButton::flow)
        .field("network", &SpeedButton::network)
        .field("speed", &SpeedButton::speed)
        .operation("Cycle", &SpeedButton::Cycle);
}

int SpeedButton::speedOf(int stored) {
    return stored >= 1 && stored <= kMaxSpeed ? stored : 1;
}

std::string SpeedButton::textOf(int speed) {
    return std::to_string(speedOf(speed)) + "\u00d7";
}

void SpeedButton::resolve() {
    Engine& e = engine();
    if (!flow)
        flow = componentOf<GameFlowScript>(e.find("GameFlow"));
    // The match's controller makes "NetworkManager" when the scene opens on its own; until
    // then the match counts as offline.
    if (!network)
        network = componentOf<NetworkScript>(e.find("NetworkManager"));
}

bool SpeedButton::online() const {
    return network && network->multiplayer;
}

void SpeedButton::start() {
    speed = speedOf(engine().hasSettings() ? engine().settings().getInt(kSettingsKey, 1) : 1);
    resolve();
    show();
}

void SpeedButton::show() {
    if (label)
        label->text = textOf(speed);
}

// A missing flow counts as no wave, so the result stays 1 until resolve has found the match.
int SpeedButton::stepsPerFrame() const {
    if (online() || !flow || !flow->waveActive || engine().clock().timeScale <= 0)
        return 1;
    return speedOf(speed);
}

void SpeedButton::lateUpdate() {
    resolve();
    // Tested on every call because the network object can appear after start; the clock goes back
    // to 1 before the button hides.
    if (online()) {
        engine().clock().stepsPerFrame = 1;
        gameObject().setActive(false);
        return;
    }
    engine().clock().stepsPerFrame = stepsPerFrame();
}

void SpeedButton::onDisable() {
    engine().clock().stepsPerFrame = 1;
}

void SpeedButton::onDestroy() {
    engine().clock().stepsPerFrame = 1;
}

void SpeedButton::Cycle() {
    // speedOf runs first, so a scene value of 7 counts as 1 and moves to 2; 3 % 3 + 1 wraps to 1.
    speed = speedOf(speed) % kMaxSpeed + 1;
    if (engine().hasSettings())
        engine().settings().setInt(kSettingsKey, speed);
    show();
}

}  // namespace kw
