// Picking and changing the player's team during a match.
#include "match/change_team.h"

#include <array>

#include <fmt/format.h>

#include "common/teams.h"
#include "match/game_flow_script.h"
#include "match/legionnaire_list.h"
#include "match/resource_handler.h"
#include "menus/text_animation.h"
#include "platform/core/engine.h"

namespace kw {

// Switches the build overlay between teams and charges ore for it. The fixed teams and Random go
// through pick, which refuses a team already built, calls pay, builds the list from the children
// of the team's holder and passes it to the overlay. Prophet has its own path, which pays the same
// way but draws a new mix each time. The optional lists carry the state: an engaged list means
// played, even if it is empty.
void ChangeTeam::describe(TypeBuilder<ChangeTeam>& t) {
    using C = ChangeTeam;
    t.field("HumanTeam", &C::HumanTeam)
        .field("OrcTeam", &C::OrcTeam)
        .field("natureTeam", &C::natureTeam)
        .field("undeadTeam", &C::undeadTeam)
        .field("specOps", &C::specOps)
        .field("randomTeam", &C::randomTeam)
        .field("Humans", &C::Humans)
        .field("Orcs", &C::Orcs)
        .field("nature", &C::nature)
        .field("undead", &C::undead)
        .field("specialUnits", &C::specialUnits)
        .field("random", &C::random)
        .field("bank", &C::bank)
        .field("buildOverlay", &C::buildOverlay)
        .field("mainTextAnimation", &C::mainTextAnimation)
        .field("gameFlow", &C::gameFlow)
        .operation("changeToHuman", &C::changeToHuman)
        .operation("changeToOrc", &C::changeToOrc)
        .operation("ChangeToNature", &C::ChangeToNature)
        .operation("ChangeToUndead", &C::ChangeToUndead)
        .operation("ChangeToRandomTeam", &C::ChangeToRandomTeam)
        .operation("changeToProphet", &C::changeToProphet)
        .operation("MakeProphetTeam", &C::MakeProphetTeam);
}

// Each step tolerates a missing object and leaves that reference null. The flag is set first, so a
// failed search is not repeated by later picks.
void ChangeTeam::lookUp() {
    lookedUp_ = true;
    Engine& e = engine();
    GameObject* panel = e.find("ResourcePanel");
    bank = panel ? panel->getComponent<ResourceHandler>() : nullptr;
    GameObject* overlay = e.find("Build Overlay");
    buildOverlay = overlay ? overlay->getComponent<LegionnaireList>() : nullptr;
    GameObject* line = e.findWithTag("TextAnimation");
    GameObject* text = line ? line->findChild("MainText") : nullptr;
    mainTextAnimation = text ? text->getComponent<TextAnimation>() : nullptr;
    GameObject* flow = e.find("GameFlow");
    gameFlow = flow ? flow->getComponent<GameFlowScript>() : nullptr;
}

void ChangeTeam::start() {
    lookUp();
}

void ChangeTeam::push(std::string_view text) {
    if (TextAnimation* line = mainTextAnimation.get())
        line->pushText(std::string(text));
}

void ChangeTeam::build(TeamList& list, const Ref<GameObject>& holder) {
    // Engaged before the holder is checked, so a missing holder still gives an empty list that
    // counts as played.
    list.emplace();
    if (GameObject* h = holder.get())
        for (int i = 0; i < h->childCount(); ++i)
            list->emplace_back(*h->child(i));
}

bool ChangeTeam::pay(std::string_view paidMessage) {
    ResourceHandler* ledger = bank.get();
    if (!ledger)
        return false;
    // The overlay's list tells a first pick from a change. With 80 ore the first pick passes
    // unpaid and without a message, a later one is refused; with 250 ore either one pays 200 and
    // leaves 50.
    const bool teamActive = buildOverlay && !buildOverlay->ActiveTeamList.empty();
    if (ledger->Wood() < kChangeCost && teamActive) {
        push("Not Enough Ores");
        return false;
    }
    // A first pick made with less ore is free; the match starts with 80.
    if (ledger->Wood() >= kChangeCost) {
        ledger->PayWood(kChangeCost);
        push(paidMessage);
    }
    return true;
}

void ChangeTeam::pick(TeamList& list, const Ref<GameObject>& holder, std::string_view name,
                      std::string_view plural) {
    // Covers a pick that arrives before start has run.
    if (!lookedUp_)
        lookUp();
    // This comes before pay, so a refused repeat costs nothing.
    if (list) {
        if (gameFlow && gameFlow->currentTeam == name)
            push(fmt::format("{} team already active", name));
        else
            push("Can not change back to a team previously played the same game");
        return;
    }
    // A refusal must return before build, or the team would be marked as played without having
    // been picked.
    if (!pay(fmt::format("Changed team to {} and paid 200 ore", plural)))
        return;
    build(list, holder);
    GameObject* overlayObject = engine().findWithTag("buildOverlay");
    if (auto* overlay = overlayObject ? overlayObject->getComponent<LegionnaireList>() : nullptr) {
        if (gameFlow)
            gameFlow->currentTeam = std::string(name);
        overlay->ChangeTeam(*list);
    }
}

void ChangeTeam::changeToHuman() {
    pick(Humans, HumanTeam, kTeamHuman, "Humans");
}
void ChangeTeam::changeToOrc() {
    pick(Orcs, OrcTeam, kTeamOrc, "Orcs");
}
void ChangeTeam::ChangeToNature() {
    pick(nature, natureTeam, kTeamNature, "Nature");
}
void ChangeTeam::ChangeToUndead() {
    pick(undead, undeadTeam, kTeamUndead, "Undead");
}
void ChangeTeam::ChangeToRandomTeam() {
    pick(random, randomTeam, kTeamRandom, "Random");
}

// Has no test for an earlier pick, so choosing Prophet again pays again and deals another mix.
void ChangeTeam::changeToProphet() {
    if (!lookedUp_)
        lookUp();
    if (!pay("Changed team to Prohpet and paid 200 ore"))
        return;
    GameObject* overlayObject = engine().findWithTag("buildOverlay");
    if (auto* overlay = overlayObject ? overlayObject->getComponent<LegionnaireList>() : nullptr) {
        if (gameFlow)
            gameFlow->currentTeam = std::string(kTeamProphet);
        overlay->ChangeTeam(MakeProphetTeam());
    }
}

std::vector<Ref<GameObject>> ChangeTeam::MakeProphetTeam() {
    // Building the missing lists is what closes the fixed teams to later picks. Lists already
    // built are kept, and Random's list is not touched.
    for (auto [list, holder] : {std::pair{&Humans, &HumanTeam}, std::pair{&Orcs, &OrcTeam},
                                std::pair{&nature, &natureTeam}, std::pair{&undead, &undeadTeam},
                                std::pair{&specialUnits, &specOps}})
        if (!*list)
            build(*list, *holder);
    const std::array<const TeamList*, 4> teams = {&Humans, &Orcs, &nature, &undead};
    Random& draw = engine().random();
    std::vector<Ref<GameObject>> mix;
    for (int tier = 0; tier < 6; ++tier) {
        // r indexes the four teams, so it has to stay within 0 to 3. It is drawn for the top tier
        // too, even when a special unit then takes that place.
        const int r = draw.range(0, 4);
        // The second draw happens only at tier 5, since the test stops at the first false part. A
        // 7 without any special unit falls through to the fixed team.
        if (tier == 5 && draw.range(0, 10) == 7 && specialUnits && !specialUnits->empty()) {
            mix.push_back(specialUnits->front());
            continue;
        }
        // The double dereference goes through the pointer and then the optional, which is engaged
        // because the loop above built every list that was missing.
        const std::vector<Ref<GameObject>>& team = **teams[static_cast<size_t>(r)];
        // A team with fewer than six units leaves that tier out of the mix.
        if (tier < static_cast<int>(team.size()) && team[static_cast<size_t>(tier)])
            mix.push_back(team[static_cast<size_t>(tier)]);
    }
    return mix;
}

}  // namespace kw
