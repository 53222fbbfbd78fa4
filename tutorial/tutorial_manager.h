// The tutorial's sequencer: which step is current, the dialogue that explains it, and the end.
#pragma once

#include <vector>

#include "platform/core/component_type.h"

namespace kw {

class Engine;
class Text;
class Tutorial;

// One per tutorial scene. When it starts (after every step of the scene registered) it hides
// the dialogue and its show button and makes order 0 current. Each step calls
// CompletedTutorial when its condition is met; an order that no step has ends the tutorial
// by loading the first scene of the game, so a gap in the orders can never stall it.
class TutorialManager : public Component {
public:
    std::vector<Ref<Tutorial>> tutorials;
    Ref<Text> explanationText;
    Ref<GameObject> dialogue;
    Ref<GameObject> dialogueBTN;

    // One manager and one current step for the whole program; weak handles, so they read
    // empty once the tutorial scene is gone.
    static inline Ref<TutorialManager> instance;
    static inline Ref<Tutorial> currentTutorial;

    static void describe(TypeBuilder<TutorialManager>& t);

    // The stored manager, or else the first one found in the scene (which is then stored).
    static TutorialManager* Instance(Engine& engine);

    void start() override;
    void update() override;

    void CompletedTutorial(int jump);
    void SetNextTutorial(int currentOrder);
    Tutorial* GetTutorialByOrder(int Order) const;
    void CompletedAllTutorials();
    // The dialogue's own buttons: read the hint again, or put it away.
    void ShowDialogue();
    void HideDialogue();
    // The order of the current step, or -1 when none is (tools and tests read it).
    int CurrentOrder() const;

    static constexpr int kFirstSceneIndex = 0;

private:
    void endTutorial();
};

}  // namespace kw
