// The team (race) the build overlay offers, picked at the match start and changed for 200 ore.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component_type.h"

namespace kw {

class GameFlowScript;
class LegionnaireList;
class ResourceHandler;
class TextAnimation;

// On "TeamChanger". Each fixed team and Random can be active in one stretch only: its list is
// built the first time it is picked, and a built list marks the team as played for the rest of
// the match. Prophet is a fresh mix of the four fixed teams at every pick and closes all four.
// Units already on the grid stay when the team changes.
class ChangeTeam : public Component {
public:
    using TeamList = std::optional<std::vector<Ref<GameObject>>>;

    static constexpr int kChangeCost = 200;

    Ref<GameObject> HumanTeam;
    Ref<GameObject> OrcTeam;
    Ref<GameObject> natureTeam;
    Ref<GameObject> undeadTeam;
    Ref<GameObject> specOps;
    Ref<GameObject> randomTeam;
    TeamList Humans;
    TeamList Orcs;
    TeamList nature;
    TeamList undead;
    TeamList specialUnits;
    TeamList random;
    Ref<ResourceHandler> bank;
    Ref<LegionnaireList> buildOverlay;
    Ref<TextAnimation> mainTextAnimation;
    Ref<GameFlowScript> gameFlow;

    static void describe(TypeBuilder<ChangeTeam>& t);

    void start() override;

    void changeToHuman();
    void changeToOrc();
    void ChangeToNature();
    void ChangeToUndead();
    void ChangeToRandomTeam();
    void changeToProphet();
    // A new mix: per tier a unit of a random fixed team, at the top tier one time in ten the
    // first special unit instead.
    std::vector<Ref<GameObject>> MakeProphetTeam();

private:
    void lookUp();
    void pick(TeamList& list, const Ref<GameObject>& holder, std::string_view name,
              std::string_view plural);
    // Steps shared by every pick: refuses without the ore once a team is active, else pays
    // when the ore is there. False when refused.
    bool pay(std::string_view paidMessage);
    static void build(TeamList& list, const Ref<GameObject>& holder);
    void push(std::string_view text);
    bool lookedUp_ = false;
};

}  // namespace kw
