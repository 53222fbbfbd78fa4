// Binds a button that comes from a shared template to a tutorial step's press operation.
#pragma once

#include "platform/core/component_type.h"
#include "platform/ui/ui_event.h"

namespace kw {

class Button;

// The match's buttons (team choice, the next-wave info, the King's shop, ...) are copies of
// the templates the single-player match uses, so the tutorial cannot add its calls to their
// content. This component adds one listener to `button` when it starts and runs `onPress`
// after the button's own calls, so the match action happens first and the step's press
// second; the step itself decides whether the press counts.
class TutorialPressLink : public Component {
public:
    Ref<GameObject> button;
    UiEvent<> onPress;

    static void describe(TypeBuilder<TutorialPressLink>& t);

    void start() override;
    void onDestroy() override;

private:
    Ref<Button> bound_;
    int listener_ = -1;
};

}  // namespace kw
