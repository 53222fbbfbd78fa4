// The tutorial's sequencer.
#include "tutorial/tutorial_manager.h"

#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "tutorial/tutorial.h"

namespace kw {

// Drives a chain of steps keyed by order number. While a step is current, update() keeps polling
// it; when it reports completion, the jump it passes is added to its order to find the next one.
// The current step lives in a static handle that lookup, completion and ending share, and a lookup
// that finds nothing leads to the scene load.
void TutorialManager::describe(TypeBuilder<TutorialManager>& t) {
    t.field("tutorials", &TutorialManager::tutorials)
        .field("explanationText", &TutorialManager::explanationText)
        .field("dialogue", &TutorialManager::dialogue)
        .field("dialogueBTN", &TutorialManager::dialogueBTN)
        .operation("CompletedTutorial", &TutorialManager::CompletedTutorial)
        .operation("SetNextTutorial", &TutorialManager::SetNextTutorial)
        .operation("CompletedAllTutorials", &TutorialManager::CompletedAllTutorials)
        .operation("ShowDialogue", &TutorialManager::ShowDialogue)
        .operation("HideDialogue", &TutorialManager::HideDialogue)
        .operation("CurrentOrder", &TutorialManager::CurrentOrder);
}

TutorialManager* TutorialManager::Instance(Engine& engine) {
    // The handle is weak, so this also holds after the stored manager was destroyed, and the
    // search runs again.
    if (!instance)
        instance = engine.findObjectOfType<TutorialManager>();
    return instance.get();
}

void TutorialManager::start() {
    // This scene's manager is the one: a stale handle from an earlier load reads empty anyway,
    // but a manager that starts must not leave an older one in charge.
    instance = this;
    dialogue = engine().find("TutorialDialogue");
    dialogueBTN = engine().find("TutorialInfoBtn");
    show(dialogue, false);
    show(dialogueBTN, false);
    SetNextTutorial(0);
}

void TutorialManager::update() {
    if (Tutorial* current = currentTutorial.get())
        current->IsHappening();
}

void TutorialManager::CompletedTutorial(int jump) {
    Tutorial* completed = currentTutorial.get();
    if (!completed)
        return;
    // Order 0 finishes without touching the dialogue, which start() hid; from order 1 on, a
    // completion opens it for the next explanation.
    if (completed->order > 0) {
        show(dialogueBTN, false);
        show(dialogue, true);
    }
    // A jump of 1 from order 3 asks for order 4, a jump of 2 for order 5.
    SetNextTutorial(completed->order + jump);
}

void TutorialManager::SetNextTutorial(int currentOrder) {
    currentTutorial = GetTutorialByOrder(currentOrder);
    if (Tutorial* next = currentTutorial.get()) {
        if (Text* text = explanationText.get())
            text->text = next->explanation;
        return;
    }
    endTutorial();
}

// Searches by the order value, not by list position; with duplicate orders the first entry wins.
Tutorial* TutorialManager::GetTutorialByOrder(int Order) const {
    for (const Ref<Tutorial>& step : tutorials)
        if (step && step->order == Order)
            return step.get();
    return nullptr;
}

void TutorialManager::CompletedAllTutorials() {
    currentTutorial.reset();
    endTutorial();
}

void TutorialManager::ShowDialogue() {
    show(dialogue, true);
    show(dialogueBTN, false);
}

void TutorialManager::HideDialogue() {
    show(dialogue, false);
    show(dialogueBTN, true);
}

int TutorialManager::CurrentOrder() const {
    const Tutorial* current = currentTutorial.get();
    return current ? current->order : -1;
}

void TutorialManager::endTutorial() {
    engine().loadScene(kFirstSceneIndex);
}

}  // namespace kw
