// Worker purchases: each tests the balance first and pays through the ledger afterwards.
#include "menus/menu_button_actions.h"

#include <fmt/format.h>

#include "common/difficulty.h"
#include "match/resource_handler.h"
#include "menus/start_settings_script.h"
#include "menus/text_animation.h"
#include "menus/window_helpers.h"
#include "online/data_gatherer.h"
#include "online/network_script.h"
#include "platform/backend/backend_client.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kw {

// Handles the match's buttons: worker purchases, music, the in-match menus, and the ways out to
// the start scene or a restart. start finds the windows and buttons by tag and name, and the
// handlers then show or hide them through those references. Pausing is done through the clock's
// timeScale, and online() decides which set of windows is used and whether time may stop. The ways
// out read the session from "NetworkManager", so they finish with it before destroying it and
// loading the next scene.
void MenuButtonActions::describe(TypeBuilder<MenuButtonActions>& t) {
    using M = MenuButtonActions;
    t.field("MainUI", &M::MainUI)
        .field("InGameMenu", &M::InGameMenu)
        .field("multiplayerInGameMenu", &M::multiplayerInGameMenu)
        .field("multiplayerInGameMainMenu", &M::multiplayerInGameMainMenu)
        .field("TeamSelectMenu", &M::TeamSelectMenu)
        .field("InGameMainMenu", &M::InGameMainMenu)
        .field("musicOn", &M::musicOn)
        .field("musicOff", &M::musicOff)
        .field("multiplayerMusicOn", &M::multiplayerMusicOn)
        .field("multiplayerMusicOff", &M::multiplayerMusicOff)
        .field("DisableButton", &M::DisableButton)
        .field("Highscores", &M::Highscores)
        .field("noMultiplayerWindow", &M::noMultiplayerWindow)
        .field("messageWindow", &M::messageWindow)
        .field("network", &M::network)
        .field("mainTextAnimation", &M::mainTextAnimation)
        .field("resourceHandler", &M::resourceHandler)
        .field("confirmWindowSingleP", &M::confirmWindowSingleP)
        .field("confirmWindowMultiP", &M::confirmWindowMultiP)
        .field("confirmWindowRestart", &M::confirmWindowRestart)
        .field("startGameMenu", &M::startGameMenu)
        .field("gameOverScreenSingleP", &M::gameOverScreenSingleP)
        .field("gameOverScreenMultiP", &M::gameOverScreenMultiP)
        .operation("BuyWorker", &M::BuyWorker)
        .operation("BuyWorkerUpgrade", &M::BuyWorkerUpgrade)
        .operation("ApplyStoredMusic", &M::ApplyStoredMusic)
        .operation("EnableMusic", &M::EnableMusic)
        .operation("DisableMusic", &M::DisableMusic)
        .operation("ToggleMainMenu", &M::ToggleMainMenu)
        .operation("TeamSelect", &M::TeamSelect)
        .operation("DisableAllMenus", &M::DisableAllMenus)
        .operation("Return", &M::Return)
        .operation("OpenConfirmWindow", &M::OpenConfirmWindow)
        .operation("OpenRestartConfirmWindow", &M::OpenRestartConfirmWindow)
        .operation("Surrender", &M::Surrender)
        .operation("MainMenu", &M::MainMenu)
        .operation("StopPlayingAfterOpponentSurrender", &M::StopPlayingAfterOpponentSurrender)
        .operation("ContinuePlayingAfterOpponentSurrendered",
                   &M::ContinuePlayingAfterOpponentSurrendered)
        .operation("GameOverMainMenu", &M::GameOverMainMenu)
        .operation("RestartGame", &M::RestartGame);
}

// The order matters: ApplyStoredMusic switches the four music buttons, which lookUpMenus has to
// find first.
void MenuButtonActions::start() {
    lookUp();
    lookUpMenus();
    ApplyStoredMusic();
}

// Each step accepts a missing object and leaves the reference empty. The two purchase methods call
// this again while resourceHandler is empty, so a panel that appears after start is still found.
void MenuButtonActions::lookUp() {
    Engine& e = engine();
    GameObject* mainUI = e.findWithTag("MainUI");
    GameObject* panel = mainUI ? mainUI->findChild("ResourcePanel") : nullptr;
    resourceHandler = panel ? panel->getComponent<ResourceHandler>() : nullptr;
    GameObject* line = e.findWithTag("TextAnimation");
    GameObject* mainText = line ? line->findChild("MainText") : nullptr;
    mainTextAnimation = mainText ? mainText->getComponent<TextAnimation>() : nullptr;
}

// Without a message line the text is dropped, and the purchase that sent it goes on as usual.
void MenuButtonActions::push(const std::string& text, std::initializer_list<Currency> currencies) {
    if (mainTextAnimation)
        mainTextAnimation->pushText(text, currencies);
}

void MenuButtonActions::BuyWorker() {
    if (!resourceHandler)
        lookUp();
    ResourceHandler* bank = resourceHandler.get();
    if (!bank)
        return;
    // Gold equal to the price is enough. With enough gold but no room for a worker, neither this
    // branch nor the next runs, and only the limit test below answers the tap.
    if (bank->gold >= bank->workerCost && bank->workers < bank->maxWorkers) {
        push(fmt::format("Bought a worker for {}", bank->workerCost), {Currency::Gold});
        bank->AddWorker();
        bank->PayGold(bank->workerCost);
    } else if (bank->gold < bank->workerCost) {
        push("Not enough gold", {Currency::Gold});
    }
    // Tested after the purchase, so the tap that reaches the limit also closes the button. At the
    // limit with too little gold, both messages are pushed.
    if (bank->workers >= bank->maxWorkers)
        markMaxed();
}

// Depends on the button's child order: child 0 is the label, child 1 the frame, and the frame's
// own child 0 the inner picture. Reordering them in the scene would fade or relabel the wrong
// object. The price is found by name instead.
void MenuButtonActions::markMaxed() {
    GameObject& self = gameObject();
    if (Button* button = self.getComponent<Button>())
        button->interactable = false;
    if (GameObject* frame = self.child(1)) {
        if (Image* outer = frame->getComponent<Image>()) {
            // The inner picture gets the frame's whole colour, tint included, and not just its
            // alpha of 0.5.
            glm::vec4 faded = outer->color;
            faded.a = 0.5f;
            outer->color = faded;
            if (GameObject* inside = frame->child(0)) {
                if (Image* inner = inside->getComponent<Image>())
                    inner->color = faded;
            }
        }
    }
    if (GameObject* label = self.child(0)) {
        if (Text* text = label->getComponent<Text>())
            text->text = "MAXED";
    }
    // Nothing is for sale any more, so the price goes too.
    if (GameObject* price = self.findChild("CostText"))
        price->setActive(false);
    push("Max workers reached");
}

// One number is the price in both currencies, and the ore balance is the field named wood. Either
// both payments are made or neither: with a cost of 50, 60 gold and 40 ore, only oreShort is true,
// so the ore message is pushed and the method returns before paying.
void MenuButtonActions::BuyWorkerUpgrade() {
    if (!resourceHandler)
        lookUp();
    ResourceHandler* bank = resourceHandler.get();
    if (!bank)
        return;
    // Copied once, so the tests, the message and both payments use the same amount whatever the
    // calls on the bank change.
    const int cost = bank->upgradeCost;
    const bool goldShort = bank->gold < cost;
    const bool oreShort = bank->wood < cost;
    // The double shortage has to come first; the gold test alone would also match it and leave the
    // ore unmentioned.
    if (goldShort && oreShort) {
        push("Not enough gold and ore", {Currency::Gold, Currency::Ore});
        return;
    }
    if (goldShort) {
        push("Not enough gold", {Currency::Gold});
        return;
    }
    if (oreShort) {
        push("Not enough ore", {Currency::Ore});
        return;
    }
    push(fmt::format("Upgraded workers for {} gold and ore", cost),
         {Currency::Gold, Currency::Ore});
    bank->AddWoodIncome();
    bank->PayGold(cost);
    bank->PayWood(cost);
    // Raised last: this purchase is paid at the old price, and the new one applies from the next
    // tap.
    bank->AddUpgradeCost();
}

// The in-match menu.

using menu::findBelow;
using menu::setInteractable;
using menu::shown;

namespace {

// Searches in two steps, because both in-match menus hold a "Music" group with buttons of the same
// names; the root picks the menu. The result is null when the group, the object or its Button is
// missing.
Button* buttonBelow(GameObject* root, std::string_view holder, std::string_view name) {
    GameObject* group = findBelow(root, holder);
    GameObject* object = group ? findBelow(group, name) : nullptr;
    return object ? object->getComponent<Button>() : nullptr;
}

// The search short code of a difficulty, as the matchmaking of the start scene used it.
const char* matchShortCode(float difficulty) {
    // Compared exactly, so the value must be one of the shared constants, unrounded. Any other
    // number, even one slightly off, ends up as "impossiblematch".
    if (difficulty == kDifficultyHard)
        return "hardmatch";
    if (difficulty == kDifficultyNormal)
        return "normalmatch";
    return "impossiblematch";
}

}  // namespace

// Runs from the outside in: the in-match menus are searched below the objects found just before
// them, and the music buttons below those. Moving a line above its parent's would search from an
// empty or stale reference.
void MenuButtonActions::lookUpMenus() {
    Engine& e = engine();
    MainUI = e.findWithTag("MainUI");
    GameObject* ui = MainUI.get();
    InGameMenu = findBelow(ui, "InGameMenu");
    multiplayerInGameMenu = findBelow(ui, "MultiplayerInGameMenu");
    multiplayerInGameMainMenu = findBelow(multiplayerInGameMenu.get(), "InGameMultiplayerMainMenu");
    TeamSelectMenu = findBelow(InGameMenu.get(), "TeamSelectMenu");
    InGameMainMenu = findBelow(InGameMenu.get(), "InGameMainMenu");
    musicOn = buttonBelow(InGameMainMenu.get(), "Music", "MusicOn");
    musicOff = buttonBelow(InGameMainMenu.get(), "Music", "MusicOff");
    multiplayerMusicOn = buttonBelow(multiplayerInGameMainMenu.get(), "Music", "MusicOn");
    multiplayerMusicOff = buttonBelow(multiplayerInGameMainMenu.get(), "Music", "MusicOff");
    DisableButton = findBelow(ui, "DisableAllMenusButton");
    noMultiplayerWindow = findBelow(ui, "NoMultiplayerWindow");
    messageWindow = findBelow(ui, "MessageWindow");
    GameObject* manager = e.find("NetworkManager");
    network = manager ? manager->getComponent<NetworkScript>() : nullptr;
    confirmWindowSingleP = findBelow(ui, "ConfirmWindowSinglePlayer");
    confirmWindowMultiP = findBelow(ui, "ConfirmWindowMultiPlayer");
    confirmWindowRestart = findBelow(ui, "ConfirmWindowRestart");
    // Return also uses this reference as a state: it closes the menus by itself only while this is
    // empty and no end screen is up.
    startGameMenu = findBelow(ui, "StartGameMenu");
    gameOverScreenSingleP = findBelow(ui, "GameOverSinglePlayer");
    gameOverScreenMultiP = findBelow(ui, "GameOverScreen");
}

// False without a network object. ContinuePlayingAfterOpponentSurrendered clears the flag, after
// which the same match takes the single-player branches here.
bool MenuButtonActions::online() const {
    return network && network->multiplayer;
}

// Any stored number but 0 means on, and without a settings store the music is off. The method
// called writes its state back, so a stored 5 becomes 1.
void MenuButtonActions::ApplyStoredMusic() {
    const bool on = engine().hasSettings() && engine().settings().getInt("Music") != 0;
    if (on)
        EnableMusic();
    else
        DisableMusic();
}

void MenuButtonActions::EnableMusic() {
    // Found by type name: the sound component belongs to the drawing and sound layer.
    for (GameObject* music : engine().findAllWithTag("Music"))
        if (Component* source = music->getComponent("AudioSource"))
            source->setEnabled(true);
    // Only the button that would change something can be pressed. Both menus' pairs are set
    // together, so they agree whichever menu is opened.
    setInteractable(musicOff, true);
    setInteractable(multiplayerMusicOff, true);
    setInteractable(musicOn, false);
    setInteractable(multiplayerMusicOn, false);
    if (engine().hasSettings())
        engine().settings().setInt("Music", 1);
}

// The mirror of EnableMusic. It stores 0, which ApplyStoredMusic reads at the next start to keep
// the music off.
void MenuButtonActions::DisableMusic() {
    for (GameObject* music : engine().findAllWithTag("Music"))
        if (Component* source = music->getComponent("AudioSource"))
            source->setEnabled(false);
    setInteractable(musicOff, false);
    setInteractable(multiplayerMusicOff, false);
    setInteractable(musicOn, true);
    setInteractable(multiplayerMusicOn, true);
    if (engine().hasSettings())
        engine().settings().setInt("Music", 0);
}

// Closing the menus also resumes the game, so a caller that wants a pause must set timeScale to 0
// after this call. Confirm windows and end screens are not in the list and stay as they are.
void MenuButtonActions::DisableAllMenus() {
    engine().clock().timeScale = 1;
    for (const Ref<GameObject>* menu :
         {&DisableButton, &InGameMenu, &TeamSelectMenu, &InGameMainMenu, &multiplayerInGameMenu,
          &multiplayerInGameMainMenu})
        show(*menu, false);
}

void MenuButtonActions::ToggleMainMenu() {
    if (online()) {
        // Opening the menu online leaves timeScale alone, since the match goes on for the
        // opponent. Under the end screen neither branch runs.
        if (shown(multiplayerInGameMenu) && !shown(gameOverScreenMultiP)) {
            DisableAllMenus();
        } else if (!shown(gameOverScreenMultiP)) {
            show(noMultiplayerWindow, false);
            show(multiplayerInGameMenu, true);
            show(multiplayerInGameMainMenu, true);
            show(DisableButton, true);
        }
        return;
    }
    // Paused first, so that an end screen keeps the game frozen whatever the menu does.
    engine().clock().timeScale = 0;
    // With the menu open, DisableAllMenus puts the scale from 0 back to 1 and play resumes. With
    // it closed, the scale stays 0 behind the opened menu.
    if (shown(InGameMenu) && !shown(gameOverScreenSingleP)) {
        DisableAllMenus();
    } else if (!shown(gameOverScreenSingleP)) {
        show(DisableButton, true);
        show(InGameMainMenu, true);
        show(InGameMenu, true);
    }
}

// The pause has to follow DisableAllMenus, which sets the scale to 1. InGameMenu is shown too
// because the team menu sits below it, while InGameMainMenu stays hidden.
void MenuButtonActions::TeamSelect() {
    DisableAllMenus();
    if (!online())
        engine().clock().timeScale = 0;
    show(DisableButton, true);
    show(InGameMenu, true);
    show(TeamSelectMenu, true);
}

// Undoes one layer per call, the first match winning. Confirm windows are tested before the menus
// because they can be open over them; testing the menus first would close what lies underneath.
void MenuButtonActions::Return() {
    if (shown(confirmWindowRestart)) {
        show(confirmWindowRestart, false);
    } else if (shown(confirmWindowMultiP)) {
        show(confirmWindowMultiP, false);
    } else if (shown(confirmWindowSingleP)) {
        show(confirmWindowSingleP, false);
    } else if (shown(TeamSelectMenu) && shown(multiplayerInGameMenu)) {
        show(TeamSelectMenu, false);
        show(multiplayerInGameMainMenu, true);
    } else if (shown(TeamSelectMenu) && shown(InGameMenu)) {
        show(TeamSelectMenu, false);
        show(InGameMainMenu, true);
    } else if (auto* setup = componentOf<StartSettingsScript>(startGameMenu.get())) {
        // While setup is up the menus opened over it stay (Continue closes them); without
        // them, the key is setup's own way back.
        if (!shown(InGameMenu) && !shown(multiplayerInGameMenu))
            setup->Back();
    } else if (!startGameMenu && !shown(gameOverScreenSingleP) && !shown(gameOverScreenMultiP)) {
        // Also reached with no menu open, where hiding changes nothing and the scale is simply set
        // to 1.
        DisableAllMenus();
    }
}

// Only opens the question. Return can close either window, and Surrender closes the online one.
void MenuButtonActions::OpenConfirmWindow() {
    show(online() ? confirmWindowMultiP : confirmWindowSingleP, true);
}

void MenuButtonActions::OpenRestartConfirmWindow() {
    // Without its window (a scene that lacks it) the restart goes ahead as before.
    if (confirmWindowRestart)
        show(confirmWindowRestart, true);
    else
        RestartGame();
}

// Just raises a flag on the gatherer and closes the window; the scene, the session and the
// multiplayer flag are left untouched here.
void MenuButtonActions::Surrender() {
    GameObject* manager = engine().find("NetworkManager");
    if (DataGatherer* gatherer = manager ? manager->getComponent<DataGatherer>() : nullptr)
        gatherer->surrendered = true;
    show(confirmWindowMultiP, false);
}

// Must run before "NetworkManager" is destroyed, because the gatherer, the back-end and the
// difficulty are all reached through it. The gatherer's routines stop first, then the open search
// is cancelled.
void MenuButtonActions::leaveOnline(bool logEveryCancel) {
    Engine& e = engine();
    GameObject* manager = e.find("NetworkManager");
    if (DataGatherer* gatherer = manager ? manager->getComponent<DataGatherer>() : nullptr)
        gatherer->stopAllRoutines();
    if (BackendClient* backend = network ? network->backend : nullptr) {
        MatchmakingRequest cancel;
        cancel.matchShortCode = matchShortCode(network->Difficulty());
        cancel.cancel = true;
        // The callback holds its own copy of the code and no pointer to this component, since the
        // answer may arrive after the scene has changed.
        const std::string code = cancel.matchShortCode;
        backend->matchmaking(cancel, [code, logEveryCancel](const BackendResponse& response) {
            // Errors are logged in any case. A successful cancel of "normalmatch" is logged only
            // when logEveryCancel is set; the other codes are logged either way.
            if (response.hasErrors())
                log::warning("matchmaking cancel of {}: {}", code, response.errorsText);
            else if (logEveryCancel || code != "normalmatch")
                log::info("We just canceled");
        });
    }
}

void MenuButtonActions::MainMenu() {
    Engine& e = engine();
    // Looked up again in case the object was made after start; with an empty reference online()
    // would be false and the cancel would be skipped.
    if (!network) {
        GameObject* manager = e.find("NetworkManager");
        network = manager ? manager->getComponent<NetworkScript>() : nullptr;
    }
    if (online())
        leaveOnline(false);
    // The session state lives as long as "NetworkManager": the start scene makes a fresh one.
    if (GameObject* manager = e.find("NetworkManager"))
        e.destroy(*manager);
    e.loadScene("StartScene");
}

void MenuButtonActions::StopPlayingAfterOpponentSurrender() {
    Engine& e = engine();
    if (!network) {
        GameObject* manager = e.find("NetworkManager");
        network = manager ? manager->getComponent<NetworkScript>() : nullptr;
    }
    // Called without asking online(), unlike in MainMenu, and with every successful cancel logged.
    leaveOnline(true);
    if (GameObject* manager = e.find("NetworkManager"))
        e.destroy(*manager);
    e.loadScene("StartScene");
}

// Turns the running match into a single-player one by clearing the flag and stopping the
// gatherer's routines. sessionStarted is left as it is, and GameOverMainMenu relies on that.
void MenuButtonActions::ContinuePlayingAfterOpponentSurrendered() {
    if (network)
        network->multiplayer = false;
    GameObject* manager = engine().find("NetworkManager");
    if (DataGatherer* gatherer = manager ? manager->getComponent<DataGatherer>() : nullptr)
        gatherer->stopAllRoutines();
}

void MenuButtonActions::GameOverMainMenu() {
    Engine& e = engine();
    GameObject* manager = e.find("NetworkManager");
    if (online()) {
        if (DataGatherer* gatherer = manager ? manager->getComponent<DataGatherer>() : nullptr)
            gatherer->stopAllRoutines();
    }
    // A winner who played on alone after the opponent surrendered reaches this end window with
    // the online match's session still on "NetworkManager"; that object would ignore every
    // later match found, so it makes way for a fresh one.
    const NetworkScript* n = componentOf<NetworkScript>(manager);
    // Tests sessionStarted and not online(), which is already false for a winner who played on.
    // Without a started session the object is kept.
    if (manager && n && n->sessionStarted)
        e.destroy(*manager);
    e.loadScene("StartScene");
}

// Reloads the active scene by its name. Time is stopped first, and this method does not start it
// again.
void MenuButtonActions::RestartGame() {
    Engine& e = engine();
    e.clock().timeScale = 0;
    e.loadScene(e.activeScene().name());
}

}  // namespace kw
