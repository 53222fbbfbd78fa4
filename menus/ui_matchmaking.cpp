// The main menu's search for an online opponent: one search per difficulty, and its cancel.
#include "menus/ui.h"
#include "menus/window_helpers.h"
#include "online/network_script.h"
#include "platform/core/log.h"

namespace kw {

namespace {

void logErrors(const BackendResponse& answer) {
    if (answer.hasErrors())
        log::warning("matchmaking: {}", answer.errorsText);
}

}  // namespace

void UI::findMatch(const char* search, float difficulty, const char* shortCode, int64_t skill) {
    show(difficultyWindow, false);
    show(returnButton, false);
    show(creditsButton, false);
    show(cancelSearchButton, true);
    show(findingMatchWindow, true);
    currentSearch = search;
    if (network)
        network->Difficulty(difficulty);
    // The answer only confirms the request; the search ends with a match-found or
    // match-not-found message.
    if (BackendClient* b = backend())
        b->matchmaking(MatchmakingRequest{shortCode, skill, "", false}, logErrors);
}

void UI::FindNormalMatch() {
    findMatch("normal", 1.0f, "normalmatch", 1);
}

void UI::FindHardMatch() {
    findMatch("hard", 1.2f, "hardmatch", 2);
}

void UI::FindImpossibleMatch() {
    findMatch("impossible", 1.4f, "impossiblematch", 3);
}

void UI::CancelSearch() {
    show(cancelSearchButton, false);
    show(findingMatchWindow, false);
    show(returnButton, true);
    show(multiplayerMenu, true);
    show(creditsButton, true);
    const char* shortCode = currentSearch == "hard"     ? "hardmatch"
                            : currentSearch == "normal" ? "normalmatch"
                                                        : "impossiblematch";
    if (BackendClient* b = backend())
        b->matchmaking(MatchmakingRequest{shortCode, 0, "", true}, logErrors);
    currentSearch.clear();
    // A match already found whose session is not yet ready is given up with the search: its
    // object would ignore every later match found.
    if (network && network->sessionStarted && !network->multiplayer)
        renewNetworkManager();
}

}  // namespace kw
