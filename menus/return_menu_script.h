// The back key of the match screen: Escape (a phone's back button) steps back out of menus.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class MenuButtonActions;

// Each frame the back key goes down, calls Return of the in-match menu on "SettingsButton"
// under "ResourcePanel" under "Main UI": that closes the topmost confirmation window, team page
// or menu. A held key is one press.
class ReturnMenuScript : public Component {
public:
    Ref<MenuButtonActions> returns;

    static void describe(TypeBuilder<ReturnMenuScript>& t);

    void start() override;
    void update() override;
};

}  // namespace kw
