// Camera moves on swipes.
#include "menus/transition_handler.h"

#include "match/click_handler.h"
#include "match/game_flow_script.h"
#include "menus/swipe_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace kw {

void TransitionHandler::describe(TypeBuilder<TransitionHandler>& t) {
    t.field("animator", &TransitionHandler::animator)
        .field("click", &TransitionHandler::click)
        .field("gameFlow", &TransitionHandler::gameFlow)
        .operation("ResetTriggers", &TransitionHandler::ResetTriggers);
}

void TransitionHandler::start() {
    lookUp();
}

void TransitionHandler::update() {
    const char* trigger = nullptr;
    switch (SwipeManager::swipeDirection) {
        case Swipe::Up:
            trigger = "SwipeUp";
            break;
        case Swipe::Down:
            trigger = "SwipeDown";
            break;
        case Swipe::Left:
            trigger = "SwipeLeft";
            break;
        case Swipe::Right:
            trigger = "SwipeRight";
            break;
        case Swipe::None:
            return;
    }
    ResetTriggers();
    if (GameFlowScript* flow = gameFlow.get()) {
        flow->CameraMoveTime(kSwipeMoveTime);
        // A downward swipe on the build screen offers the start-the-wave-now button.
        if (SwipeManager::swipeDirection == Swipe::Down)
            flow->NextWaveSwipe(true);
    }
    if (Animator* a = animator.get())
        a->setTrigger(trigger);
}

void TransitionHandler::lookUp() {
    animator = gameObject().getComponent<Animator>();
    GameObject* clickObject = engine().find("ClickHandler");
    click = clickObject ? clickObject->getComponent<ClickHandler>() : nullptr;
    GameObject* flow = engine().find("GameFlow");
    gameFlow = flow ? flow->getComponent<GameFlowScript>() : nullptr;
}

void TransitionHandler::ResetTriggers() {
    // The match flow may call this before the component has started (it stays disabled until
    // the first start), so the look-ups may still be due.
    if (!animator || !click)
        lookUp();
    if (click) {
        click->StopDisplayTooltip();
        click->StopCurrentToolTip();
    }
    if (animator) {
        for (const char* trigger : {"SwipeUp", "SwipeDown", "SwipeRight", "SwipeLeft"})
            animator->resetTrigger(trigger);
    }
}

}  // namespace kw
