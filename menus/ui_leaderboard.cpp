// The main menu's leaderboard window, the local best waves and the ratings read at login.
#include "menus/answer_text.h"
#include "menus/ui.h"
#include "menus/window_helpers.h"
#include "online/network_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"

namespace kw {

namespace {

// One difficulty's rating board (also the rating upload's event key) and score attribute, in
// the order Normal, Hard, Impossible.
struct Board {
    // The key the board is requested by.
    const char* onlineBoard;
    // The key under which a player's score is found in the answer.
    const char* onlineAttribute;
};
// The index is the difficulty number passed to showLeaderboard. The tab arrays and the ratings
// array below use the same order, so all of them must change together.
constexpr Board kBoards[] = {
    {"HS_MULTI_NORMAL", "MULTI_NORMAL"},
    {"HS_MULTI_HARD", "MULTI_HARD"},
    {"HS_MULTI_IMPOSSIBLE", "MULTI_IMPOSSIBLE"},
};
// Settings keys, in the same order as the three texts that GetOfflineLeaderboard fills.
constexpr const char* kBestKeys[] = {"BestNormal", "BestHard", "BestImpossible"};
// Both the number of entries requested and the limit up to which empty rows get placeholders.
constexpr int kBoardRows = 10;

void setText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.get())
        t->text = std::move(value);
}

// Column 0 is the rank, 1 the name and 2 the score. A missing column gives null and is skipped by
// the callers.
Text* rowText(GameObject& row, int index) {
    return index < row.childCount() ? row.child(index)->getComponent<Text>() : nullptr;
}

}  // namespace

void UI::ActivateLeaderboardWindow() {
    // Done before the connection is looked at, so the way back is there even when only the error
    // message follows.
    show(returnButton, true);
    show(buttons, false);
    BackendClient* b = backend();
    // Offline mode wins even if a back end exists. Online, having a back end is not enough; it
    // must also be logged in.
    if (offline) {
        show(offlineHighscores, true);
        GetOfflineLeaderboard();
    } else if (b && b->authenticated()) {
        network->SaveSingleplayerScore();
        show(leaderboardMenu, true);
        GetNormalLeaderboard();
    } else {
        MessageWindow("No internet connection found");
    }
}

void UI::GetOfflineLeaderboard() {
    SettingsStore& store = engine().settings();
    const Ref<Text>* texts[] = {&offlineBestNormal, &offlineBestHard, &offlineBestImpossible};
    // A difficulty with no saved best leaves its text as it was.
    for (int i = 0; i < 3; ++i)
        if (store.hasKey(kBestKeys[i]))
            setText(*texts[i], fmt::format("{}", store.getInt(kBestKeys[i])));
}

void UI::GetNormalLeaderboard() {
    showLeaderboard(0);
}
void UI::GetHardLeaderboard() {
    showLeaderboard(1);
}
void UI::GetImpossibleLeaderboard() {
    showLeaderboard(2);
}

void UI::MultiplayerLeaderboard() {
    // Must be set before showLeaderboard, which reads it to choose between the two sets of boards.
    multiplayerLeaderboard = true;
    const Ref<Button>* tabs[] = {&normalButton, &hardButton, &impossibleButton};
    // The current difficulty is not stored anywhere else: the tab that cannot be pressed marks it.
    // With no such tab, only the mode changes and nothing is loaded.
    for (int i = 0; i < 3; ++i)
        if (Button* tab = tabs[i]->get(); tab && !tab->interactable) {
            showLeaderboard(i);
            return;
        }
}

void UI::SingleplayerLeaderboard() {
    multiplayerLeaderboard = false;
    const Ref<Button>* tabs[] = {&normalButton, &hardButton, &impossibleButton};
    // The same search as in MultiplayerLeaderboard, so switching modes stays on the difficulty
    // being viewed.
    for (int i = 0; i < 3; ++i)
        if (Button* tab = tabs[i]->get(); tab && !tab->interactable) {
            showLeaderboard(i);
            return;
        }
}

void UI::showLeaderboard(int difficulty) {
    // The tab of the board shown is the one that cannot be pressed again.
    const Ref<Button>* tabs[] = {&normalButton, &hardButton, &impossibleButton};
    // Difficulty 1 disables the Hard tab and enables the other two. The mode switches read this
    // state back, so exactly one of the tabs should be disabled.
    for (int i = 0; i < 3; ++i)
        if (Button* tab = tabs[i]->get())
            tab->interactable = i != difficulty;

    const std::string singleBoard =
        difficulty == 0 ? normalLeaderBoard
                        : (difficulty == 1 ? hardLeaderBoard : impossibleLeaderBoard);
    const bool online = multiplayerLeaderboard;
    const std::string board = online ? kBoards[difficulty].onlineBoard : singleBoard;
    // A single-player board uses one name both as its key and as its score attribute; the online
    // boards have separate ones.
    const std::string attribute = online ? kBoards[difficulty].onlineAttribute : singleBoard;
    BackendClient* b = backend();
    if (!b) {
        MessageWindow("There was a problem retrieving the leaderboard");
        return;
    }
    Ref<UI> self(this);
    // The board, attribute and mode are captured by value, so the answer is handled with the
    // settings it was requested with, even if the player has switched since.
    b->leaderboardData(board, kBoardRows,
                       [self, board, attribute, online](const LeaderboardDataResponse& answer) {
                           UI* ui = self.get();
                           if (!ui)
                               return;
                           if (answer.hasErrors())
                               ui->MessageWindow("There was a problem retrieving the leaderboard");
                           else
                               ui->fillLeaderboardRows(answer, attribute, !online);
                           // The player's own line is a separate request and is made even when the
                           // board itself failed to load.
                           ui->DisplayPlayerScore(board, attribute);
                       });
}

void UI::fillLeaderboardRows(const LeaderboardDataResponse& answer, const std::string& attribute,
                             bool fillEmptyRows) {
    ScrollView* view = leaderboard.get();
    // The rows are existing children of the view's first child. They are filled in place, and none
    // are created or removed.
    GameObject* rows =
        view && view->gameObject().childCount() > 0 ? view->gameObject().child(0) : nullptr;
    if (!rows)
        return;
    const int count = rows->childCount();
    int r = 0;
    for (const LeaderboardEntry& entry : answer.data) {
        // Entries beyond the available rows are dropped.
        if (r >= count)
            break;
        GameObject& row = *rows->child(r++);
        // The attribute may be absent from an entry; the score column is then left blank, as is
        // the rank column for an entry without a rank.
        auto value = entry.values.find(attribute);
        if (Text* t = rowText(row, 0))
            t->text = entry.rank ? fmt::format("{}", *entry.rank) : std::string();
        if (Text* t = rowText(row, 1))
            t->text = entry.userName;
        if (Text* t = rowText(row, 2))
            t->text =
                value != entry.values.end() ? fmt::format("{}", value->second) : std::string();
    }
    if (!fillEmptyRows)
        return;
    // Carries on from the first unused row. With 3 entries and 10 rows, the rows at index 3 to 9
    // show the ranks 4 to 10 with dashes.
    for (; r < count && r < kBoardRows; ++r) {
        GameObject& row = *rows->child(r);
        if (Text* t = rowText(row, 0))
            t->text = fmt::format("{}", r + 1);
        if (Text* t = rowText(row, 1))
            t->text = "-";
        if (Text* t = rowText(row, 2))
            t->text = "-";
    }
}

void UI::DisplayPlayerScore(std::string eventKey, std::string eventAttribute) {
    BackendClient* b = backend();
    if (!b)
        return;
    Ref<UI> self(this);
    b->leaderboardEntries({eventKey}, [self, eventAttribute](const BackendResponse& answer) {
        UI* ui = self.get();
        if (!ui)
            return;
        if (answer.hasErrors()) {
            log::warning("problem uploading highscore");
            return;
        }
        const answers::PlayerLine line = answers::readPlayerLine(answer.jsonText, eventAttribute);
        setText(ui->myName, ui->network ? ui->network->playerName : std::string());
        // A score that is empty or still contains a closing brace is not taken as a value and
        // shows as "N/A".
        setText(ui->myScore, line.score.empty() || line.score.find('}') != std::string::npos
                                 ? std::string("N/A")
                                 : line.score);
        setText(ui->myRank, line.rank.empty() ? std::string("N/A") : line.rank);
    });
}

void UI::UpdateMyLeaderboardRatings() {
    BackendClient* b = backend();
    if (!b)
        return;
    Ref<UI> self(this);
    // One request covers all three boards, and the single answer is then searched once for each
    // attribute.
    b->leaderboardEntries(
        {kBoards[0].onlineBoard, kBoards[1].onlineBoard, kBoards[2].onlineBoard},
        [self](const BackendResponse& answer) {
            UI* ui = self.get();
            NetworkScript* script = ui ? ui->network.get() : nullptr;
            if (!script)
                return;
            // Leaving here keeps the present ratings and also skips the SaveMultiplayerScore call
            // at the end.
            if (answer.hasErrors()) {
                log::warning("problem uploading highscore");
                return;
            }
            // Pointers in the order of kBoards let one loop fill all three fields. A rating that
            // cannot be read leaves its field unchanged.
            int* ratings[] = {&script->myNormalRating, &script->myHardRating,
                              &script->myImpossibleRating};
            for (int i = 0; i < 3; ++i)
                if (auto rating = answers::readRating(answer.jsonText, kBoards[i].onlineAttribute))
                    *ratings[i] = static_cast<int>(*rating);

            // A match that began and never reported its end (the game was closed during it)
            // counts as lost, on the board of the difficulty it was played at; the upload
            // itself sends nothing for a match already recorded, and marks this one recorded.
            script->SaveMultiplayerScore(false);
        });
}

}  // namespace kw
