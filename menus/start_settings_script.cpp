// Match setup: the choosers, the locks of teams not owned, the online welcome, the start.
#include "menus/start_settings_script.h"

#include <fmt/format.h>

#include "common/difficulty.h"
#include "match/game_flow_script.h"
#include "menus/menu_button_actions.h"
#include "menus/text_animation.h"
#include "menus/transition_handler.h"
#include "menus/window_helpers.h"
#include "online/chat_handler.h"
#include "online/network_script.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_rect.h"

namespace kw {

void StartSettingsScript::describe(TypeBuilder<StartSettingsScript>& t) {
    using S = StartSettingsScript;
    t.field("chat", &S::chat)
        .field("resourceBar", &S::resourceBar)
        .field("gameFlow", &S::gameFlow)
        .field("network", &S::network)
        .field("orcs", &S::orcs)
        .field("nature", &S::nature)
        .field("undead", &S::undead)
        .field("prophet", &S::prophet)
        .field("random", &S::random)
        .field("orcLock", &S::orcLock)
        .field("natureLock", &S::natureLock)
        .field("undeadLock", &S::undeadLock)
        .field("prophetLock", &S::prophetLock)
        .field("randomLock", &S::randomLock)
        .field("orcsIngameMenu", &S::orcsIngameMenu)
        .field("orcsMultiIngameMenu", &S::orcsMultiIngameMenu)
        .field("natureIngameMenu", &S::natureIngameMenu)
        .field("natureMultiIngameMenu", &S::natureMultiIngameMenu)
        .field("undeadIngameMenu", &S::undeadIngameMenu)
        .field("undeadMultiIngameMenu", &S::undeadMultiIngameMenu)
        .field("prophetIngameMenu", &S::prophetIngameMenu)
        .field("prophetMultiIngameMenu", &S::prophetMultiIngameMenu)
        .field("randomIngameMenu", &S::randomIngameMenu)
        .field("randomMultiIngameMenu", &S::randomMultiIngameMenu)
        .field("playerText", &S::playerText)
        .field("difficultyText", &S::difficultyText)
        .field("opponentText", &S::opponentText)
        .field("welcomeWindow", &S::welcomeWindow)
        .operation("InitiateGame", &S::InitiateGame)
        .operation("ChangeToTeamChooser", &S::ChangeToTeamChooser)
        .operation("SetAvailableTeams", &S::SetAvailableTeams)
        .operation("StartGame", &S::StartGame)
        .operation("DisableMusic", &S::DisableMusic)
        .operation("SetDifficulty", &S::SetDifficulty)
        .operation("Back", &S::Back)
        .routine("SwitchWindows", &S::SwitchWindows);
}

namespace {

// The lock a team button of the in-match team page carries, with its hint, shown while the
// team is locked.
void showLock(const Ref<Button>& button, bool locked) {
    if (GameObject* lock = button ? button->gameObject().findChild("Lock") : nullptr)
        lock->setActive(locked);
}

const glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 kYellow{1.0f, 0.92f, 0.016f, 1.0f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

using menu::setInteractable;

std::array<StartSettingsScript::Team, 5> StartSettingsScript::teams() {
    return {{
        {"OrcOwned", "Orcs", &orcs, &orcLock, &orcsIngameMenu, &orcsMultiIngameMenu},
        {"NatureOwned", "Nature", &nature, &natureLock, &natureIngameMenu, &natureMultiIngameMenu},
        {"UndeadOwned", "Undead", &undead, &undeadLock, &undeadIngameMenu, &undeadMultiIngameMenu},
        {"ProphetOwned", "Prophet", &prophet, &prophetLock, &prophetIngameMenu,
         &prophetMultiIngameMenu},
        {"RandomOwned", "Random", &random, &randomLock, &randomIngameMenu, &randomMultiIngameMenu},
    }};
}

void StartSettingsScript::start() {
    Engine& e = engine();
    // Swipes stay off under the menu; the first start turns them on.
    if (Camera* camera = Camera::main(e))
        if (auto* transitions = camera->gameObject().getComponent<TransitionHandler>())
            transitions->setEnabled(false);
    resourceBar = e.find("ResourcePanel");
    gameFlow = componentOf<GameFlowScript>(e.find("GameFlow"));
    chat = componentOf<ChatHandler>(e.find("ChatPanel"));
    network = componentOf<NetworkScript>(e.find("NetworkManager"));
    if (!network || !network->multiplayer) {
        InitiateGame();
        return;
    }
    e.clock().timeScale = 0;
    startRoutine("SwitchWindows", SwitchWindows());
}

Routine StartSettingsScript::SwitchWindows() {
    show(welcomeWindow, true);
    // The match's difficulty is already set, and the welcome has no panel of its own: the
    // difficulty chooser would show through it.
    if (GameObject* difficulties = gameObject().child(0))
        difficulties->setActive(false);
    const float difficulty = network ? network->Difficulty() : kDifficultyNormal;
    if (Text* text = difficultyText.get()) {
        if (difficulty == kDifficultyNormal) {
            text->text = "Normal Difficulty";
            text->color = kGreen;
        } else if (difficulty == kDifficultyHard) {
            text->text = "Hard Difficulty";
            text->color = kYellow;
        } else {
            text->text = "Impossible Difficulty";
            text->color = kRed;
        }
    }
    if (playerText && network)
        playerText->text = network->playerName;
    if (opponentText && network)
        opponentText->text = network->opponentName;
    // Real time: the game stands still (time scale 0) while the welcome shows.
    co_await waitRealSeconds(3.5);
    InitiateGame();
}

void StartSettingsScript::InitiateGame() {
    if (engine().hasSettings() && engine().settings().getInt("Music") == 0)
        DisableMusic();
    show(welcomeWindow, false);
    // Every team but Humans starts locked; a tap on a locked team's button says how to unlock
    // it (an owned team's buttons are unlocked below and never refuse). The listeners outlive
    // this component, which goes when the match starts, so they hold only the message line.
    GameObject* line = engine().findWithTag("TextAnimation");
    Ref<TextAnimation> message =
        componentOf<TextAnimation>(line ? line->findChild("MainText") : nullptr);
    for (const Team& team : teams()) {
        setInteractable(*team.chooser, false);
        setInteractable(*team.singlePlayerMenu, false);
        setInteractable(*team.onlineMenu, false);
        show(*team.lock, true);
        showLock(*team.singlePlayerMenu, true);
        showLock(*team.onlineMenu, true);
        if (refusalsAdded_)
            continue;
        const std::string why =
            fmt::format("The {} team is locked: unlock it in the store", team.shownName);
        for (Ref<Button>* button : {team.chooser, team.singlePlayerMenu, team.onlineMenu})
            if (Button* b = button->get())
                b->onRefused.addListener([message, why] {
                    if (TextAnimation* m = message.get())
                        m->pushText(why);
                });
    }
    refusalsAdded_ = true;
    if (network && network->multiplayer) {
        ChangeToTeamChooser();
        if (gameFlow)
            gameFlow->Difficulty(network->Difficulty());
    }
}

void StartSettingsScript::ChangeToTeamChooser() {
    SetAvailableTeams();
    GameObject& self = gameObject();
    if (GameObject* difficulties = self.child(0))
        difficulties->setActive(false);
    if (GameObject* chooser = self.child(1)) {
        chooser->setActive(true);
        if (GameObject* back = chooser->findChild("Back"))
            back->setActive(canGoBack());
    }
}

void StartSettingsScript::SetAvailableTeams() {
    if (!engine().hasSettings())
        return;
    const SettingsStore& store = engine().settings();
    for (const Team& team : teams()) {
        // Only 1 means owned; any other value leaves the team locked.
        if (store.getInt(team.ownedKey) != 1)
            continue;
        setInteractable(*team.chooser, true);
        setInteractable(*team.singlePlayerMenu, true);
        setInteractable(*team.onlineMenu, true);
        show(*team.lock, false);
        showLock(*team.singlePlayerMenu, false);
        showLock(*team.onlineMenu, false);
    }
}

void StartSettingsScript::SetDifficulty(float difficulty) {
    // Only the three levels exist; a binding with another value would leave every score key
    // and multiplier undefined, so it is held to Normal.
    if (!difficultyLevel(difficulty))
        difficulty = kDifficultyNormal;
    if (gameFlow)
        gameFlow->Difficulty(difficulty);
    ChangeToTeamChooser();
}

bool StartSettingsScript::canGoBack() const {
    return !started_ && !(network && network->multiplayer);
}

void StartSettingsScript::Back() {
    if (!canGoBack())
        return;
    GameObject& self = gameObject();
    GameObject* difficulties = self.child(0);
    GameObject* chooser = self.child(1);
    if (chooser && chooser->activeSelf()) {
        chooser->setActive(false);
        if (difficulties)
            difficulties->setActive(true);
        return;
    }
    // Leaving goes the way the in-match menu's Main menu goes, which renews the session state.
    Engine& e = engine();
    GameObject* menuButton = e.find("/Main UI/ResourcePanel/SettingsButton");
    if (auto* actions = componentOf<MenuButtonActions>(menuButton))
        actions->MainMenu();
    else
        e.loadScene("StartScene");
}

void StartSettingsScript::StartGame() {
    // A second tap in the frame before the menu is gone starts nothing more.
    if (started_)
        return;
    started_ = true;
    Engine& e = engine();
    e.clock().timeScale = 1;
    if (gameFlow)
        gameFlow->StartFirstStart();
    // The bar, held in from its parent's edges under the menu, fills its parent again. A bar
    // pinned to one edge by its anchors (a strip of fixed height) gets its size from its
    // offsets alone: zero offsets would make it vanish, so it keeps them.
    if (WidgetRect* rect = componentOf<WidgetRect>(resourceBar.get())) {
        if (rect->anchorMin == glm::vec2(0.0f) && rect->anchorMax == glm::vec2(1.0f)) {
            rect->offsetMin = {0.0f, 0.0f};
            rect->offsetMax = {0.0f, 0.0f};
        }
    }
    // Destruction waits for the end of the frame; the match flow and the in-match menu must see
    // the setup gone at once, so the menu leaves "Main UI" and stops showing first.
    GameObject& self = gameObject();
    self.setActive(false);
    self.transform().setParent(nullptr);
    e.destroy(self);
}

void StartSettingsScript::DisableMusic() {
    // Found by type name: the sound component belongs to the drawing and sound layer.
    for (GameObject* music : engine().findAllWithTag("Music"))
        if (Component* source = music->getComponent("AudioSource"))
            source->setEnabled(false);
}

}  // namespace kw
