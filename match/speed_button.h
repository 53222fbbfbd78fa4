// The single-player match's speed button: fights at 1×, 2× or 3×, chosen by a tap and kept in
// the settings store.
#pragma once

#include <string>

#include "platform/core/component_type.h"

namespace kw {

class GameFlowScript;
class NetworkScript;
class Text;

// On the button, whose onClick calls Cycle. A faster fight runs two or three of the engine's fixed
// 1/60 s steps per shown frame (`Clock::stepsPerFrame`), never longer steps, so a match plays
// the same at every speed. The speed holds only while a wave is being fought and the game runs:
// the build countdown, a pause, match setup and the end window run one step a frame, so the
// countdown lasts its real time and building is never rushed. An online match runs at the
// relay's pace, real time: there the button hides and every frame is one step.
class SpeedButton : public Component {
public:
    // The settings key of the chosen speed (1, 2 or 3).
    static constexpr const char* kSettingsKey = "GameSpeed";
    static constexpr int kMaxSpeed = 3;

    Ref<Text> label;             // shows the chosen speed, "1×" to "3×"
    Ref<GameFlowScript> flow;    // the match: "GameFlow" unless the scene names it
    Ref<NetworkScript> network;  // "NetworkManager": online matches keep real time
    int speed = 1;               // the chosen speed

    static void describe(TypeBuilder<SpeedButton>& t);

    void start() override;
    void lateUpdate() override;
    void onDisable() override;
    void onDestroy() override;

    // 1× to 2× to 3× and back to 1×, stored at once.
    void Cycle();
    // The steps the next shown frame runs: the chosen speed while a single-player wave is
    // fought and the game is not paused, else 1.
    int stepsPerFrame() const;
    // The speed a stored value stands for: 1 to 3; anything else (a hand-edited file) reads 1.
    static int speedOf(int stored);
    static std::string textOf(int speed);

private:
    void resolve();
    void show();
    bool online() const;
};

}  // namespace kw
