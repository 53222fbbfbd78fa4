// A card's black silhouette: a tap on it explains why the card in front cannot be bought.
#pragma once

#include "platform/core/component_type.h"
#include "platform/ui/pointer_handler.h"

namespace kw {

class ClickHandler;
class LegionnaireList;
class TextAnimation;

// On each silhouette of the build overlay. A card the player cannot afford lets taps through to
// its silhouette, which shows the unit (or the upgrade) in the info panel and says it cannot be
// afforded.
class ShowTooltipOnBackgroundImages : public Component, public PointerHandler {
public:
    Ref<LegionnaireList> buildOverlay;
    Ref<ClickHandler> click;
    Ref<TextAnimation> mainTextAnimation;
    int tier = 0;

    static void describe(TypeBuilder<ShowTooltipOnBackgroundImages>& t);

    void start() override;

    PointerKinds pointerKindsHandled() const override { return pointerKinds({PointerKind::Click}); }
    void onPointerClick(const PointerEvent& e) override;

private:
    void lookUp();
    int holderIndex() const;
    void push(const char* text);
    bool lookedUp_ = false;
};

}  // namespace kw
