// The single-player end window: the match summary, the best waves and the diamond reward.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class GameFlowScript;
class NetworkScript;
class ResourceHandler;
class Text;

// On the window "GameOverSinglePlayer" under the main UI, which the King's death shows. When
// shown it fills in the summary, and, on the window of that name only, records the best wave
// per difficulty and credits the diamond reward: to the player's account when signed in, else
// (or when the back-end answers with errors) into "diamondsBuffer", delivered later. Then it
// freezes the game; the next match start sets the time scale back.
class GameOverSinglePlayer : public Component {
public:
    Ref<Text> levelText;
    Ref<Text> oresText;
    Ref<Text> killedText;
    Ref<Text> leakedText;
    Ref<Text> multipText;
    Ref<Text> baseDiamondsText;
    Ref<Text> totalDiamondsText;
    int totaldiamonds = 0;
    Ref<NetworkScript> network;
    Ref<ResourceHandler> bank;
    Ref<GameFlowScript> data;

    static void describe(TypeBuilder<GameOverSinglePlayer>& t);

    void onEnable() override;

    // Diamonds before the difficulty multiplier for reaching `wave`.
    static int baseDiamonds(int wave);
    // The reward's multiplier: 3 on Impossible, 1.5 on Hard, 1 otherwise.
    static float diamondMultiplier(float difficulty);

private:
    void fillIn();
    void recordBests(int wave, float difficulty);
    void creditDiamonds();
    // Shown again (the same window toggled), it must not record or pay a second time.
    bool rewarded_ = false;
};

}  // namespace kw
