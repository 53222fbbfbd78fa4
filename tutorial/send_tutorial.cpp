// The step that has the player hire a mercenary.
#include "tutorial/send_tutorial.h"

#include "match/send_list.h"
#include "platform/core/engine.h"

namespace kw {

void SendTutorial::describe(TypeBuilder<SendTutorial>& t) {
    describeTutorial(t);
}

void SendTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    const auto* sends = componentOf<SendList>(engine().findWithTag("sendOverlay"));
    if (sends && !sends->toSend.empty())
        complete();
}

}  // namespace kw
