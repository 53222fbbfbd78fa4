// The match setup menu: difficulty and team choice, the online welcome, and the match start.
#pragma once

#include <array>

#include "platform/core/component_type.h"

namespace kw {

class Button;
class ChatHandler;
class GameFlowScript;
class NetworkScript;
class Text;

// On "StartGameMenu" under "Main UI", over the idle lane. Child 0 is the difficulty chooser
// (single-player), child 1 the team chooser. Humans are always playable; Orcs, Nature, Undead,
// Prophet and Random only when their owned-team key holds 1, read when the team chooser opens.
// Online, a welcome window names both players and the difficulty for 3.5 s of real time while
// the game stands still, then the team chooser opens with the match's difficulty set. Starting
// the match destroys the menu, which the match flow and the in-match menu test for.
class StartSettingsScript : public Component {
public:
    Ref<ChatHandler> chat;
    Ref<GameObject> resourceBar;
    Ref<GameFlowScript> gameFlow;
    Ref<NetworkScript> network;
    Ref<Button> orcs;
    Ref<Button> nature;
    Ref<Button> undead;
    Ref<Button> prophet;
    Ref<Button> random;
    Ref<GameObject> orcLock;
    Ref<GameObject> natureLock;
    Ref<GameObject> undeadLock;
    Ref<GameObject> prophetLock;
    Ref<GameObject> randomLock;
    Ref<Button> orcsIngameMenu;
    Ref<Button> orcsMultiIngameMenu;
    Ref<Button> natureIngameMenu;
    Ref<Button> natureMultiIngameMenu;
    Ref<Button> undeadIngameMenu;
    Ref<Button> undeadMultiIngameMenu;
    Ref<Button> prophetIngameMenu;
    Ref<Button> prophetMultiIngameMenu;
    Ref<Button> randomIngameMenu;
    Ref<Button> randomMultiIngameMenu;
    Ref<Text> playerText;
    Ref<Text> difficultyText;
    Ref<Text> opponentText;
    Ref<GameObject> welcomeWindow;

    static void describe(TypeBuilder<StartSettingsScript>& t);

    void start() override;

    Routine SwitchWindows();
    // Locks every team but Humans; online, opens the team chooser at once.
    void InitiateGame();
    void ChangeToTeamChooser();
    void SetAvailableTeams();
    void StartGame();
    // Turns the match scene's music sources off; the setting itself stays as it is.
    void DisableMusic();
    // The difficulty buttons: the match's difficulty (1, 1.2 or 1.4), then the team chooser.
    void SetDifficulty(float difficulty);
    // The Back buttons and the back key of setup: the team chooser goes back to the difficulty
    // chooser, the difficulty chooser to the main menu. Online the match is already found and
    // its team chooser has no way back here: the in-match menu's Surrender leaves it.
    void Back();
    // Whether Back would do anything: single-player setup, before the match starts.
    bool canGoBack() const;

private:
    struct Team {
        const char* ownedKey;
        const char* shownName;
        Ref<Button>* chooser;
        Ref<GameObject>* lock;
        Ref<Button>* singlePlayerMenu;
        Ref<Button>* onlineMenu;
    };
    // Orcs, Nature, Undead, Prophet, Random, in that order.
    std::array<Team, 5> teams();
    bool started_ = false;
    bool refusalsAdded_ = false;
};

}  // namespace kw
