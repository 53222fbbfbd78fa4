// The team buttons' handlers.
#include "match/change_team_button.h"

#include "match/change_team.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kw {

// Passes each team button's press on to the ChangeTeam component found on "TeamChanger". The
// handlers differ only in the operation they call; the checks on ore and on teams already played
// are made there, not here.
void ChangeTeamButton::describe(TypeBuilder<ChangeTeamButton>& t) {
    using B = ChangeTeamButton;
    t.operation("ChangeToHumanButton", &B::ChangeToHumanButton)
        .operation("ChangeToOrcButton", &B::ChangeToOrcButton)
        .operation("ChangeToNatureButton", &B::ChangeToNatureButton)
        .operation("ChangeToUndeadButton", &B::ChangeToUndeadButton)
        .operation("ChangeToProphetButton", &B::ChangeToProphetButton)
        .operation("ChangeToRandomButton", &B::ChangeToRandomButton);
}

// Searches again on each call and keeps no pointer. The result is also null when the object exists
// but lacks a ChangeTeam component; the warning then gives this button's path, and the handlers do
// nothing.
ChangeTeam* ChangeTeamButton::changer() const {
    GameObject* object = engine().find("TeamChanger");
    ChangeTeam* team = object ? object->getComponent<ChangeTeam>() : nullptr;
    if (!team)
        log::warning("{}: no \"TeamChanger\" in the scene", gameObject().path());
    return team;
}

void ChangeTeamButton::ChangeToHumanButton() {
    if (ChangeTeam* t = changer())
        t->changeToHuman();
}
void ChangeTeamButton::ChangeToOrcButton() {
    if (ChangeTeam* t = changer())
        t->changeToOrc();
}
void ChangeTeamButton::ChangeToNatureButton() {
    if (ChangeTeam* t = changer())
        t->ChangeToNature();
}
void ChangeTeamButton::ChangeToUndeadButton() {
    if (ChangeTeam* t = changer())
        t->ChangeToUndead();
}
void ChangeTeamButton::ChangeToProphetButton() {
    if (ChangeTeam* t = changer())
        t->changeToProphet();
}
void ChangeTeamButton::ChangeToRandomButton() {
    if (ChangeTeam* t = changer())
        t->ChangeToRandomTeam();
}

}  // namespace kw
