// The main menu of the start scene: its windows and back navigation, the sound settings, the
// match scene's preload and start, and the player's account (login, registration, offline mode).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend_client.h"
#include "platform/core/component_type.h"
#include "platform/core/scene.h"

namespace kw {

class AccountDetails;
class Button;
class NetworkScript;
class ScrollView;
class Text;

// On "StartGameMenu". Which windows are shown is the menu's whole state; Return walks it back.
// The windows are authored shown so that start-up can find them by name, then hides them.
// Everything that needs the back-end asks `network->backend`; no client there means the game is
// offline and every online window refuses with "No internet connection found".
class UI : public Component {
public:
    Ref<GameObject> accountDetailsTemplate;
    Ref<NetworkScript> network;
    Ref<GameObject> networkManager;
    bool rememberAccountName = false;
    Ref<AccountDetails> accountDetails;
    Ref<GameObject> returnButton;
    Ref<GameObject> buttons;
    Ref<GameObject> menuWindows;
    Ref<GameObject> leaderboardMenu;
    Ref<GameObject> settings;
    Ref<GameObject> credits;
    Ref<GameObject> loginMenu;
    Ref<GameObject> multiplayerMenu;
    Ref<GameObject> friendsWindow;
    Ref<GameObject> findFriendsWindow;
    Ref<GameObject> friendHolder;
    std::string targetName;
    std::string targetID;
    std::string challengeID;
    Ref<GameObject> teamInspector;
    Ref<GameObject> teamMenu;
    Ref<GameObject> creditsButton;
    Ref<GameObject> findingMatchWindow;
    Ref<GameObject> cancelSearchButton;
    Ref<GameObject> matchFoundWindow;
    Ref<GameObject> difficultyWindow;
    Ref<GameObject> playGameWindow;
    Ref<Text> opponentNameText;
    Ref<GameObject> startGameText;
    Ref<GameObject> matchFoundText;
    Ref<GameObject> helpWindow;
    Ref<GameObject> failWindow;
    Ref<GameObject> listOfFriends;
    Ref<ScrollView> friendsList;
    Ref<GameObject> challengeFriendButton;
    Ref<GameObject> removeFriendButton;
    Ref<GameObject> sendFriendRequest;
    Ref<GameObject> friendsListContent;
    Ref<ScrollView> leaderboard;
    Ref<GameObject> addFriendInputField;
    Ref<GameObject> checkMark;
    Ref<GameObject> checkBox;
    Ref<GameObject> storeButton;
    Ref<GameObject> dataPrivacyButton;
    Ref<GameObject> storeWindow;
    Ref<GameObject> storeTeamPanel;
    Ref<GameObject> storeMenuBtns;
    Ref<GameObject> storeProphetPreview;
    Ref<GameObject> storeRandomPreview;
    Ref<GameObject> offlineHighscores;
    Ref<GameObject> challengedWindow;
    Ref<GameObject> challengeDifficultyPanel;
    Ref<GameObject> findChallengerWindow;
    Ref<GameObject> dataPolicyWindow;
    Ref<GameObject> contactWindow;
    Ref<Text> offlineBestNormal;
    Ref<Text> offlineBestHard;
    Ref<Text> offlineBestImpossible;
    Ref<Text> currenyText;
    Ref<Text> failText;
    Ref<Text> accountName;
    Ref<Text> myRank;
    Ref<Text> myName;
    Ref<Text> myScore;
    Ref<Button> hardButton;
    Ref<Button> impossibleButton;
    Ref<Button> normalButton;
    Ref<Button> sFXOn;
    Ref<Button> sFXOff;
    Ref<Button> musicOn;
    Ref<Button> musicOff;
    Ref<GameObject> createAccount;
    std::string displayName;
    std::string password;
    std::string userName;
    // The background load of "GameScene"; a handle, so it has no place in the field table.
    std::shared_ptr<SceneLoad> async;
    Ref<GameObject> window;
    std::string currentSearch;
    bool offline = true;
    // Kept for the record of the last invitation; nothing reads it.
    std::optional<ChallengeIssuedMessage> challengeMessage;
    bool challengeInitiated = false;
    bool multiplayerLeaderboard = false;
    std::string normalLeaderBoard = "SINGLE_NORMAL";
    std::string hardLeaderBoard = "SINGLE_HARD";
    std::string impossibleLeaderBoard = "SINGLE_IMPOSSIBLE";

    static void describe(TypeBuilder<UI>& t);

    bool Offline() const { return offline; }
    void Offline(bool value) { offline = value; }
    bool MultiplayerLeaderboardBool() const { return multiplayerLeaderboard; }
    void MultiplayerLeaderboardBool(bool value) { multiplayerLeaderboard = value; }
    // How far the match scene's preload has come: 0 before it starts, 0.9 loaded and held, 1
    // once it activates.
    float loadProgress() const { return async ? async->progress() : 0.0f; }

    void start() override;
    void update() override;
    void onDestroy() override;

    // Scene changes.
    Routine LoadLevel();
    void changeToGamescene();
    void StartMultiPlayerGame();
    // The relay session of a found match could not be joined: back to the online menu with a
    // fresh "NetworkManager" and the message.
    void MatchSessionFailed();
    void ChangeToTutorial();

    // Music and sound effects, kept in the settings keys "Music" and "SFX" (1 on, 0 off).
    void ApplyStoredMusic();
    void ApplyStoredSFX();
    void EnableMusic();
    void DisableMusic();
    void EnableSFX();
    void DisableSFX();

    // Windows.
    void MessageWindow(std::string message);
    void ActivateTeamInspector();
    void ActivateContactWindow();
    void ActivateDataPolicy();
    void ActivateTeamMenu();
    void ActivateMultiplayerWindow();
    void ActivateDifficultyWindow();
    void ActivateSettingsWindows();
    void ActivateHelpWindow();
    void ActivateCreditsWindow();
    void ActivatePlayGameWindow();
    void ActivateFriendsWindow();
    void ActivateFindFriendsWindow();
    void ActivateStoreWindow();
    void ActivateStoreTeamWindow();
    void Return();

    // Account (ui_account.cpp).
    void TryToLogin();
    void SetCreateAccountActive();
    void RegisterAccount();
    void RememberAccount();
    void ToggleRememberUsername();
    void StartOffline();
    void LogOut();
    Routine OnlineOrNot();

    // Matchmaking (ui_matchmaking.cpp).
    void FindNormalMatch();
    void FindHardMatch();
    void FindImpossibleMatch();
    void CancelSearch();

    // Back-end answers and messages the menu handles.
    void UpdateCurrency();
    void GivePlayerBufferedDiamonds();
    void UpdateOwnedTeamsFromAccount();
    void NoMatchFound(const MatchNotFoundMessage& message);
    void PlayerChallenged(const ChallengeIssuedMessage& message);
    Routine challengeLockTimer();
    void UpdateOwnedTeamsStore(int64_t diamonds);

    // Friends and challenges (ui_friends.cpp).
    void GetFriendslist();
    void MakeFriendsList(const std::vector<std::string>& friends,
                         const std::vector<std::string>& friendIds);
    void SelectName(std::string newName, std::string newID);
    // Asks whether to end the friendship with the friend selected in the list;
    // ConfirmRemoveFriend ends it and reads the list again.
    void RemoveFriend();
    void ConfirmRemoveFriend();
    void AddFriend();
    void ChallengeByName();
    void ChallengeDifficulty(float difficulty);
    void ChallengeFriend();
    void AcceptChallenge();
    void DeclineChallenge();

    // Scores and leaderboards (ui_leaderboard.cpp).
    void ActivateLeaderboardWindow();
    void GetOfflineLeaderboard();
    void GetNormalLeaderboard();
    void GetHardLeaderboard();
    void GetImpossibleLeaderboard();
    void MultiplayerLeaderboard();
    void SingleplayerLeaderboard();
    void DisplayPlayerScore(std::string eventKey, std::string eventAttribute);
    // Reads the player's online ratings into `network`, and records a match left unrecorded
    // as a loss.
    void UpdateMyLeaderboardRatings();

private:
    // The back-end client of this run, if there is one.
    BackendClient* backend() const;
    bool backendAvailable() const;
    void lookUpObjects();
    void lookUpNetwork();
    GameObject* named(std::string_view name) const;
    // The text and password fields of the window being shown: the registration window's when it
    // is shown, else the login window's.
    GameObject* accountFieldsWindow() const;
    void readAccountFields();
    void setMultiplayerButtonOffline(bool offlineNow);
    void resetInspectorList();
    void acceptLogin(const std::string& shownName, const std::string& userId);
    void findMatch(const char* search, float difficulty, const char* shortCode, int64_t skill);
    // Replaces "NetworkManager" with a fresh one that keeps the player's name, id and ratings.
    void renewNetworkManager();
    // One board of one difficulty (0 Normal, 1 Hard, 2 Impossible) in the current view.
    void showLeaderboard(int difficulty);
    void fillLeaderboardRows(const LeaderboardDataResponse& answer, const std::string& attribute,
                             bool fillEmptyRows);

    // Shows which row of the friends list is selected, by its id.
    void markSelectedFriend();

    // The ids of the rows of the friends list, in order: only these can be removed.
    std::vector<std::string> listedFriendIds_;
    // The friend the removal question is about, kept apart from the selection so that a tap on
    // another row while it is asked changes nothing.
    std::string removalId_;
    std::string removalName_;

    // Handlers added to the back-end at start-up, removed when the menu goes, so that a message
    // never reaches the menu of an earlier visit.
    BackendClient* subscribedTo_ = nullptr;
    BackendClient::HandlerId challengeHandler_ = 0;
    BackendClient::HandlerId noMatchHandler_ = 0;
};

}  // namespace kw
