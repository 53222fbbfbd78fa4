// A computer player for single-player matches in the headless game: tests and balance runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/runtime/game_runtime.h"
#include "platform/core/object.h"

namespace kw {

class BaseBehaviour;
class DragHandler;
class GameFlowScript;
class KingUpgrades;
class LegionnaireList;
class ResourceHandler;
class SendList;
class Slot;

struct BotOptions {
    std::string difficulty = "Normal";  // Normal, Hard or Impossible
    std::string team = "Humans";        // a name of the team chooser: Humans ... Random
    // "sensible": the best unit and upgrade the gold pays for, selling weak units once the
    // grid is full; "cheapest": only ever the cheapest card.
    std::string strategy = "sensible";
    int waveCap = 0;  // stop once this wave is cleared; 0 plays until the King falls
    uint64_t seed = 1;
    // The match ends here whatever happens, so that a lane that never empties cannot hang a
    // balance run: one and a half hours of game time.
    int frameLimit = 60 * 60 * 90;
};

// Reads "key=value" words (difficulty, team, strategy, waves, seed, frames); throws
// std::invalid_argument naming the word it cannot use.
BotOptions parseBotOptions(const std::vector<std::string>& words, BotOptions base = {});

// Plays one match on "GameScene" through the controls a player has: the choosers of the match
// setup, the card drags and taps of the build overlay, the worker buttons, the king shop and
// the mercenary cards. It never writes gold, ore or hit points. It plays as someone who owns
// every team, and gives the settings store's ownership keys back as they were once it is done.
// The team cards, their prices and their upgrade links are read from the live match, so any
// roster works.
class Bot {
public:
    struct Purchases {
        int units = 0;
        int upgrades = 0;
        int sells = 0;
        int workers = 0;
        int workerUpgrades = 0;
        int kingUpgrades = 0;
        int spells = 0;
        int mercenaries = 0;
        std::map<std::string, int> unitsByName;  // units placed, by their card's unit
    };

    Bot(GameRuntime& runtime, BotOptions options) : runtime_(runtime), options_(options) {}

    // Plays the match and returns its report: difficulty, team, strategy, seed, wave (the
    // wave reached), survived (the King still stands), timedOut, matchTime (game seconds),
    // goldByPhase and purchases. Throws std::runtime_error when the match cannot be set up.
    Json play();

    const Purchases& purchases() const { return bought_; }

    // When set, told the match as it goes in words a person reads: one line when the match
    // begins and at each cleared wave (gold, ore, the King's health, what the phase bought),
    // then how it ended and the lines of the end window.
    std::function<void(const std::string&)> narrate;

private:
    void tellPhase(int wave, const Purchases& before);
    void tellEnd(bool survived);
    void setUp();
    bool gameOver() const;
    bool buildingOpen() const;
    void buildPhase();
    void spendGold();
    void spendOre();
    bool placeBest(bool cheapestOnly);
    bool upgradeBest();
    bool sellWorst();
    bool place(int card, Slot& slot);
    bool upgrade(GameObject& unit, int option);
    bool sell(GameObject& unit);
    void pressButton(const std::string& path);
    DragHandler* card(int index) const;
    std::vector<Slot*> slots() const;
    int cardPrice(int index) const;
    int cheapestCard() const;

    GameRuntime& runtime_;
    BotOptions options_;
    Purchases bought_;
    // Weak handles: the match's objects read empty, rather than dangle, if the scene goes.
    Ref<GameFlowScript> flow_;
    Ref<ResourceHandler> bank_;
    Ref<LegionnaireList> overlay_;
    Ref<KingUpgrades> king_;
    Ref<SendList> sends_;
    Ref<GameObject> mainUI_;
    int frames_ = 0;
    std::vector<int> goldByPhase_;  // the gold at the start of each build phase
    int oreAtPhase_ = 0;            // the ore at the start of the last one
};

}  // namespace kw
