// One mercenary card: a tap buys one mercenary of the card's kind.
#pragma once

#include "platform/core/component_type.h"
#include "platform/ui/pointer_handler.h"

namespace kw {

class NetworkScript;
class ResourceHandler;
class SendList;
class TextAnimation;

// On each card image of the mercenary panel; the kind is the card holder's name ("0" to "11").
// Single-player the mercenary joins the player's own next wave, online the opponent's. The card
// takes taps only while the ore pays for it; a tap that arrives all the same (a second tap in
// the frame the ore ran short, the console) buys nothing.
class SendHandler : public Component, public PointerHandler {
public:
    Ref<GameObject> itemToSend;
    Ref<SendList> sendOverlay;
    Ref<ResourceHandler> resourceHandler;
    Ref<TextAnimation> mainTextAnimation;
    Ref<NetworkScript> network;
    // On a silhouette, under its card: the card takes the taps it can sell, so a tap reaching the
    // silhouette only says why the card cannot be bought.
    bool silhouette = false;

    static void describe(TypeBuilder<SendHandler>& t);

    void start() override;
    // Buys one mercenary of this card's kind.
    void Buy();
    // Tells the player when the ore does not pay for this card's kind; buys nothing.
    void Refuse();

    PointerKinds pointerKindsHandled() const override { return pointerKinds({PointerKind::Click}); }
    void onPointerClick(const PointerEvent&) override;

private:
    void lookUp();
    // The card holder's name as a kind, or -1.
    int kind() const;
};

}  // namespace kw
