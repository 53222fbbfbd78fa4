// The mercenary panel: the kinds on offer, the player's queued sends and the counts for the
// opponent.
#pragma once

#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/component_type.h"

namespace kw {

class Image;
class Text;
class ResourceHandler;

// On the object tagged "sendOverlay". Its first child is the mercenary panel: group 0 holds
// twelve silhouette holders and group 1 twelve card holders, each named "0" to "11" with its
// image as first child, beside "Prices" and "Incomes" with twelve texts each. A card shows
// while the player's ore pays for its mercenary; otherwise only the black silhouette stays, so
// a tap finds nothing to buy. The match flow empties the two queues at every wave start.
class SendList : public Component {
public:
    static constexpr int kKinds = 12;

    // Holder of the mercenary templates, in the order of the packet's keys 1 to 12.
    Ref<GameObject> sends;
    // One object template per mercenary kind, taken from the children of `sends` at start.
    std::vector<Ref<GameObject>> sendList;
    // Single-player: the player's own mercenaries for the next wave, one entry per mercenary.
    std::vector<Ref<GameObject>> toSend;
    std::vector<Ref<Image>> images;
    std::vector<Ref<Image>> backgroundImages;
    std::vector<Ref<Text>> names;  // the cards' names under their portraits
    glm::vec4 transparent{0.0f, 0.0f, 0.0f, 0.0f};
    Ref<ResourceHandler> resourceHandler;
    // Online: how many of each kind the player bought for the opponent's next wave.
    std::vector<int> multiplayerSends = std::vector<int>(kKinds, 0);

    static void describe(TypeBuilder<SendList>& t);

    void start() override;

    void AddSend(Ref<GameObject> mercenary);
    void AddMultiplayerSend(int tier);
    // Prices in red, income gains in green, and which cards the ore pays for.
    void UpdateCanAffordSend();
    // Shows `list` on the cards.
    void SetTiers(std::vector<Ref<GameObject>> list);
    void InitImages();
    void UpdateSendImages(const std::vector<Ref<GameObject>>& list);

    // The mercenary's price in ore and income gain, 0 for an entry without SendSpecs.
    static int woodCostOf(const GameObject* mercenary);
    static int incomeOf(const GameObject* mercenary);

private:
    void lookUpLedger();
};

}  // namespace kw
