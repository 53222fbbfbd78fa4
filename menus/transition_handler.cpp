// Clearing pending camera moves.
#include "menus/transition_handler.h"

#include "match/click_handler.h"
#include "match/game_flow_script.h"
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
