// The menus subsystem's component classes.
#include "menus/menu_components.h"

#include "menus/load_progress_bar.h"
#include "menus/menu_button_actions.h"
#include "menus/movie_camera_script.h"
#include "menus/return_menu_script.h"
#include "menus/setting_choice.h"
#include "menus/splash_wait_script.h"
#include "menus/start_settings_script.h"
#include "menus/store_manager.h"
#include "menus/swipe_manager.h"
#include "menus/text_animation.h"
#include "menus/transition_handler.h"
#include "menus/ui.h"
#include "menus/welcome_to_multiplayer_game.h"
#include "menus/window_switch.h"

namespace kw {

// Adds the menu component classes to the type registry, each under a string equal to its C++ class
// name, so renaming a class here without the content that names it would break the link. One check
// at the top guards the whole batch, which makes a repeated call on the same registry harmless.
void registerMenuComponents(TypeRegistry& types) {
    // TextAnimation stands for the batch because it is added first; finding it skips the other
    // thirteen too, so nothing else may register that name beforehand.
    if (types.find("TextAnimation"))
        return;
    types.add<TextAnimation>("TextAnimation");
    types.add<TransitionHandler>("TransitionHandler");
    types.add<MenuButtonActions>("MenuButtonActions");
    types.add<UI>("UI");
    types.add<StoreManager>("StoreManager");
    types.add<WindowSwitch>("WindowSwitch");
    types.add<LoadProgressBar>("LoadProgressBar");
    types.add<StartSettingsScript>("StartSettingsScript");
    types.add<SettingChoice>("SettingChoice");
    types.add<welcomeToMultiplayerGame>("welcomeToMultiplayerGame");
    types.add<SwipeManager>("SwipeManager");
    types.add<SplashWaitScript>("SplashWaitScript");
    types.add<ReturnMenuScript>("ReturnMenuScript");
    types.add<MovieCameraScript>("MovieCameraScript");
}

}  // namespace kw
