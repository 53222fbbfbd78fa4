// A unit card of the build overlay: dragged onto the grid it buys a unit, tapped it shows the
// unit, an upgrade or Sell, and confirms them.
#pragma once

#include <initializer_list>

#include <string>
#include "menus/currency.h"

#include <glm/vec3.hpp>

#include "platform/core/component_type.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/pointer_handler.h"

namespace kw {

class Animator;
class BaseBehaviour;
class ClickHandler;
class GameFlowScript;
class Image;
class LegionnaireList;
class ResourceHandler;
class Slot;
class TextAnimation;

// On the front image of each of the six cards; the card's holder is named with its index "0" to
// "5". A drop buys only while building is open (the camera's "WaveCompleted"), on a free slot,
// and when the gold pays for the unit; any other drop puts the card back and costs nothing.
class DragHandler : public Component, public PointerHandler {
public:
    // The card being dragged, one for all cards: there is a single pointer.
    static inline Ref<GameObject> itemBeingDragged;

    Ref<ResourceHandler> resourceHandler;
    Ref<LegionnaireList> buildOverlay;
    Ref<Slot> slot;
    Ref<ClickHandler> click;
    int tier = 0;
    Ref<GameObject> swipeManager;
    Ref<Animator> cameraAnimation;  // the main camera's controller
    bool isDragging = false;
    PointerEvent recentPointerData;
    glm::vec3 portalPosition{0.0f};
    Ref<GameFlowScript> gameFlow;
    Ref<TextAnimation> mainTextAnimation;
    Ref<BaseBehaviour> draggedBaseBehaviour;

    static void describe(TypeBuilder<DragHandler>& t);

    void start() override;

    // The build phase ended during a drag: the card goes back and nothing is bought.
    void PrematureOnEnd();

    PointerKinds pointerKindsHandled() const override {
        return pointerKinds(
            {PointerKind::BeginDrag, PointerKind::Drag, PointerKind::EndDrag, PointerKind::Click});
    }
    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;

    // The gold a sale of `unit` pays now: everything paid for its slot when it was placed in
    // this build phase (unless the team is "Random"), else half of it, rounded down.
    static int refundOf(const GameObject& unit, const GameFlowScript* flow);

private:
    void lookUp();
    bool overlayBusy() const;
    bool buildingOpen() const;
    void snapBack();
    void setBlocksRays(bool blocks);
    // A message, with the icons of the currencies it spends or earns.
    void push(const std::string& text, std::initializer_list<Currency> currencies = {});
    void buy(Slot& target);
    void sell(GameObject& unit);
    void upgrade(GameObject& unit, BaseBehaviour& to);
    void face(GameObject& unit);
    int holderIndex() const;
    std::vector<RaycastHit> hits_;  // reused by the drag's own pick
    bool lookedUp_ = false;
};

}  // namespace kw
