// The build overlay's unit roster: the six unit cards and whether each can be afforded.
#pragma once

#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/component_type.h"

namespace kw {

class Animator;
class GameFlowScript;
class Image;
class ResourceHandler;

// The pictures that make a card a plain card rather than a unit.
inline constexpr std::string_view kEmptyPicture = "EmptySprite";
inline constexpr std::string_view kSellPicture = "Sell";
inline constexpr std::string_view kConfirmPicture = "Confirm";

// On the object tagged "buildOverlay" ("Build Overlay"). Its first child holds two groups of six
// card holders named "0" to "5", each with its image as first child: group 0 the black
// silhouettes, group 1 the front cards; its child "Prices" holds the six price texts. The cards
// show the player's team, the upgrade list of a tapped legionnaire, or one confirm card.
//
// What the player cannot afford is not hit by pointer rays and is drawn transparent, so only
// its silhouette shows and a tap lands on the silhouette, which says why nothing happens.
class LegionnaireList : public Component {
public:
    std::vector<Ref<GameObject>> ActiveTeamList;
    std::vector<Ref<GameObject>> ActiveListInOverlay;
    std::vector<Ref<Image>> Images;
    std::vector<Ref<Image>> BackgroundImages;
    Ref<GameObject> empty;
    Ref<GameObject> confirm;
    glm::vec4 transparent{0.0f, 0.0f, 0.0f, 0.0f};
    Ref<ResourceHandler> resourceHandler;
    Ref<Animator> cameraAnimation;  // the main camera's controller
    bool updateListActive = false;
    Ref<GameObject> targetedLegionnaire;
    Ref<GameFlowScript> gameFlow;
    std::vector<Ref<GameObject>> confirmList;

    static void describe(TypeBuilder<LegionnaireList>& t);

    void start() override;

    void ChangeTeam(std::vector<Ref<GameObject>> list);
    void SwitchToTeamPanel();
    void switchToUpgradeList(std::vector<Ref<GameObject>> list, Ref<GameObject> targeted);
    void switchToConfirmList(std::vector<Ref<GameObject>> list, Ref<GameObject> targeted);
    void MakeAndSwitchConfirmList(int indexOfConfirm);
    void ChangeTiers(std::vector<Ref<GameObject>> list);
    void UpdateTiers(std::vector<Ref<GameObject>> list);
    void InitImages();
    void UpdateTierImages(const std::vector<Ref<GameObject>>& list);
    // Writes the prices and hides what the gold does not pay for. Called by every gold change.
    void UpdateCanAfford();

private:
    void lookUp();
    bool buildingOpen();
    GameObject* holderOf(const Ref<Image>& image) const;
    bool lookedUp_ = false;
};

}  // namespace kw
