// The main menu's start-up, windows, back navigation, sound settings and scene changes.
#include "menus/ui.h"

#include "menus/window_helpers.h"
#include "online/account_details.h"
#include "online/network_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "units/unit_filler_script.h"

namespace kw {

using menu::findBelow;
using menu::setInteractable;
using menu::shown;

namespace {

// The scene index of the tutorial in the scene list.
constexpr int kTutorialSceneIndex = 3;
// How often the preload routine looks at the load's progress.
constexpr double kLoadPollSeconds = 0.02;

// Components are matched by their type name, so the other components on a tagged object keep their
// state. An object carrying several audio sources has all of them switched.
void setAudioEnabled(Engine& engine, std::string_view tag, bool enabled) {
    for (GameObject* o : engine.findAllWithTag(tag))
        for (const auto& c : o->components())
            if (c->typeName() == "AudioSource")
                c->setEnabled(enabled);
}

}  // namespace

// The strings are the names by which fields, operations and routines are reached from outside the
// code. startRoutine in start uses "LoadLevel" and "OnlineOrNot" in the same spelling, so a
// routine renamed here must be renamed there too.
void UI::describe(TypeBuilder<UI>& t) {
    t.field("accountDetailsTemplate", &UI::accountDetailsTemplate)
        .field("network", &UI::network)
        .field("networkManager", &UI::networkManager)
        .field("rememberAccountName", &UI::rememberAccountName)
        .field("accountDetails", &UI::accountDetails)
        .field("returnButton", &UI::returnButton)
        .field("buttons", &UI::buttons)
        .field("menuWindows", &UI::menuWindows)
        .field("leaderboardMenu", &UI::leaderboardMenu)
        .field("settings", &UI::settings)
        .field("credits", &UI::credits)
        .field("loginMenu", &UI::loginMenu)
        .field("multiplayerMenu", &UI::multiplayerMenu)
        .field("friendsWindow", &UI::friendsWindow)
        .field("findFriendsWindow", &UI::findFriendsWindow)
        .field("friendHolder", &UI::friendHolder)
        .field("targetName", &UI::targetName)
        .field("targetID", &UI::targetID)
        .field("challengeID", &UI::challengeID)
        .field("teamInspector", &UI::teamInspector)
        .field("teamMenu", &UI::teamMenu)
        .field("creditsButton", &UI::creditsButton)
        .field("findingMatchWindow", &UI::findingMatchWindow)
        .field("cancelSearchButton", &UI::cancelSearchButton)
        .field("matchFoundWindow", &UI::matchFoundWindow)
        .field("difficultyWindow", &UI::difficultyWindow)
        .field("playGameWindow", &UI::playGameWindow)
        .field("opponentNameText", &UI::opponentNameText)
        .field("startGameText", &UI::startGameText)
        .field("matchFoundText", &UI::matchFoundText)
        .field("helpWindow", &UI::helpWindow)
        .field("failWindow", &UI::failWindow)
        .field("listOfFriends", &UI::listOfFriends)
        .field("friendsList", &UI::friendsList)
        .field("challengeFriendButton", &UI::challengeFriendButton)
        .field("removeFriendButton", &UI::removeFriendButton)
        .field("sendFriendRequest", &UI::sendFriendRequest)
        .field("friendsListContent", &UI::friendsListContent)
        .field("leaderboard", &UI::leaderboard)
        .field("addFriendInputField", &UI::addFriendInputField)
        .field("checkMark", &UI::checkMark)
        .field("checkBox", &UI::checkBox)
        .field("storeButton", &UI::storeButton)
        .field("dataPrivacyButton", &UI::dataPrivacyButton)
        .field("storeWindow", &UI::storeWindow)
        .field("storeTeamPanel", &UI::storeTeamPanel)
        .field("storeMenuBtns", &UI::storeMenuBtns)
        .field("storeProphetPreview", &UI::storeProphetPreview)
        .field("storeRandomPreview", &UI::storeRandomPreview)
        .field("offlineHighscores", &UI::offlineHighscores)
        .field("challengedWindow", &UI::challengedWindow)
        .field("challengeDifficultyPanel", &UI::challengeDifficultyPanel)
        .field("findChallengerWindow", &UI::findChallengerWindow)
        .field("dataPolicyWindow", &UI::dataPolicyWindow)
        .field("contactWindow", &UI::contactWindow)
        .field("offlineBestNormal", &UI::offlineBestNormal)
        .field("offlineBestHard", &UI::offlineBestHard)
        .field("offlineBestImpossible", &UI::offlineBestImpossible)
        .field("currenyText", &UI::currenyText)
        .field("failText", &UI::failText)
        .field("accountName", &UI::accountName)
        .field("myRank", &UI::myRank)
        .field("myName", &UI::myName)
        .field("myScore", &UI::myScore)
        .field("hardButton", &UI::hardButton)
        .field("impossibleButton", &UI::impossibleButton)
        .field("normalButton", &UI::normalButton)
        .field("sFXOn", &UI::sFXOn)
        .field("sFXOff", &UI::sFXOff)
        .field("musicOn", &UI::musicOn)
        .field("musicOff", &UI::musicOff)
        .field("createAccount", &UI::createAccount)
        .field("displayName", &UI::displayName)
        .field("password", &UI::password)
        .field("userName", &UI::userName)
        .field("window", &UI::window)
        .field("currentSearch", &UI::currentSearch)
        .field("offline", &UI::offline)
        .field("challengeInitiated", &UI::challengeInitiated)
        .field("multiplayerLeaderboard", &UI::multiplayerLeaderboard)
        .field("normalLeaderBoard", &UI::normalLeaderBoard)
        .field("hardLeaderBoard", &UI::hardLeaderBoard)
        .field("impossibleLeaderBoard", &UI::impossibleLeaderBoard)
        .operation("changeToGamescene", &UI::changeToGamescene)
        .operation("StartMultiPlayerGame", &UI::StartMultiPlayerGame)
        .operation("ChangeToTutorial", &UI::ChangeToTutorial)
        .operation("ApplyStoredMusic", &UI::ApplyStoredMusic)
        .operation("ApplyStoredSFX", &UI::ApplyStoredSFX)
        .operation("EnableMusic", &UI::EnableMusic)
        .operation("DisableMusic", &UI::DisableMusic)
        .operation("EnableSFX", &UI::EnableSFX)
        .operation("DisableSFX", &UI::DisableSFX)
        .operation("MessageWindow", &UI::MessageWindow)
        .operation("ActivateTeamInspector", &UI::ActivateTeamInspector)
        .operation("ActivateContactWindow", &UI::ActivateContactWindow)
        .operation("ActivateDataPolicy", &UI::ActivateDataPolicy)
        .operation("ActivateTeamMenu", &UI::ActivateTeamMenu)
        .operation("ActivateMultiplayerWindow", &UI::ActivateMultiplayerWindow)
        .operation("ActivateDifficultyWindow", &UI::ActivateDifficultyWindow)
        .operation("ActivateSettingsWindows", &UI::ActivateSettingsWindows)
        .operation("ActivateHelpWindow", &UI::ActivateHelpWindow)
        .operation("ActivateCreditsWindow", &UI::ActivateCreditsWindow)
        .operation("ActivatePlayGameWindow", &UI::ActivatePlayGameWindow)
        .operation("ActivateFriendsWindow", &UI::ActivateFriendsWindow)
        .operation("ActivateFindFriendsWindow", &UI::ActivateFindFriendsWindow)
        .operation("ActivateStoreWindow", &UI::ActivateStoreWindow)
        .operation("ActivateStoreTeamWindow", &UI::ActivateStoreTeamWindow)
        .operation("Return", &UI::Return)
        .operation("TryToLogin", &UI::TryToLogin)
        .operation("SetCreateAccountActive", &UI::SetCreateAccountActive)
        .operation("RegisterAccount", &UI::RegisterAccount)
        .operation("RememberAccount", &UI::RememberAccount)
        .operation("ToggleRememberUsername", &UI::ToggleRememberUsername)
        .operation("StartOffline", &UI::StartOffline)
        .operation("LogOut", &UI::LogOut)
        .operation("FindNormalMatch", &UI::FindNormalMatch)
        .operation("FindHardMatch", &UI::FindHardMatch)
        .operation("FindImpossibleMatch", &UI::FindImpossibleMatch)
        .operation("CancelSearch", &UI::CancelSearch)
        .operation("UpdateCurrency", &UI::UpdateCurrency)
        .operation("GivePlayerBufferedDiamonds", &UI::GivePlayerBufferedDiamonds)
        .operation("UpdateOwnedTeamsFromAccount", &UI::UpdateOwnedTeamsFromAccount)
        .operation("UpdateOwnedTeamsStore", &UI::UpdateOwnedTeamsStore)
        .operation("GetFriendslist", &UI::GetFriendslist)
        .operation("SelectName", &UI::SelectName)
        .operation("RemoveFriend", &UI::RemoveFriend)
        .operation("ConfirmRemoveFriend", &UI::ConfirmRemoveFriend)
        .operation("AddFriend", &UI::AddFriend)
        .operation("ChallengeByName", &UI::ChallengeByName)
        .operation("ChallengeDifficulty", &UI::ChallengeDifficulty)
        .operation("ChallengeFriend", &UI::ChallengeFriend)
        .operation("AcceptChallenge", &UI::AcceptChallenge)
        .operation("DeclineChallenge", &UI::DeclineChallenge)
        .operation("ActivateLeaderboardWindow", &UI::ActivateLeaderboardWindow)
        .operation("GetOfflineLeaderboard", &UI::GetOfflineLeaderboard)
        .operation("GetNormalLeaderboard", &UI::GetNormalLeaderboard)
        .operation("GetHardLeaderboard", &UI::GetHardLeaderboard)
        .operation("GetImpossibleLeaderboard", &UI::GetImpossibleLeaderboard)
        .operation("MultiplayerLeaderboard", &UI::MultiplayerLeaderboard)
        .operation("SingleplayerLeaderboard", &UI::SingleplayerLeaderboard)
        .operation("DisplayPlayerScore", &UI::DisplayPlayerScore)
        .operation("UpdateMyLeaderboardRatings", &UI::UpdateMyLeaderboardRatings)
        .routine("LoadLevel", &UI::LoadLevel)
        .routine("OnlineOrNot", &UI::OnlineOrNot)
        .routine("challengeLockTimer", &UI::challengeLockTimer);
}

// Null while `network` is empty or its script has no client yet, so callers test the result before
// using it.
BackendClient* UI::backend() const {
    NetworkScript* n = network.get();
    return n ? n->backend : nullptr;
}

// A missing client and one that reports itself unavailable both read false. The multiplayer and
// store windows ask this before they open.
bool UI::backendAvailable() const {
    BackendClient* b = backend();
    return b && b->available();
}

// A match below this object wins over an object of the same name elsewhere in the scene; the wider
// search runs only when nothing below fits.
GameObject* UI::named(std::string_view name) const {
    if (GameObject* below = findBelow(gameObject(), name))
        return below;
    return engine().findAny(name);
}

// Both objects are found by fixed names, which is why whatever creates them must also name them.
void UI::lookUpNetwork() {
    Engine& e = engine();
    network = componentOf<NetworkScript>(e.find("NetworkManager"));
    accountDetails = componentOf<AccountDetails>(e.find("AccountDetails"));
}

// The order matters: the persistent objects must exist before the network look-up, the menu
// objects must be found before the sound buttons are set and the windows hidden, and only after
// the hiding is either the main menu or the login window opened.
void UI::start() {
    Engine& e = engine();
    // The scale belongs to the engine's clock, not to this scene, so a value left by the scene
    // before could still be in force here.
    e.clock().timeScale = 1;

    // The persistent objects: made once per run, found again on every later visit.
    if (!e.find("NetworkManager") && networkManager) {
        GameObject& made = e.instantiate(*networkManager);
        // The instance takes the template's name because the look-ups go by name. The template
        // must therefore be called "NetworkManager", or the test above would miss this object on
        // the next visit and make a second one.
        made.setName(networkManager->name());
        e.dontDestroyOnLoad(made);
    }
    if (!e.find("AccountDetails") && accountDetailsTemplate) {
        GameObject& made = e.instantiate(*accountDetailsTemplate);
        // As with the network manager, the name lets lookUpNetwork find the object now and keeps a
        // later visit from making another.
        made.setName(accountDetailsTemplate->name());
        e.dontDestroyOnLoad(made);
    }
    lookUpNetwork();
    if (BackendClient* b = backend()) {
        // The handler captures a Ref and not `this`, so a message that arrives once the menu is
        // gone finds an empty reference and does nothing.
        Ref<UI> self(this);
        // onDestroy takes the handlers off this client and not off whatever backend() gives by
        // then, because renewNetworkManager can point `network` at another script in the meantime.
        subscribedTo_ = b;
        challengeHandler_ = b->onChallengeIssued([self](const ChallengeIssuedMessage& m) {
            if (UI* ui = self.get())
                ui->PlayerChallenged(m);
        });
    }

    // Everything below works through the references filled here: the sound settings need their
    // buttons, the scroll views their components, and the hiding its windows.
    lookUpObjects();
    ApplyStoredMusic();
    ApplyStoredSFX();
    if (leaderboard)
        leaderboard->setVerticalNormalizedPosition(1.0f);
    if (friendsList)
        friendsList->setVerticalNormalizedPosition(1.0f);
    UpdateCurrency();

    // These start closed whatever state the scene was saved in. Objects outside the list, such as
    // teamMenu, teamInspector, offlineHighscores and the store's inner panels, keep the state the
    // scene gives them. A new window that must start closed has to be added here.
    for (const Ref<GameObject>* w : {&returnButton,
                                     &leaderboardMenu,
                                     &settings,
                                     &credits,
                                     &createAccount,
                                     &buttons,
                                     &multiplayerMenu,
                                     &creditsButton,
                                     &cancelSearchButton,
                                     &findingMatchWindow,
                                     &matchFoundWindow,
                                     &startGameText,
                                     &difficultyWindow,
                                     &playGameWindow,
                                     &helpWindow,
                                     &storeWindow,
                                     &failWindow,
                                     &loginMenu,
                                     &findFriendsWindow,
                                     &friendsWindow,
                                     &challengedWindow,
                                     &challengeDifficultyPanel,
                                     &findChallengerWindow,
                                     &dataPolicyWindow,
                                     &dataPrivacyButton,
                                     &contactWindow})
        show(*w, false);

    BackendClient* b = backend();
    // The network manager outlives scene changes, so an account signed in on an earlier visit can
    // still be signed in now. The login window is then skipped and the main menu opens directly.
    if (b && b->authenticated()) {
        offline = false;
        if (!network)
            lookUpNetwork();
        if (network && accountDetails) {
            // The identity is copied from the account object because the network script may be a
            // fresh one that does not hold it yet.
            network->playerName = accountDetails->PlayerName();
            network->playerID = accountDetails->PlayerId();
        }
        startRoutine("OnlineOrNot");
        show(buttons, true);
        show(creditsButton, true);
    } else {
        show(loginMenu, true);
        RememberAccount();
    }

    if (b) {
        Ref<UI> self(this);
        // onDestroy removes this handler from `subscribedTo_` as well, so it has to be registered
        // with the same client as the challenge handler above.
        noMatchHandler_ = b->onMatchNotFound([self](const MatchNotFoundMessage& m) {
            if (UI* ui = self.get())
                ui->NoMatchFound(m);
        });
    }
    // The match scene begins loading while the player is still in the menu; StartMultiPlayerGame
    // later only has to release it.
    startRoutine("LoadLevel");
    // The network object can come back from an earlier match with the flag still set. Clearing it
    // makes a game started from here single-player unless something sets it again.
    if (network)
        network->multiplayer = false;
}

// Most objects are looked up by bare name through named(), which falls back to the whole scene.
// Those fetched with findChild are sought only under the given parent, by name or slash-separated
// path, so moving them in the hierarchy breaks their look-up. The references inside the store, the
// highscores and the settings depend on the parent window, which must be assigned first.
void UI::lookUpObjects() {
    auto object = [this](const char* name) { return Ref<GameObject>(named(name)); };
    auto text = [this](const char* name) { return Ref<Text>(componentOf<Text>(named(name))); };
    GameObject& self = gameObject();

    returnButton = object("ReturnButton");
    buttons = object("Buttons");
    leaderboardMenu = object("LeaderboardMenu");
    settings = object("SettingsMenu");
    credits = object("CreditsMenu");
    loginMenu = object("LoginMenu");
    multiplayerMenu = object("MultiplayerMenu");
    friendsWindow = object("FriendsWindow");
    findFriendsWindow = object("FindFriendsWindow");
    teamInspector = self.findChild("TeamInspector");
    teamMenu = self.findChild("TeamMenu");
    creditsButton = object("CreditsButton");
    findingMatchWindow = object("FindingMatch");
    cancelSearchButton = object("CancelSearchButton");
    matchFoundWindow = object("MatchFound");
    difficultyWindow = object("DifficultyWindow");
    playGameWindow = object("PlayGameMenu");
    opponentNameText = text("OpponentText");
    startGameText = object("StartingGameNoticeText");
    matchFoundText = object("MatchFoundText");
    helpWindow = object("HelpMenu");
    failWindow = object("FailWindow");
    listOfFriends = object("ListOfFriends");
    friendsList = componentOf<ScrollView>(named("FriendsScrollPanel"));
    challengeFriendButton = object("ChallengeButton");
    removeFriendButton = object("RemoveFriendButton");
    sendFriendRequest = object("AddFriendButton");
    friendsListContent =
        self.findChild("MenuWindows/FriendsWindow/FriendsList/FriendsScrollPanel/FriendsPanel");
    leaderboard = componentOf<ScrollView>(named("LeaderboardPanel"));
    addFriendInputField = object("InputFriendNameField");
    checkMark = object("Checkmark");
    checkBox = object("CheckBox");
    storeButton = object("StoreButton");
    dataPrivacyButton = object("DataPrivacyButton");
    storeWindow = object("StoreMenu");
    // Reads the reference set one line earlier. Without a store window the four inner references
    // are not assigned here, rather than being searched for elsewhere in the scene.
    if (GameObject* store = storeWindow.get()) {
        storeTeamPanel = store->findChild("BuyTeamBtns");
        storeMenuBtns = store->findChild("StoreButtons");
        storeProphetPreview = store->findChild("ProphetPreview");
        storeRandomPreview = store->findChild("RandomPreview");
    }
    offlineHighscores = self.findChild("MenuWindows/LocalHighscores");
    challengeDifficultyPanel = object("ChallengeDifficultyBackground");
    findChallengerWindow = object("FindChallengerWindow");
    dataPolicyWindow = object("DataPolicyWindow");
    contactWindow = object("ContactWindow");
    if (GameObject* scores = offlineHighscores.get()) {
        // The score is the third child of its row, index 2, so a row needs at least three
        // children. For "BestNormalGame" this reads child 2 of "Results/BestNormalGame"; a missing
        // or shorter row gives an empty reference. Reordering the row's children would make the
        // score appear in the wrong text.
        auto third = [scores](const char* row) -> Ref<Text> {
            GameObject* r = scores->findChild(std::string("Results/") + row);
            return r && r->childCount() > 2 ? componentOf<Text>(r->child(2)) : nullptr;
        };
        offlineBestNormal = third("BestNormalGame");
        offlineBestHard = third("BestHardGame");
        offlineBestImpossible = third("BestImpossibleGame");
    }
    currenyText = text("CurrencyAmount");
    failText = text("FailText");
    accountName = text("AccountName");
    myRank = text("MyRank");
    myName = text("MyName");
    myScore = text("MyScore");
    hardButton = componentOf<Button>(named("HardButton"));
    impossibleButton = componentOf<Button>(named("ImpossibleButton"));
    normalButton = componentOf<Button>(named("NormalButton"));
    // The four sound buttons are found by path below the settings window, so this must stay after
    // the line that assigns `settings`.
    if (GameObject* s = settings.get()) {
        sFXOn = componentOf<Button>(s->findChild("SFX/SFXOn"));
        sFXOff = componentOf<Button>(s->findChild("SFX/SFXOff"));
        musicOn = componentOf<Button>(s->findChild("Music/MusicOn"));
        musicOff = componentOf<Button>(s->findChild("Music/MusicOff"));
    }
    createAccount = object("CreateAccount");
}

void UI::update() {
    // The login window is the first one: the back key only closes a message over it.
    if (engine().input().backPressed() && (shown(failWindow) || !shown(loginMenu)))
        Return();
}

// The client can outlive the menu, since its manager is kept across scene loads, and would
// otherwise go on holding handlers for a menu that no longer exists. A handler that was not
// registered is skipped, and without a subscription there is nothing to undo.
void UI::onDestroy() {
    if (BackendClient* b = subscribedTo_) {
        if (challengeHandler_)
            b->removeHandler(challengeHandler_);
        if (noMatchHandler_)
            b->removeHandler(noMatchHandler_);
    }
    subscribedTo_ = nullptr;
}

// ---- scene changes --------------------------------------------------------------------------

Routine UI::LoadLevel() {
    async = engine().loadSceneAsync("GameScene");
    // Must be set straight after the load begins: otherwise the match would replace the menu as
    // soon as it had loaded, without the player asking for it.
    async->allowSceneActivation = false;
    // The wait is for the held mark and not for the end of the load, because a load whose
    // activation is refused does not finish. `async` stays set when the routine ends, as
    // StartMultiPlayerGame needs it.
    while (async->progress() < SceneLoad::kHeldProgress) {
        // A load that failed never reaches the mark; its error is already logged.
        if (async->failed())
            co_return;
        co_await waitSeconds(kLoadPollSeconds);
    }
}

// The way into a single-player match. The flag is cleared before the shared call because that call
// may release the scene straight away; the network object survives the change and carries the flag
// into the match.
void UI::changeToGamescene() {
    if (network)
        network->multiplayer = false;
    StartMultiPlayerGame();
}

// Brings the menu back from a search or a found match to the multiplayer window, with a fresh
// network manager for the next attempt. The message is opened last and lies over that window, so
// the first Return closes the message and the second leaves the multiplayer window.
void UI::MatchSessionFailed() {
    show(cancelSearchButton, false);
    show(findingMatchWindow, false);
    show(multiplayerMenu, true);
    show(returnButton, true);
    show(creditsButton, true);
    currentSearch.clear();
    renewNetworkManager();
    MessageWindow("Problem starting match, please try again.");
}

void UI::renewNetworkManager() {
    // One "NetworkManager" carries one session: a session that will not be played makes way
    // for a fresh one, as leaving a match does. The player's identity and ratings stay.
    Engine& e = engine();
    GameObject* manager = e.find("NetworkManager");
    if (!manager)
        return;
    // The values are copied out before the object is destroyed, since `old` points into it. A
    // manager without the script yields empty strings and zero ratings.
    const NetworkScript* old = manager->getComponent<NetworkScript>();
    const std::string name = old ? old->playerName : std::string();
    const std::string id = old ? old->playerID : std::string();
    // The order is normal, hard, impossible, and the three assignments at the end rely on it by
    // index.
    const int ratings[] = {old ? old->myNormalRating : 0, old ? old->myHardRating : 0,
                           old ? old->myImpossibleRating : 0};
    // Hidden at once, so that finding "NetworkManager" from now on finds the new one; its
    // relay session leaves the relay as it goes.
    manager->setActive(false);
    e.destroy(*manager);
    // Without a template the old manager is still removed, but no new one takes its place.
    if (!networkManager)
        return;
    GameObject& made = e.instantiate(*networkManager);
    // The new instance needs the old name, because start and this method itself find the manager
    // by it.
    made.setName(networkManager->name());
    e.dontDestroyOnLoad(made);
    // Set by hand because start, which normally fills `network`, does not run again while the menu
    // stays open.
    network = made.getComponent<NetworkScript>();
    if (NetworkScript* n = network.get()) {
        n->playerName = name;
        n->playerID = id;
        n->myNormalRating = ratings[0];
        n->myHardRating = ratings[1];
        n->myImpossibleRating = ratings[2];
    }
}

// Both kinds of match start here; the flag on the network script tells them apart. A preload
// already held at its mark is let through at once, and one still loading activates when it is
// ready, so the button works at any point of the load.
void UI::StartMultiPlayerGame() {
    if (async && !async->failed()) {
        async->allowSceneActivation = true;
        return;
    }
    // No preload to release (it failed, or the menu has not started it): load the match now
    // rather than leave the button without effect.
    async = engine().loadScene("GameScene");
}

void UI::ChangeToTutorial() {
    engine().loadScene(kTutorialSceneIndex);
}

// ---- music and sound ------------------------------------------------------------------------

void UI::EnableMusic() {
    // Sound, buttons and stored setting change together. Only the button for the opposite action
    // stays pressable: after this call musicOff can be pressed and musicOn cannot.
    setAudioEnabled(engine(), "Music", true);
    setInteractable(musicOff, true);
    setInteractable(musicOn, false);
    engine().settings().setInt("Music", 1);
}

void UI::DisableMusic() {
    setAudioEnabled(engine(), "Music", false);
    setInteractable(musicOff, false);
    setInteractable(musicOn, true);
    engine().settings().setInt("Music", 0);
}

// Works as EnableMusic does, but on the "SFX" tag, its own pair of buttons and its own setting, so
// music and effects are switched independently.
void UI::EnableSFX() {
    setAudioEnabled(engine(), "SFX", true);
    setInteractable(sFXOff, true);
    setInteractable(sFXOn, false);
    engine().settings().setInt("SFX", 1);
}

void UI::DisableSFX() {
    setAudioEnabled(engine(), "SFX", false);
    setInteractable(sFXOff, false);
    setInteractable(sFXOn, true);
    engine().settings().setInt("SFX", 0);
}

// Goes through the same methods as the buttons, so the sources and both buttons agree with the
// setting from the start. The setting is written back as 0 or 1: a stored 5 counts as on and
// becomes 1.
void UI::ApplyStoredMusic() {
    if (engine().settings().getInt("Music") != 0)
        EnableMusic();
    else
        DisableMusic();
}

// The same for the effects. It must run after lookUpObjects, which finds the two buttons whose
// state it sets.
void UI::ApplyStoredSFX() {
    if (engine().settings().getInt("SFX") != 0)
        EnableSFX();
    else
        DisableSFX();
}

// ---- windows --------------------------------------------------------------------------------

void UI::MessageWindow(std::string message) {
    // If the text object is missing, the window still opens, with whatever text it already holds.
    // Return tests this window before all others, so a message can be put over any window without
    // changing what lies under it.
    if (failText)
        failText->text = std::move(message);
    show(failWindow, true);
}

// The store window is deliberately left as it is. If it is open, Return sees both and goes back to
// the store; if not, it goes back to the team menu.
void UI::ActivateTeamInspector() {
    show(teamMenu, false);
    show(teamInspector, true);
    show(returnButton, true);
}

void UI::ActivateContactWindow() {
    show(contactWindow, true);
    show(helpWindow, false);
    show(returnButton, true);
}

// The privacy button takes the place of the credits button while the policy is open. Return undoes
// exactly this exchange, so the two must be changed together.
void UI::ActivateDataPolicy() {
    show(dataPolicyWindow, true);
    show(helpWindow, false);
    show(dataPrivacyButton, true);
    show(creditsButton, false);
    show(returnButton, true);
}

void UI::ActivateTeamMenu() {
    show(teamMenu, true);
    show(helpWindow, false);
    show(returnButton, true);
}

void UI::ActivateMultiplayerWindow() {
    // Tested before any window changes, so a refused request leaves the play window open under the
    // message.
    if (!backendAvailable()) {
        MessageWindow("No internet connection found");
        return;
    }
    show(playGameWindow, false);
    show(multiplayerMenu, true);
    show(returnButton, true);
}

void UI::ActivateDifficultyWindow() {
    show(multiplayerMenu, false);
    show(difficultyWindow, true);
    show(returnButton, true);
}

void UI::ActivateSettingsWindows() {
    show(settings, true);
    show(buttons, false);
    show(returnButton, true);
}

void UI::ActivateHelpWindow() {
    show(buttons, false);
    show(returnButton, true);
    show(helpWindow, true);
}

// Credits can be opened from many places, so the windows that might be open are all closed first.
// Return tests most of these before it reaches its last branch, the one that closes the credits; a
// window left open here would take the back step instead. A new window therefore belongs in this
// list too.
void UI::ActivateCreditsWindow() {
    for (const Ref<GameObject>* w :
         {&helpWindow, &buttons, &settings, &storeWindow, &multiplayerMenu, &findingMatchWindow,
          &leaderboardMenu, &difficultyWindow, &challengeDifficultyPanel, &friendsWindow,
          &dataPolicyWindow, &contactWindow, &playGameWindow, &teamInspector, &teamMenu,
          &findChallengerWindow, &offlineHighscores, &findFriendsWindow})
        show(*w, false);
    show(returnButton, true);
    show(credits, true);
}

void UI::ActivatePlayGameWindow() {
    show(buttons, false);
    show(returnButton, true);
    show(playGameWindow, true);
}

// Reached from the multiplayer menu or from the search for friends, so both are closed. The list
// is requested again on each opening, after the window is shown.
void UI::ActivateFriendsWindow() {
    show(multiplayerMenu, false);
    show(findFriendsWindow, false);
    show(friendsWindow, true);
    // A removal question left open when the window was closed is not asked again.
    if (GameObject* question =
            friendsWindow ? findBelow(*friendsWindow, "RemoveFriendConfirm") : nullptr)
        question->setActive(false);
    GetFriendslist();
}

void UI::ActivateFindFriendsWindow() {
    show(friendsWindow, false);
    // The return button is off while this window is open, but the back key still reaches Return,
    // which goes back to the friends window and shows the button again.
    show(returnButton, false);
    show(findFriendsWindow, true);
}

void UI::ActivateStoreWindow() {
    // The offline test comes first, so a player who chose to play offline is told that and not
    // that the connection is missing. Both tests run before any window changes, which leaves the
    // main menu in place on a refusal.
    if (offline) {
        MessageWindow("Not available offline");
        return;
    }
    if (!backendAvailable()) {
        MessageWindow("No internet connection found");
        return;
    }
    show(buttons, false);
    show(returnButton, true);
    show(storeWindow, true);
    UpdateCurrency();
}

// Moves from the store's first page to its team page. Return tells the two apart by the team
// panel: with it shown the store has its own branch, while the first page is closed by the last
// one.
void UI::ActivateStoreTeamWindow() {
    show(storeMenuBtns, false);
    show(storeTeamPanel, true);
}

// Both branches of Return that close the inspector call this, so that the next opening does not
// start from the list state left by the last one. Nothing happens if the inspector, its holder or
// the list script is missing.
void UI::resetInspectorList() {
    GameObject* inspector = teamInspector.get();
    GameObject* holder = inspector ? inspector->findChild("ScrollPanel/UnitHolder") : nullptr;
    if (auto* list = componentOf<UnitFillerScript>(holder))
        list->ActivateAll();
}

void UI::Return() {
    // The first rule that holds is applied, and only that one. A message or a question over a
    // window closes before the window under it.
    GameObject* removeQuestion =
        friendsWindow ? findBelow(*friendsWindow, "RemoveFriendConfirm") : nullptr;
    if (shown(failWindow)) {
        show(failWindow, false);
    } else if (shown(findingMatchWindow)) {
        // A search is ended through CancelSearch; hiding the window alone would not go through the
        // search's own ending.
        CancelSearch();
    } else if (removeQuestion && removeQuestion->activeSelf()) {
        removeQuestion->setActive(false);
    } else if (shown(challengeDifficultyPanel) &&
               (shown(friendsWindow) || shown(multiplayerMenu))) {
        // This branch applies while the window underneath is still visible, so closing the panel
        // is enough. If neither friends nor multiplayer is shown, the later branch for the same
        // panel runs and opens the multiplayer menu.
        show(challengeDifficultyPanel, false);
    } else if (shown(findChallengerWindow)) {
        show(findChallengerWindow, false);
    } else if (shown(createAccount)) {
        // The login window is the first one and has nothing behind it, so the return button goes
        // as well, along with the main menu's own windows.
        for (const Ref<GameObject>* w :
             {&createAccount, &buttons, &leaderboardMenu, &settings, &returnButton, &credits})
            show(*w, false);
        show(loginMenu, true);
    } else if (shown(multiplayerMenu)) {
        show(multiplayerMenu, false);
        show(findChallengerWindow, false);
        show(challengeDifficultyPanel, false);
        // One step back each time: from the difficulty window, three presses lead to the
        // multiplayer menu, the play window and then the main menu, where the return button is
        // hidden.
        show(playGameWindow, true);
    } else if (shown(difficultyWindow)) {
        show(difficultyWindow, false);
        show(multiplayerMenu, true);
    } else if (shown(playGameWindow)) {
        show(playGameWindow, false);
        show(returnButton, false);
        show(buttons, true);
    } else if (shown(teamInspector) && shown(storeWindow)) {
        // Must come before the plain inspector branch, which would open the team menu over the
        // store, and before the store branch, which would close the store under the inspector.
        show(teamInspector, false);
        resetInspectorList();
    } else if (shown(storeWindow) && shown(storeTeamPanel) && !shown(storeProphetPreview) &&
               !shown(storeRandomPreview)) {
        // The previews are excluded above so that they close first. With the team panel and the
        // prophet preview both shown, this branch is passed over and the preview's own branch
        // further down runs; the next press then closes the store here.
        show(storeWindow, false);
        show(returnButton, false);
        show(buttons, true);
    } else if (shown(teamInspector)) {
        show(teamInspector, false);
        // The inspector was opened from the team menu, which it hid. Repeated presses go from the
        // inspector to the team menu, then to the help window, and from there through the last
        // branch to the main menu.
        show(teamMenu, true);
        resetInspectorList();
    } else if (shown(teamMenu)) {
        show(teamMenu, false);
        show(helpWindow, true);
    } else if (shown(friendsWindow)) {
        show(friendsWindow, false);
        show(multiplayerMenu, true);
    } else if (shown(findFriendsWindow)) {
        show(friendsWindow, true);
        show(findFriendsWindow, false);
        // ActivateFindFriendsWindow switched the button off, so it has to be switched on again
        // here.
        show(returnButton, true);
    } else if (shown(storeProphetPreview)) {
        show(storeProphetPreview, false);
    } else if (shown(storeRandomPreview)) {
        show(storeRandomPreview, false);
    } else if (shown(challengeDifficultyPanel)) {
        // Reached only when neither the friends window nor the multiplayer menu is visible, as the
        // earlier branch takes those cases. The multiplayer menu is opened so that the player is
        // not left with an empty screen.
        show(challengeDifficultyPanel, false);
        show(multiplayerMenu, true);
    } else if (shown(dataPolicyWindow)) {
        show(dataPolicyWindow, false);
        show(helpWindow, true);
        // Puts back the exchange made by ActivateDataPolicy: the privacy button goes and the
        // credits button returns.
        show(dataPrivacyButton, false);
        show(creditsButton, true);
    } else if (shown(contactWindow)) {
        show(contactWindow, false);
        show(helpWindow, true);
    } else if (shown(buttons)) {
        // The main menu is the top: there is nothing to go back to.
    } else {
        // Windows without a branch of their own end here: help, settings, credits, leaderboard,
        // offline highscores and the store's first page. Settings, for example, hid the main
        // buttons when it opened, so the test above fails and this branch closes it. A new window
        // that leads straight back to the main menu needs only to be added to one of these lists.
        show(helpWindow, false);
        show(createAccount, false);
        show(buttons, true);
        for (const Ref<GameObject>* w : {&leaderboardMenu, &settings, &returnButton, &credits})
            show(*w, false);
        show(creditsButton, true);
        show(storeButton, true);
        // The store's first page too: the main menu would show under it.
        for (const Ref<GameObject>* w : {&loginMenu, &multiplayerMenu, &offlineHighscores,
                                         &challengeDifficultyPanel, &storeWindow})
            show(*w, false);
    }
}

}  // namespace kw
