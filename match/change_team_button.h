// A team button of match setup or the in-match menu, forwarding to the team changer.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class ChangeTeam;

// Each handler finds "TeamChanger" when pressed, so a button works in any scene that has one.
class ChangeTeamButton : public Component {
public:
    static void describe(TypeBuilder<ChangeTeamButton>& t);

    void ChangeToHumanButton();
    void ChangeToOrcButton();
    void ChangeToNatureButton();
    void ChangeToUndeadButton();
    void ChangeToProphetButton();
    void ChangeToRandomButton();

private:
    ChangeTeam* changer() const;
};

}  // namespace kw
