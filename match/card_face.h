// The face of one build-overlay card: the plate in its unit's team colour with the team's letter,
// a frame and a badge in its tier's colour, and the unit's name.
#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/component_type.h"

namespace kw {

class ChangeTeam;
class Image;
class Text;
class WidgetGroup;

// On each front-card holder of the build overlay, whose first child is the card's picture. The
// overlay calls Show whenever it gives the card a list entry or changes whether it can be
// afforded; a hidden face leaves only the silhouette behind the card. The team and tier are read
// from the team lists of "TeamChanger": a unit found there by name, or among the upgrades of one
// found there, takes that team's colour and that position's tier; anything else (Sell, Confirm,
// a unit of no team) shows the plain colour and no badge.
class CardFace : public Component {
public:
    // In the order of the team holders of ChangeTeam: humans, orcs, nature, undead, the special
    // units, the random recruits.
    std::vector<glm::vec4> teamColors;
    std::vector<glm::vec4> tierColors;  // tier 1 first
    // A letter per team, in the order of teamColors, written in the card's "Mark": the team is
    // told by a letter as well as by the plate's colour.
    std::vector<std::string> teamLetters;
    glm::vec4 plainColor{0.3f, 0.34f, 0.42f, 1.0f};
    Ref<Image> frame;
    Ref<Image> badge;
    Ref<Text> tierText;
    Ref<Text> nameText;
    Ref<Text> teamText;

    static void describe(TypeBuilder<CardFace>& t);

    void Show(const GameObject* entry, int position, bool visible);

private:
    // The team (index of its holder) and tier (0 for tier 1) of a unit, or -1 for either when
    // the unit belongs to no team list. Upgrades take the tier of the unit they grow from.
    struct Place {
        int team = -1;
        int tier = -1;
        bool upgrade = false;
    };
    Place placeOf(const GameObject& entry);
    void lookUp();
    Ref<ChangeTeam> teams_;
    Ref<WidgetGroup> group_;
    Ref<Image> plate_;
    bool lookedUp_ = false;
    // What the face shows now: its colours and texts depend on the entry's name and position
    // alone. Empty while nothing has been shown from the team lists.
    std::string shownName_;
    int shownPosition_ = -1;
};

}  // namespace kw
