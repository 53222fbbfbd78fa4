// The main menu's friends list, friend requests, removing a friend, and challenges sent and
// answered.
#include <algorithm>
#include <cctype>
#include <utility>

#include "menus/answer_text.h"
#include "menus/ui.h"
#include "menus/window_helpers.h"
#include "online/network_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget_rect.h"

namespace kw {

using menu::findBelow;

namespace {

// Folds one byte at a time, so two names match when they differ only in letter case. The lambda
// takes unsigned char because std::tolower is undefined for negative values other than EOF, which
// a plain char can hold.
std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Null when the row has too few children and also when that child carries no Text, so callers need
// one test for both. In a friend row, child 0 is the name and child 1 the online status.
Text* childText(GameObject& row, int index) {
    return index < row.childCount() ? row.child(index)->getComponent<Text>() : nullptr;
}

// The text typed into the field of that name anywhere below `root`.
std::string fieldText(const GameObject* root, std::string_view name) {
    GameObject* field = root ? findBelow(*root, name) : nullptr;
    if (!field)
        return {};
    // An input field wins over a plain Text on the same object. A missing root, object or
    // component gives the same empty string as an empty field, so callers cannot tell them apart.
    if (auto* input = field->getComponent<TextField>())
        return input->text;
    if (auto* text = field->getComponent<Text>())
        return text->text;
    return {};
}

// The list has no layout of its own: row k sits its own height (and a gap) below row k - 1,
// and the list grows to hold them all so that it scrolls.
void stackRow(GameObject& row, int k) {
    constexpr float kGap = 10.0f;
    auto* rect = row.getComponent<WidgetRect>();
    if (!rect)
        return;
    // With a template row from -60 to 0 the step is 70, so row 2 moves down 140 and spans -200 to
    // -140. The shift is relative to the row's present offsets, so it must be applied once to a
    // fresh copy of the template.
    const float step = rect->offsetMax.y - rect->offsetMin.y + kGap;
    rect->offsetMin.y -= step * static_cast<float>(k);
    rect->offsetMax.y -= step * static_cast<float>(k);
}

// The face of the row selected for a challenge or removal; the others keep the template's.
constexpr glm::vec4 kSelectedRowColor{0.3f, 0.42f, 0.72f, 1.0f};

// The exact comparisons hold because the menu passes these same float literals around. A value
// reached by arithmetic could miss them and would be formatted by the last line instead.
std::string difficultyText(float difficulty) {
    if (difficulty == 1.0f)
        return "1";
    if (difficulty == 1.2f)
        return "1.2";
    if (difficulty == 1.4f)
        return "1.4";
    return fmt::format("{}", difficulty);
}

}  // namespace

void UI::GetFriendslist() {
    BackendClient* b = backend();
    if (!b) {
        MessageWindow("No internet connection found");
        return;
    }
    // The answer can arrive after the menu is gone, so the callback holds a Ref and looks the menu
    // up again instead of capturing `this`. The other requests here that touch the menu follow the
    // same pattern.
    Ref<UI> self(this);
    b->logEvent("getPlayerFriends", {{"group", std::string("all")}},
                [self](const BackendResponse& answer) {
                    UI* ui = self.get();
                    if (!ui)
                        return;
                    // Returning here leaves the rows already listed untouched, since only
                    // MakeFriendsList clears them.
                    if (answer.hasErrors()) {
                        ui->MessageWindow("Problem retrieving friends list");
                        log::warning("friends list: {}", answer.errorsText);
                        return;
                    }
                    std::vector<std::string> names;
                    std::vector<std::string> ids;
                    answers::readFriends(answer.scriptDataText, names, ids);
                    ui->MakeFriendsList(names, ids);
                });
}

void UI::MakeFriendsList(const std::vector<std::string>& friends,
                         const std::vector<std::string>& friendIds) {
    GameObject* content = friendsListContent.get();
    if (!content || !friendHolder)
        return;
    Engine& e = engine();
    // Taken out of the list before they go at the frame's end, so that the list holds only the
    // new rows from now on.
    while (content->childCount() > 0) {
        // Detaching is also what ends this loop: destroy alone would leave the child count
        // unchanged until the frame's end. Taking the last child each time means no index shifts.
        GameObject& old = *content->child(content->childCount() - 1);
        old.transform().setParent(nullptr, false);
        e.destroy(old);
    }

    // Entry k must be the id of the list's child k, which markSelectedFriend relies on. The ids
    // are therefore cleared together with the rows, and one is pushed for each new row.
    listedFriendIds_.clear();
    BackendClient* b = backend();
    for (size_t k = 0; k < friends.size(); ++k) {
        GameObject& row = e.instantiate(*friendHolder, gameObject().transform().position(),
                                        gameObject().transform().rotation(), content);
        row.setName(friendHolder->name());
        row.transform().setLocalScale(glm::vec3(1.0f));
        stackRow(row, static_cast<int>(k));
        if (Text* name = childText(row, 0))
            name->text = friends[k];
        // A friend without a matching id still takes a slot, as an empty string, so the later
        // indexes stay aligned. Picking such a row leaves targetID empty, which ChallengeFriend
        // and RemoveFriend treat as nothing selected.
        const std::string id = k < friendIds.size() ? friendIds[k] : std::string();
        listedFriendIds_.push_back(id);
        Ref<UI> self(this);
        if (auto* button = row.getComponent<Button>()) {
            // The name and id are captured by value because the vectors passed in may be gone long
            // before the click.
            button->onClick.addListener([self, name = friends[k], id] {
                if (UI* ui = self.get()) {
                    // The selection is stored first, because the repaint after it compares the
                    // rows with targetID.
                    ui->SelectName(name, id);
                    ui->markSelectedFriend();
                }
            });
        }
        if (id.empty() || !b)
            continue;
        // Each request keeps a reference to its own row, so answers may come back in any order. If
        // the list was rebuilt in the meantime, the old row is gone and its answer is dropped.
        Ref<GameObject> rowRef(&row);
        b->logEvent("onlineStatus", {{"friend", id}}, [rowRef](const BackendResponse& answer) {
            GameObject* r = rowRef.get();
            Text* status = r ? childText(*r, 1) : nullptr;
            if (!status)
                return;
            // An error shows a grey "Unknown". Otherwise the word "true" anywhere in the raw JSON
            // means online, and an answer without it means offline.
            if (answer.hasErrors()) {
                status->text = "Unknown";
                status->color = {0.5f, 0.5f, 0.5f, 1.0f};
            } else if (answer.jsonText.find("true") != std::string::npos) {
                status->text = "Online";
                status->color = {0.0f, 1.0f, 0.0f, 1.0f};
            } else {
                status->text = "Offline";
                status->color = {1.0f, 0.0f, 0.0f, 1.0f};
            }
        });
    }
    // The list grows to hold every row, so that it scrolls; it never shrinks below its layout.
    if (auto* rect = content->getComponent<WidgetRect>(); rect && content->childCount() > 0) {
        const auto* last = content->child(content->childCount() - 1)->getComponent<WidgetRect>();
        // Compares the last row's bottom edge with the list's height, both negative. For a list
        // from -300 to 0 and six rows of height 60 with the gap of 10, the last bottom is -410, so
        // the lower offset becomes -410.
        if (last && last->offsetMin.y < rect->offsetMin.y - rect->offsetMax.y)
            rect->offsetMin.y = rect->offsetMax.y + last->offsetMin.y;
    }
    if (friendsList)
        friendsList->setVerticalNormalizedPosition(1.0f);
    // An empty list says how to fill it rather than showing a blank panel.
    if (GameObject* hint = friendsWindow ? findBelow(*friendsWindow, "NoFriendsText") : nullptr)
        hint->setActive(friends.empty());
    // The selection outlives a refresh, but the new rows start with the template's colour, so the
    // highlight has to be put back.
    markSelectedFriend();
}

void UI::markSelectedFriend() {
    GameObject* content = friendsListContent.get();
    const Image* face = friendHolder ? friendHolder->getComponent<Image>() : nullptr;
    if (!content || !face)
        return;
    // The plain colour comes from the template, since a row may still be wearing the selection
    // colour.
    const glm::vec4 plain = face->color;
    for (int k = 0; k < content->childCount(); ++k) {
        // Without the first test, rows with an empty id would all light up when nothing is
        // selected. The size test covers children that have no recorded id.
        const bool selected = !targetID.empty() &&
                              static_cast<size_t>(k) < listedFriendIds_.size() &&
                              listedFriendIds_[k] == targetID;
        if (auto* rowFace = content->child(k)->getComponent<Image>())
            rowFace->color = selected ? kSelectedRowColor : plain;
    }
}

void UI::RemoveFriend() {
    // Only a friend picked in the list: the selection may also hold a player found by name for
    // a challenge, who is no friend at all.
    const bool listed = !targetID.empty() &&
                        std::find(listedFriendIds_.begin(), listedFriendIds_.end(), targetID) !=
                            listedFriendIds_.end();
    if (!listed) {
        MessageWindow("Select a friend to remove");
        return;
    }
    if (!backend()) {
        MessageWindow("No internet connection found");
        return;
    }
    // The question works on its own copy, so picking another row while it is open does not change
    // who is removed. It must be filled before ConfirmRemoveFriend runs, which may happen directly
    // below.
    removalId_ = targetID;
    removalName_ = targetName;
    GameObject* question =
        friendsWindow ? findBelow(*friendsWindow, "RemoveFriendConfirm") : nullptr;
    GameObject* text = question ? findBelow(*question, "RemoveFriendText") : nullptr;
    if (!question) {
        // A friends window without the question removes at once.
        ConfirmRemoveFriend();
        return;
    }
    if (Text* t = text ? text->getComponent<Text>() : nullptr)
        t->text = "Remove " + removalName_ + " from your friends?";
    question->setActive(true);
}

void UI::ConfirmRemoveFriend() {
    if (GameObject* question =
            friendsWindow ? findBelow(*friendsWindow, "RemoveFriendConfirm") : nullptr)
        question->setActive(false);
    BackendClient* b = backend();
    // An empty id means that no removal is pending.
    if (removalId_.empty() || !b)
        return;
    // Taking the values out ends the pending removal, so a second press on confirm finds an empty
    // id and sends nothing.
    const std::string id = std::exchange(removalId_, std::string());
    const std::string name = std::exchange(removalName_, std::string());
    Ref<UI> menuRef(this);
    b->removeFriend(id, [menuRef, id, name](const BackendResponse& answer) {
        UI* ui = menuRef.get();
        if (!ui)
            return;
        // Already no friend (the other side ended it first) is as good as removed.
        const auto reason = answer.errors.find("player_id");
        const bool alreadyGone = reason != answer.errors.end() && reason->second == "NOT_FRIEND";
        if (answer.hasErrors() && !alreadyGone) {
            log::warning("remove friend: {}", answer.errorsText);
            ui->MessageWindow("Problem removing " + name + " from your friends");
            return;
        }
        // A removed friend can no longer be challenged from the list.
        if (ui->targetID == id) {
            ui->targetName.clear();
            ui->targetID.clear();
        }
        // Rebuilding from the server's list keeps the rows, their positions and listedFriendIds_
        // in step.
        ui->GetFriendslist();
    });
}

void UI::SelectName(std::string newName, std::string newID) {
    targetName = std::move(newName);
    targetID = std::move(newID);
}

void UI::AddFriend() {
    const std::string name = fieldText(&gameObject(), "InputFriendNameField");
    const std::string self = network ? network->playerName : std::string();
    log::info("{} {}", name, self);
    // Case is ignored, so "BOB" is refused for a player called "Bob". Without a network object the
    // own name is empty, and an empty field is then refused here too.
    if (lowerCase(name) == lowerCase(self)) {
        MessageWindow("You cannot add yourself");
        return;
    }
    BackendClient* b = backend();
    if (!b) {
        MessageWindow("No internet connection found");
        return;
    }
    Ref<UI> menuRef(this);
    // A request needs the player's id, not the name, so this takes two steps: look the name up,
    // then send the request from within the first answer.
    b->logEvent("findPlayers", {{"userName", name}}, [menuRef, name](const BackendResponse& found) {
        UI* ui = menuRef.get();
        if (!ui)
            return;
        // A failed search and a search without a match both end as an empty id and share one
        // message.
        const std::string id =
            found.hasErrors() ? std::string() : answers::foundPlayerId(found.jsonText);
        // Fetched again rather than captured, because the connection may have changed by the time
        // the answer arrives.
        BackendClient* client = ui->backend();
        if (id.empty() || !client) {
            ui->MessageWindow("No player by that name");
            return;
        }
        client->logEvent("friendRequest", {{"player_id", id}},
                         [menuRef, name](const BackendResponse& answer) {
                             UI* menu = menuRef.get();
                             if (!menu)
                                 return;
                             if (answer.hasErrors()) {
                                 if (answer.errorsText.find("already made") != std::string::npos)
                                     menu->MessageWindow("Friend request alredy pending");
                                 else
                                     menu->MessageWindow("No player by that name");
                             } else {
                                 menu->MessageWindow("Friend request sent to " + name);
                             }
                             log::info("{}", answer.jsonText);
                         });
    });
}

void UI::ChallengeByName() {
    // The typed spelling is kept for the messages of ChallengeFriend, while the lower-case copy is
    // used for the comparison and the search.
    targetName = fieldText(&gameObject(), "InputChallengerNameField");
    const std::string search = lowerCase(targetName);
    const std::string self = network ? lowerCase(network->playerName) : std::string();
    if (search == self) {
        MessageWindow("You can't challenge yourself");
        return;
    }
    BackendClient* b = backend();
    if (!b) {
        MessageWindow("No internet connection found");
        return;
    }
    Ref<UI> menuRef(this);
    b->logEvent("findPlayers", {{"userName", search}}, [menuRef](const BackendResponse& answer) {
        UI* ui = menuRef.get();
        if (!ui)
            return;
        if (answer.hasErrors()) {
            ui->MessageWindow("There is no player by that name");
            log::warning("find player: {}", answer.errorsText);
            return;
        }
        // An answer below the minimum length is not parsed at all and counts as no player found.
        const std::string id = answer.jsonText.size() < answers::kShortestFoundPlayer
                                   ? std::string()
                                   : answers::foundPlayerId(answer.jsonText);
        if (id.empty()) {
            ui->MessageWindow("There is no player by that name");
            return;
        }
        // Nothing is sent yet: this only sets the target and moves on to the difficulty panel.
        // ChallengeFriend sends the challenge to whatever targetID holds.
        ui->targetID = id;
        show(ui->findChallengerWindow, false);
        show(ui->challengeDifficultyPanel, true);
    });
}

// Keeps the choice in two forms, the number on the network object and a word in currentSearch. Any
// value other than exactly 1.0 or 1.2 becomes "impossible".
void UI::ChallengeDifficulty(float difficulty) {
    if (network)
        network->Difficulty(difficulty);
    if (difficulty == 1.0f)
        currentSearch = "normal";
    else if (difficulty == 1.2f)
        currentSearch = "hard";
    else
        currentSearch = "impossible";
}

void UI::ChallengeFriend() {
    if (targetID.empty()) {
        MessageWindow("You need to select a friend to challenge");
        return;
    }
    BackendClient* b = backend();
    if (!b) {
        MessageWindow("No internet connection found");
        return;
    }
    log::info("Challenge sent");
    ChallengeRequest request;
    request.usersToChallenge = {targetID};
    // The difficulty travels as the challenge's message text, for example "1.2". Without a network
    // object it falls back to "1".
    request.message = difficultyText(network ? network->Difficulty() : 1.0f);
    Ref<UI> menuRef(this);
    b->createChallenge(request, [menuRef](const ChallengeResponse& answer) {
        UI* ui = menuRef.get();
        if (!ui)
            return;
        if (answer.hasErrors()) {
            log::warning("challenge: {}", answer.errorsText);
            ui->MessageWindow("Unable to send " + ui->targetName + " a challenge invite");
            return;
        }
        ui->MessageWindow("Challenge invite sent to " + ui->targetName);
        // The id is stored twice; AcceptChallenge and DeclineChallenge read the copy on the
        // network object.
        ui->challengeID = answer.challengeInstanceId;
        if (ui->network)
            ui->network->ChallengeID(answer.challengeInstanceId);
    });
}

void UI::AcceptChallenge() {
    BackendClient* b = backend();
    if (!b || !network) {
        MessageWindow("Problem accepting challenge");
        return;
    }
    Ref<UI> menuRef(this);
    b->acceptChallenge(network->ChallengeID(), [menuRef](const BackendResponse& answer) {
        UI* ui = menuRef.get();
        // Success needs no action here; only a failure is reported.
        if (!ui || !answer.hasErrors())
            return;
        log::warning("{}", answer.jsonText);
        ui->MessageWindow("Problem accepting challenge");
    });
}

void UI::DeclineChallenge() {
    BackendClient* b = backend();
    if (!b || !network)
        return;
    // The callback only logs, so it captures nothing and does not depend on the menu still
    // existing.
    b->declineChallenge(network->ChallengeID(), [](const BackendResponse& answer) {
        if (!answer.hasErrors())
            log::info("Denied!");
        else
            log::warning("decline challenge: {}", answer.errorsText);
    });
}

}  // namespace kw
