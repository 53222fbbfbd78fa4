// Handlers of the match screen's buttons: buying workers and worker upgrades, and the in-match
// menu with its music switch, confirmations, surrender, restart and return to the start scene.
#pragma once

#include <initializer_list>

#include "menus/currency.h"
#include "platform/core/component_type.h"

namespace kw {

class Button;
class NetworkScript;
class ResourceHandler;
class TextAnimation;

// Sits on the button it serves. For the buy-worker button the first child holds the label and
// the second child an image with a further image inside, which are greyed out at the maximum.
//
// On "SettingsButton" of the resource panel it runs the in-match menu: a single-player and an
// online version, each with a main page and a team page. Single-player menus hold game time
// at 0 while open; online menus leave it running. The back key reaches Return.
class MenuButtonActions : public Component {
public:
    Ref<GameObject> MainUI;
    Ref<GameObject> InGameMenu;
    Ref<GameObject> multiplayerInGameMenu;
    Ref<GameObject> multiplayerInGameMainMenu;
    Ref<GameObject> TeamSelectMenu;
    Ref<GameObject> InGameMainMenu;
    Ref<Button> musicOn;
    Ref<Button> musicOff;
    Ref<Button> multiplayerMusicOn;
    Ref<Button> multiplayerMusicOff;
    Ref<GameObject> DisableButton;
    Ref<GameObject> Highscores;
    Ref<GameObject> noMultiplayerWindow;
    Ref<GameObject> messageWindow;
    Ref<NetworkScript> network;
    Ref<TextAnimation> mainTextAnimation;
    Ref<ResourceHandler> resourceHandler;
    Ref<GameObject> confirmWindowSingleP;
    Ref<GameObject> confirmWindowMultiP;
    Ref<GameObject> confirmWindowRestart;  // "ConfirmWindowRestart": asks before a restart
    Ref<GameObject> startGameMenu;
    Ref<GameObject> gameOverScreenSingleP;
    Ref<GameObject> gameOverScreenMultiP;

    static void describe(TypeBuilder<MenuButtonActions>& t);

    void start() override;
    // Buys one worker for the ledger's worker cost while there is room; at the maximum the
    // button is disabled and marked "MAXED".
    void BuyWorker();
    // Raises the ore of every worker tick by one for the upgrade cost, paid in gold and in ore.
    void BuyWorkerUpgrade();

    void ApplyStoredMusic();
    void EnableMusic();
    void DisableMusic();
    void ToggleMainMenu();
    void TeamSelect();
    void DisableAllMenus();
    // The back key: closes the topmost confirmation window, team page or menu.
    void Return();
    // Shows the confirmation window of the kind of play (online or single-player).
    void OpenConfirmWindow();
    // Asks before the single-player restart; its yes restarts, its no and the back key close it.
    void OpenRestartConfirmWindow();
    void Surrender();
    // Leaves the match for the start scene and drops "NetworkManager", so that the next
    // online match starts with a fresh session.
    void MainMenu();
    void StopPlayingAfterOpponentSurrender();
    void ContinuePlayingAfterOpponentSurrendered();
    // Leaves the ended match for the start scene; "NetworkManager" stays.
    void GameOverMainMenu();
    void RestartGame();

private:
    void lookUp();
    void lookUpMenus();
    bool online() const;
    // Ends the online session's routines, cancels the search, drops "NetworkManager" and
    // loads the start scene; `logEveryCancel` logs a successful normal cancel too.
    void leaveOnline(bool logEveryCancel);
    // A message, with the icons of the currencies it spends or earns.
    void push(const std::string& text, std::initializer_list<Currency> currencies = {});
    void markMaxed();
};

}  // namespace kw
