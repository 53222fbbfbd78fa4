// The link from a shared button to a tutorial step.
#include "tutorial/tutorial_press_link.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"

namespace kw {

void TutorialPressLink::describe(TypeBuilder<TutorialPressLink>& t) {
    t.field("button", &TutorialPressLink::button).field("onPress", &TutorialPressLink::onPress);
}

void TutorialPressLink::start() {
    Button* target = componentOf<Button>(button.get());
    if (!target) {
        log::warning("{}: TutorialPressLink has no button to listen to", gameObject().path());
        return;
    }
    bound_ = target;
    // The listener may outlive this component (it stays on the button), so it holds a handle.
    Ref<TutorialPressLink> self(this);
    listener_ = target->onClick.addListener([self] {
        if (TutorialPressLink* link = self.get())
            link->onPress.invoke();
    });
}

void TutorialPressLink::onDestroy() {
    if (Button* target = bound_.get(); target && listener_ >= 0)
        target->onClick.removeListener(listener_);
}

}  // namespace kw
