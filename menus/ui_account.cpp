// The main menu's account operations: login with the version check, registration, the
// remembered user name, offline mode, log-out, and the back-end answers the menu shows.
#include <fmt/format.h>

#include "menus/store_teams.h"
#include "menus/ui.h"
#include "menus/window_helpers.h"
#include "online/account_details.h"
#include "online/network_script.h"
#include "online/version_check.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/version.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"

namespace kw {

using menu::findBelow;
using menu::shown;

namespace {

// Signs the player in or lets them play offline, and keeps the menu's windows, labels and stored
// keys in step with the back-end's answers. A login passes through two answers in turn,
// authentication and then the version check, before acceptLogin opens the main buttons and starts
// the follow-up requests. Answers arrive later through callbacks, so these hold a Ref to the menu
// and give up if it has gone. The settings store links the steps: team ownership is written there
// from the account and read back when the store panel is drawn. The offline flag decides which
// half of LogOut runs and whether an invitation is accepted.
std::string errorDetail(const BackendResponse& r, const std::string& field) {
    auto it = r.errors.find(field);
    return it == r.errors.end() ? std::string() : it->second;
}

}  // namespace

// Falls back to the login window whenever the registration window is hidden, so a caller must read
// the fields before it switches windows.
GameObject* UI::accountFieldsWindow() const {
    return shown(createAccount) ? createAccount.get() : loginMenu.get();
}

// Both values are cleared first, so a missing window or field yields empty strings and not what an
// earlier attempt left behind. The name comes from a Text component, the password from the
// TextField itself.
void UI::readAccountFields() {
    userName.clear();
    password.clear();
    GameObject* fields = accountFieldsWindow();
    if (!fields)
        return;
    if (GameObject* shownName = findBelow(*fields, "UsernameInputText"))
        if (Text* t = shownName->getComponent<Text>())
            userName = t->text;
    if (GameObject* secret = findBelow(*fields, "PasswordInput"))
        if (TextField* f = secret->getComponent<TextField>())
            password = f->text;
}

void UI::TryToLogin() {
    readAccountFields();
    SettingsStore& store = engine().settings();
    // Stored before the answer, so a failed attempt still remembers (or forgets) the name.
    store.setString("AccountName", rememberAccountName ? userName : std::string());
    if (!backendAvailable()) {
        MessageWindow("No internet connection found");
        return;
    }
    // The answer may come after the menu has been destroyed, so the callback captures this handle
    // and tests it instead of using a bare pointer.
    Ref<UI> self(this);
    backend()->authenticate(userName, password, [self](const AuthenticationResponse& answer) {
        UI* ui = self.get();
        if (!ui)
            return;
        // Copied out of the answer because the version check's callback needs them later, when
        // this reference may no longer be valid.
        std::string shownName = answer.displayName;
        std::string userId = answer.userId;
        if (ui->network)
            ui->network->playerID = userId;
        if (answer.hasErrors()) {
            const std::string details = errorDetail(answer, "DETAILS");
            if (details == "LOCKED") {
                ui->MessageWindow("Too many login attempts, try again in a few moments");
                return;
            }
            if (details == "UNRECOGNISED") {
                ui->MessageWindow("Incorrect password or username");
                return;
            }
            // Any other error still goes on to the version check, whose answer decides.
        }
        // Asked for again because the client could have gone between the request and its answer.
        BackendClient* b = ui->backend();
        if (!b)
            return;
        // Second stage of the login: the app's version id goes to the back-end, and the menu stays
        // on the login window until the reply arrives.
        b->logEvent("checkVersion", {{"versionId", versionId(appVersion())}},
                    [self, shownName, userId](const BackendResponse& check) {
                        UI* menu = self.get();
                        if (!menu)
                            return;
                        if (check.hasErrors()) {
                            log::warning("version check failed: {}", check.errorsText);
                            menu->MessageWindow("Problem verifying game version");
                            return;
                        }
                        // The reply is judged by its raw JSON text: without the word true in it
                        // the login stops here and the player is asked to update.
                        if (check.jsonText.find("true") == std::string::npos) {
                            menu->MessageWindow(
                                "There is a newer version, please update your game in order to "
                                "login");
                            return;
                        }
                        menu->acceptLogin(shownName, userId);
                    });
    });
}

// Last step of a login, reached only from the version check. It opens the main buttons first, then
// passes the name and id on, and finally starts the requests that depend on being logged in.
void UI::acceptLogin(const std::string& shownName, const std::string& userId) {
    // Cleared first because PlayerChallenged drops invitations while this is set, and LogOut uses
    // it to choose between leaving offline mode and ending a session.
    offline = false;
    show(createAccount, false);
    show(buttons, true);
    for (const Ref<GameObject>* w :
         {&leaderboardMenu, &settings, &credits, &loginMenu, &returnButton})
        show(*w, false);
    show(creditsButton, true);
    // The lookup has to come before the name is stored, since both the label below and OnlineOrNot
    // read the name back from network.
    if (!network)
        lookUpNetwork();
    if (network)
        network->playerName = shownName;
    if (accountDetails) {
        accountDetails->PlayerName(shownName);
        accountDetails->PlayerId(userId);
    }
    if (accountName)
        accountName->text = "Logged in as " + (network ? network->playerName : shownName);
    GivePlayerBufferedDiamonds();
    if (network)
        network->SaveSingleplayerScore();
    // Keeps the account label up to date until LogOut stops the menu's routines.
    startRoutine("OnlineOrNot");
    UpdateOwnedTeamsFromAccount();
    UpdateMyLeaderboardRatings();
}

void UI::SetCreateAccountActive() {
    if (!backendAvailable()) {
        MessageWindow("No internet connection found");
        return;
    }
    // Showing this window also redirects accountFieldsWindow, so RegisterAccount reads its fields
    // from here and not from the login window.
    show(createAccount, true);
    for (const Ref<GameObject>* w : {&buttons, &leaderboardMenu, &settings, &credits, &loginMenu})
        show(*w, false);
    show(returnButton, true);
}

// Registers with the typed name as both display name and user name. The connection is checked
// before the fields, so an offline player sees the connection message even when both are empty.
void UI::RegisterAccount() {
    readAccountFields();
    displayName = userName;
    if (!backendAvailable()) {
        MessageWindow("No internet connection found");
        return;
    }
    if (userName.empty()) {
        MessageWindow("Input username");
        return;
    }
    if (password.empty()) {
        MessageWindow("Input password");
        return;
    }
    Ref<UI> self(this);
    backend()->registerAccount(
        displayName, password, userName, [self](const RegistrationResponse& answer) {
            UI* ui = self.get();
            if (!ui)
                return;
            if (answer.hasErrors()) {
                ui->MessageWindow("Username is alredy in use");
                return;
            }
            // Success does not log the player in: it leads back to the login window, where the new
            // account still has to go through TryToLogin.
            for (const Ref<GameObject>* w : {&ui->createAccount, &ui->buttons, &ui->leaderboardMenu,
                                             &ui->settings, &ui->credits})
                show(*w, false);
            show(ui->loginMenu, true);
            show(ui->returnButton, false);
        });
}

// Restores the login window from the stored choice. With RememberAccount at 1 the tick is shown
// and the name saved by TryToLogin is put back into the input.
void UI::RememberAccount() {
    SettingsStore& store = engine().settings();
    if (store.getInt("RememberAccount") == 1) {
        show(loginMenu, true);
        show(checkMark, true);
        rememberAccountName = true;
        GameObject* input = loginMenu ? findBelow(*loginMenu, "UsernameInput") : nullptr;
        if (TextField* field = input ? input->getComponent<TextField>() : nullptr)
            field->setText(store.getString("AccountName"));
    } else {
        show(checkMark, false);
    }
}

// Stores only the choice, as 1 or 0. The name itself is written or blanked by the next TryToLogin.
void UI::ToggleRememberUsername() {
    rememberAccountName = !rememberAccountName;
    engine().settings().setInt("RememberAccount", rememberAccountName ? 1 : 0);
    show(checkMark, rememberAccountName);
}

// Locks or unlocks the online button, working both ways so that LogOut can undo what StartOffline
// did. The disclaimer's text is set only when locking, as it is hidden otherwise.
void UI::setMultiplayerButtonOffline(bool offlineNow) {
    GameObject* menu = playGameWindow.get();
    GameObject* online = menu ? menu->findChild("MultiplayerButton") : nullptr;
    if (!online)
        return;
    if (Button* b = online->getComponent<Button>())
        b->interactable = !offlineNow;
    // A button that cannot be pressed should look it.
    if (Image* face = online->getComponent<Image>())
        face->color.a = offlineNow ? 0.45f : 1.0f;
    if (GameObject* disclaimer = online->findChild("Disclaimer")) {
        disclaimer->setActive(offlineNow);
        if (offlineNow)
            if (Text* t = disclaimer->getComponent<Text>())
                t->text = "Not available offline";
    }
}

void UI::StartOffline() {
    offline = true;
    show(createAccount, false);
    show(buttons, true);
    for (const Ref<GameObject>* w :
         {&leaderboardMenu, &settings, &credits, &loginMenu, &returnButton})
        show(*w, false);
    show(creditsButton, true);
    if (accountName)
        accountName->text = "Offline Mode";
    setMultiplayerButtonOffline(true);
}

// Returns to the login window from either mode. Leaving offline mode only has to unlock the online
// button; leaving a session logs out at the back-end and refills the remembered name.
void UI::LogOut() {
    if (offline) {
        setMultiplayerButtonOffline(false);
    } else {
        if (BackendClient* b = backend())
            b->logOut();
        RememberAccount();
        // Set only after the branch above has been chosen by its old value.
        offline = true;
    }
    show(buttons, false);
    show(creditsButton, false);
    if (network)
        network->multiplayer = false;
    show(loginMenu, true);
    // Ends the OnlineOrNot loop, which would otherwise go on rewriting the account label every two
    // seconds.
    stopAllRoutines();
}

// Polls and never finishes by itself, so a lost connection shows within about two seconds and the
// name returns once the back-end is available again.
Routine UI::OnlineOrNot() {
    for (;;) {
        if (accountName) {
            if (backendAvailable())
                accountName->text = "Logged in as " + (network ? network->playerName : "");
            else
                accountName->text = "Lost connection";
        }
        co_await waitRealSeconds(2);
    }
}

// An answer with errors leaves the shown balance and the store buttons as they were, while an
// account without a diamonds entry counts as 0.
void UI::UpdateCurrency() {
    BackendClient* b = backend();
    if (!b)
        return;
    Ref<UI> self(this);
    b->accountDetails([self](const AccountDetailsResponse& answer) {
        UI* ui = self.get();
        if (!ui || answer.hasErrors())
            return;
        auto it = answer.currencies.find("diamonds");
        int64_t diamonds = it == answer.currencies.end() ? 0 : it->second;
        if (ui->currenyText)
            ui->currenyText->text = fmt::format("{}", diamonds);
        ui->UpdateOwnedTeamsStore(diamonds);
    });
}

// Redraws each team's entry from the stored ownership keys and the given balance. Entries or parts
// missing from the panel are skipped.
void UI::UpdateOwnedTeamsStore(int64_t diamonds) {
    GameObject* panel = storeTeamPanel.get();
    if (!panel)
        return;
    SettingsStore& keys = engine().settings();
    for (const store::Team& team : store::kTeams) {
        GameObject* entry = panel->findChild(team.entry);
        if (!entry)
            continue;
        GameObject* buy = entry->findChild("BuyBtn");
        auto* button = buy ? buy->getComponent<Button>() : nullptr;
        Text* label = buy && buy->childCount() > 0 ? buy->child(0)->getComponent<Text>() : nullptr;
        const bool owned = keys.getInt(team.key) == 1;
        // The exact price is enough: at a price of 100, a balance of 100 enables the button and 99
        // does not. An owned team cannot be bought again whatever the balance.
        if (button)
            button->interactable = !owned && diamonds >= team.price;
        if (label)
            label->text = owned ? "Owned" : "BUY";
        if (GameObject* lock = entry->findChild("Lock"))
            lock->setActive(!owned);
        if (GameObject* unlocked = entry->findChild("Unlocked"))
            unlocked->setActive(owned);
    }
}

// Hands the diamonds saved on this device to the account. The buffer is emptied only after an
// answer without errors, so a failed request keeps the amount for a later login.
void UI::GivePlayerBufferedDiamonds() {
    BackendClient* b = backend();
    if (!b)
        return;
    const int64_t amount = engine().settings().getInt("diamondsBuffer");
    Ref<UI> self(this);
    b->logEvent("diamondHandler", {{"amount", amount}}, [self](const BackendResponse& answer) {
        UI* ui = self.get();
        if (!ui)
            return;
        if (answer.hasErrors()) {
            log::warning("Could not give Buffered diamonds");
            return;
        }
        ui->engine().settings().setInt("diamondsBuffer", 0);
    });
}

// Writes only the settings keys; the store panel shows the result when UpdateOwnedTeamsStore next
// runs. On an error the keys keep their old values.
void UI::UpdateOwnedTeamsFromAccount() {
    BackendClient* b = backend();
    if (!b)
        return;
    Ref<UI> self(this);
    b->accountDetails([self](const AccountDetailsResponse& answer) {
        UI* ui = self.get();
        if (!ui)
            return;
        if (answer.hasErrors()) {
            log::warning("error");
            return;
        }
        // The account is the authority: every login overwrites what this device believed.
        for (const store::Team& team : store::kTeams) {
            auto it = answer.virtualGoods.find(team.good);
            // A good the account does not list is written as 0, so a team stored as owned by an
            // earlier login on this device does not carry over.
            const bool owned = it != answer.virtualGoods.end() && it->second == 1;
            ui->engine().settings().setInt(team.key, owned ? 1 : 0);
        }
    });
}

void UI::NoMatchFound(const MatchNotFoundMessage& /*message*/) {
    show(cancelSearchButton, false);
    show(findingMatchWindow, false);
    show(multiplayerMenu, true);
    show(returnButton, true);
    show(creditsButton, true);
    MessageWindow("No opponent found for this difficulty");
}

// Ignored while offline, and also for one second after an accepted invitation, so a second one
// arriving in that time cannot replace the challenge id and difficulty of the first.
void UI::PlayerChallenged(const ChallengeIssuedMessage& message) {
    if (offline || challengeInitiated)
        return;
    challengeInitiated = true;
    startRoutine("challengeLockTimer");
    show(challengedWindow, true);
    // Impossible is the default, and the text is compared exactly: "1" gives 1.0 and Normal, "1.2"
    // gives 1.2 and Hard, and any other text keeps 1.4.
    float difficulty = 1.4f;
    const char* sentence = " has challenged you to an Impossible match!";
    if (message.message == "1") {
        difficulty = 1.0f;
        sentence = " has challenged you to a Normal match!";
    } else if (message.message == "1.2") {
        difficulty = 1.2f;
        sentence = " has challenged you to a Hard match!";
    }
    // Id and difficulty are stored on network now, before the player has answered the invitation.
    if (network) {
        network->ChallengeID(message.challengeId);
        network->Difficulty(difficulty);
    }
    GameObject* invitation = challengedWindow.get();
    GameObject* text = invitation ? findBelow(*invitation, "ChallengedText") : nullptr;
    if (Text* t = text ? text->getComponent<Text>() : nullptr)
        t->text = message.challengerName + sentence;
}

Routine UI::challengeLockTimer() {
    co_await waitSeconds(1);
    challengeInitiated = false;
}

}  // namespace kw
