// The shared part of the tutorial steps.
#include "tutorial/tutorial.h"

#include "match/click_handler.h"
#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "menus/swipe_manager.h"
#include "menus/transition_handler.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "tutorial/tutorial_manager.h"

namespace kw {

namespace {

// Finds an object by name whether it is shown or not: the tutorial points at panels that the
// match hides and shows by screen.
GameObject* findShownOrHidden(Engine& engine, std::string_view name) {
    if (GameObject* o = engine.find(name))
        return o;
    return engine.findAny(name);
}

}  // namespace

// Steps join the list in the order they awake, which need not follow their `order` values. Without
// a manager the step stays unregistered.
void Tutorial::awake() {
    if (TutorialManager* manager = TutorialManager::Instance(engine()))
        manager->tutorials.emplace_back(this);
}

bool Tutorial::isCurrent() const {
    const Tutorial* current = TutorialManager::currentTutorial.get();
    // Orders are compared, not objects, so two steps sharing an order would both count as current.
    return current && current->order == order;
}

// The flag belongs to the caller and is left untouched on a refused press. BuyWorkerTutorial
// relies on the false answer to leave its arrow and buttons alone.
bool Tutorial::countPress(bool& flag) const {
    if (!isCurrent())
        return false;
    flag = true;
    return true;
}

void Tutorial::holdBuildPhase() {
    if (GameFlowScript* f = flow())
        f->BuildingTime(kHeldBuildTime);
}

void Tutorial::showArrow() {
    show(arrow, true);
}

// The arrow is hidden first, while this step is still the one being handled. Without a manager the
// arrow still goes but the sequence does not advance.
void Tutorial::complete(int jump) {
    show(arrow, false);
    if (TutorialManager* manager = TutorialManager::Instance(engine()))
        manager->CompletedTutorial(jump);
}

bool Tutorial::moveCameraOnSwipe(Swipe direction, std::string_view trigger, float followSeconds) {
    showArrow();
    holdBuildPhase();
    // The arrow and the hold come before this test because they are needed on the frames that
    // bring no matching swipe.
    if (recognisedSwipe() != direction)
        return false;
    setCameraTrigger(trigger);
    if (GameFlowScript* f = flow())
        f->CameraMoveTime(followSeconds);
    return true;
}

// Looked up on first use and kept; a failed lookup is tried again on the next call. Callers must
// check for null. bank() and clickHandler() work the same way.
GameFlowScript* Tutorial::flow() {
    if (!flow_)
        flow_ = componentOf<GameFlowScript>(engine().find("GameFlow"));
    return flow_.get();
}

ResourceHandler* Tutorial::bank() {
    if (!bank_)
        bank_ = componentOf<ResourceHandler>(engine().find("ResourcePanel"));
    return bank_.get();
}

ClickHandler* Tutorial::clickHandler() {
    if (!click_)
        click_ = componentOf<ClickHandler>(engine().find("ClickHandler"));
    return click_.get();
}

void Tutorial::setCameraTrigger(std::string_view trigger) {
    if (auto* animator = componentOf<Animator>(engine().find("Main Camera")))
        animator->setTrigger(trigger);
}

void Tutorial::setCameraTransitions(bool enabled) {
    if (auto* transitions = componentOf<TransitionHandler>(engine().find("Main Camera")))
        transitions->setEnabled(enabled);
}

void Tutorial::setButtonInteractable(std::string_view objectName, bool interactable) {
    if (auto* button = componentOf<Button>(findShownOrHidden(engine(), objectName)))
        button->interactable = interactable;
}

void Tutorial::showArrowChild(int index, bool visible) {
    GameObject* a = arrow.get();
    // Too large an index is ignored, but a negative one is not caught, so callers must pass 0 or
    // more.
    if (a && index < a->childCount())
        a->child(index)->setActive(visible);
}

GameObject* Tutorial::swipeManagerObject() {
    return findShownOrHidden(engine(), "SwipeManager");
}

Swipe Tutorial::recognisedSwipe() {
    return SwipeManager::swipeDirection;
}

}  // namespace kw
