// The computer player: match setup, the build phases' purchases and the match report.
#include "app/console/bot.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include <fmt/format.h>

#include "match/click_handler.h"
#include "match/drag_handler.h"
#include "match/game_flow_script.h"
#include "match/king_upgrades.h"
#include "match/legionnaire_list.h"
#include "match/resource_handler.h"
#include "match/send_handler.h"
#include "match/send_list.h"
#include "match/slot.h"
#include "match/upgrades_script.h"
#include "menus/menu_button_actions.h"
#include "platform/anim/animator.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "units/base_behaviour.h"

namespace kw {

namespace {

constexpr std::string_view kDifficulties[] = {"Normal", "Hard", "Impossible"};
constexpr std::string_view kTeams[] = {"Humans", "Orcs", "Nature", "Undead", "Prophet", "Random"};
// The store's ownership keys: the bot plays as someone who owns every team.
constexpr std::string_view kOwnedKeys[] = {"OrcOwned", "NatureOwned", "UndeadOwned", "ProphetOwned",
                                           "RandomOwned"};
constexpr const char* kSetup = "/Main UI/StartGameMenu";
constexpr int kCards = 6;
// Frames between two looks at the match during a wave: half a second of game time.
constexpr int kWaveChunk = 30;

template <class T>
T whole(std::string_view word, std::string_view text) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(fmt::format("bot: '{}' needs a whole number", word));
    return v;
}

template <size_t N>
std::string oneOf(std::string_view word, std::string_view value,
                  const std::string_view (&choices)[N]) {
    for (std::string_view c : choices)
        if (c == value)
            return std::string(c);
    throw std::invalid_argument(fmt::format("bot: unknown value in '{}'", word));
}

BaseBehaviour* unitOf(const Ref<GameObject>& object) {
    return componentOf<BaseBehaviour>(object.get());
}

// The placed legionnaire of a slot, ignoring one replaced in this frame.
GameObject* unitOn(const Slot& slot) {
    GameObject* item = slot.Item();
    if (item && item->isPendingDestroy())
        item = slot.gameObject().childCount() > 1 ? slot.gameObject().child(1) : nullptr;
    return item && !item->isPendingDestroy() ? item : nullptr;
}

// Owns every team while it lives, then gives each ownership key back as it was, also when the
// match ends in an error: a console session keeps the store it had.
class TeamsLent {
public:
    explicit TeamsLent(SettingsStore& store) : store_(store) {
        for (std::string_view key : kOwnedKeys) {
            if (store_.hasKey(key))
                before_.emplace(key, store_.getInt(key));
            store_.setInt(key, 1);
        }
    }
    ~TeamsLent() {
        for (std::string_view key : kOwnedKeys) {
            auto it = before_.find(key);
            if (it == before_.end())
                store_.deleteKey(key);
            else
                store_.setInt(key, it->second);
        }
    }
    TeamsLent(const TeamsLent&) = delete;
    TeamsLent& operator=(const TeamsLent&) = delete;

private:
    SettingsStore& store_;
    std::map<std::string_view, int32_t> before_;
};

PointerEvent eventOver(GameObject* current) {
    PointerEvent e;
    e.current = current;
    e.pressed = current;
    e.dragging = true;
    return e;
}

}  // namespace

BotOptions parseBotOptions(const std::vector<std::string>& words, BotOptions base) {
    for (const std::string& word : words) {
        size_t eq = word.find('=');
        if (eq == std::string::npos)
            throw std::invalid_argument(fmt::format("bot: expected key=value, got '{}'", word));
        std::string_view key = std::string_view(word).substr(0, eq);
        std::string_view value = std::string_view(word).substr(eq + 1);
        if (key == "difficulty") {
            base.difficulty = oneOf(word, value, kDifficulties);
        } else if (key == "team") {
            base.team = oneOf(word, value, kTeams);
        } else if (key == "strategy") {
            constexpr std::string_view strategies[] = {"sensible", "cheapest"};
            base.strategy = oneOf(word, value, strategies);
        } else if (key == "waves") {
            base.waveCap = whole<int>(word, value);
            if (base.waveCap < 0)
                throw std::invalid_argument("bot: waves must not be negative");
        } else if (key == "seed") {
            base.seed = whole<uint64_t>(word, value);
        } else if (key == "frames") {
            base.frameLimit = whole<int>(word, value);
            if (base.frameLimit < 1)
                throw std::invalid_argument("bot: frames must be at least 1");
        } else {
            throw std::invalid_argument(fmt::format("bot: unknown option '{}'", key));
        }
    }
    return base;
}

void Bot::pressButton(const std::string& path) {
    Engine& e = runtime_.engine();
    Button* button = componentOf<Button>(e.findAny(path));
    if (!button || !button->isInteractable())
        throw std::runtime_error(fmt::format("bot: cannot press {}", path));
    button->onPointerClick(PointerEvent{});
    e.step();
}

void Bot::setUp() {
    Engine& e = runtime_.engine();
    e.random().setSeed(options_.seed);
    auto load = e.loadScene("GameScene");
    e.step();
    if (load->failed())
        throw std::runtime_error(fmt::format("bot: {}", load->error()));
    pressButton(fmt::format("{}/DifficultyChooser/{}", kSetup, options_.difficulty));
    pressButton(fmt::format("{}/TeamChooser/{}", kSetup, options_.team));
    flow_ = componentOf<GameFlowScript>(e.find("GameFlow"));
    mainUI_ = e.findWithTag("MainUI");
    bank_ = componentOf<ResourceHandler>(mainUI_ ? mainUI_->findChild("ResourcePanel") : nullptr);
    overlay_ = componentOf<LegionnaireList>(e.findWithTag("buildOverlay"));
    king_ = componentOf<KingUpgrades>(e.findAny("KingOverlay"));
    sends_ = componentOf<SendList>(e.findWithTag("sendOverlay"));
    if (!flow_ || !bank_ || !overlay_)
        throw std::runtime_error("bot: GameScene lacks its match flow, ledger or build overlay");
}

bool Bot::gameOver() const {
    GameObject* end = mainUI_ ? mainUI_->findChild("GameOverSinglePlayer") : nullptr;
    return end && end->activeSelf();
}

bool Bot::buildingOpen() const {
    Camera* camera = Camera::main(runtime_.engine());
    Animator* controller = camera ? camera->gameObject().getComponent<Animator>() : nullptr;
    return controller && controller->getBool("WaveCompleted");
}

DragHandler* Bot::card(int index) const {
    GameObject* groups = overlay_->gameObject().child(0);
    GameObject* fronts = groups && groups->childCount() > 1 ? groups->child(1) : nullptr;
    GameObject* holder = fronts ? fronts->findChild(fmt::format("{}", index)) : nullptr;
    return componentOf<DragHandler>(holder ? holder->child(0) : nullptr);
}

int Bot::cardPrice(int index) const {
    if (index < 0 || index >= static_cast<int>(overlay_->ActiveTeamList.size()))
        return -1;
    BaseBehaviour* unit = unitOf(overlay_->ActiveTeamList[static_cast<size_t>(index)]);
    return unit ? unit->Price() : -1;
}

int Bot::cheapestCard() const {
    int best = -1;
    for (int i = 0; i < kCards; ++i) {
        int price = cardPrice(i);
        if (price >= 0 && (best < 0 || price < cardPrice(best)))
            best = i;
    }
    return best;
}

std::vector<Slot*> Bot::slots() const {
    std::vector<Slot*> out;
    GameObject* grid = runtime_.engine().findWithTag("buildGrid");
    if (!grid)
        return out;
    for (int i = 0; i < grid->childCount(); ++i)
        if (Slot* s = grid->child(i)->getComponent<Slot>())
            out.push_back(s);
    return out;
}

bool Bot::place(int index, Slot& slot) {
    DragHandler* handler = card(index);
    if (!handler || unitOn(slot))
        return false;
    overlay_->SwitchToTeamPanel();
    // A drag of the card over the slot and a drop there, as the pointer router delivers it.
    PointerEvent over = eventOver(&slot.gameObject());
    handler->onBeginDrag(over);
    handler->onDrag(over);
    handler->onEndDrag(over);
    GameObject* unit = unitOn(slot);
    if (!unit)
        return false;
    ++bought_.units;
    ++bought_.unitsByName[unit->name()];
    return true;
}

bool Bot::upgrade(GameObject& unit, int option) {
    auto* links = unit.getComponent<UpgradesScript>();
    DragHandler* handler = card(option);
    auto* panel = componentOf<ClickHandler>(runtime_.engine().find("ClickHandler"));
    Slot* slot = componentOf<Slot>(unit.parent());
    if (!links || !handler || !panel || !slot)
        return false;
    // A tap on the unit opens its upgrade list; a tap on the card and one on its confirm card
    // buy the upgrade.
    overlay_->switchToUpgradeList(links->makeList(), unit);
    if (auto* record = unit.getComponent<BaseBehaviour>())
        panel->ChangeInfoTarget(*record);
    handler->onPointerClick(PointerEvent{});
    handler->onPointerClick(PointerEvent{});
    // The replaced or sold unit leaves at the end of the frame.
    runtime_.engine().step();
    ++frames_;
    overlay_->SwitchToTeamPanel();
    GameObject* now = unitOn(*slot);
    if (!now || now == &unit)
        return false;
    ++bought_.upgrades;
    return true;
}

bool Bot::sell(GameObject& unit) {
    auto* links = unit.getComponent<UpgradesScript>();
    DragHandler* handler = card(kCards - 1);
    Slot* slot = componentOf<Slot>(unit.parent());
    if (!links || !handler || !slot)
        return false;
    std::vector<Ref<GameObject>> list = links->makeList();
    const Image* last = list.empty() ? nullptr : componentOf<Image>(list.back().get());
    if (!last || last->sprite.name != kSellPicture)
        return false;  // the sixth card is an upgrade: this unit has no Sell card
    overlay_->switchToUpgradeList(list, unit);
    handler->onPointerClick(PointerEvent{});
    handler->onPointerClick(PointerEvent{});
    // The replaced or sold unit leaves at the end of the frame.
    runtime_.engine().step();
    ++frames_;
    overlay_->SwitchToTeamPanel();
    if (unitOn(*slot))
        return false;
    ++bought_.sells;
    return true;
}

bool Bot::placeBest(bool cheapestOnly) {
    Slot* free = nullptr;
    int freeSlots = 0;
    for (Slot* s : slots())
        if (!unitOn(*s)) {
            free = free ? free : s;
            ++freeSlots;
        }
    if (!free)
        return false;
    const int gold = bank_->Gold();
    int chosen = -1;
    if (cheapestOnly) {
        chosen = cheapestCard();
        if (chosen >= 0 && cardPrice(chosen) > gold)
            chosen = -1;
    } else {
        // The dearest card within half the gold while two slots or more are free, so that the
        // gold buys a few units rather than one; the cheapest card when none is.
        const int budget = freeSlots >= 2 ? gold / 2 : gold;
        for (int i = 0; i < kCards; ++i) {
            int price = cardPrice(i);
            if (price >= 0 && price <= budget && (chosen < 0 || price > cardPrice(chosen)))
                chosen = i;
        }
        if (chosen < 0 && cheapestCard() >= 0 && cardPrice(cheapestCard()) <= gold)
            chosen = cheapestCard();
    }
    return chosen >= 0 && place(chosen, *free);
}

bool Bot::upgradeBest() {
    // The dearest upgrade the gold pays for, over every placed unit: dearer units are the
    // stronger ones, and one slot holds one unit.
    GameObject* bestUnit = nullptr;
    int bestOption = -1;
    int bestPrice = -1;
    const int gold = bank_->Gold();
    for (Slot* s : slots()) {
        GameObject* unit = unitOn(*s);
        auto* links = unit ? unit->getComponent<UpgradesScript>() : nullptr;
        if (!links)
            continue;
        std::vector<Ref<GameObject>> list = links->makeList();
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            BaseBehaviour* to = unitOf(list[static_cast<size_t>(i)]);
            if (to && to->Price() <= gold && to->Price() > bestPrice) {
                bestUnit = unit;
                bestOption = i;
                bestPrice = to->Price();
            }
        }
    }
    return bestUnit && upgrade(*bestUnit, bestOption);
}

bool Bot::sellWorst() {
    // With the grid full and no upgrade affordable, the weakest unit makes room for a dearer
    // card; the sale pays part of its cost back.
    GameObject* worst = nullptr;
    int worstWorth = 0;
    for (Slot* s : slots()) {
        GameObject* unit = unitOn(*s);
        if (!unit)
            return false;  // a free slot: nothing needs to go
        if (!worst || s->totalWorth < worstWorth) {
            worst = unit;
            worstWorth = s->totalWorth;
        }
    }
    if (!worst)
        return false;
    const int refund = DragHandler::refundOf(*worst, flow_.get());
    int best = -1;
    for (int i = 0; i < kCards; ++i) {
        int price = cardPrice(i);
        if (price >= 0 && price <= bank_->Gold() + refund && price > best)
            best = price;
    }
    // Only for a card dearer than everything in that slot, so each exchange makes the grid
    // worth more and the exchanges end.
    return best > worstWorth && sell(*worst);
}

void Bot::spendGold() {
    const bool cheapest = options_.strategy == "cheapest";
    auto* workerButton = componentOf<MenuButtonActions>(
        runtime_.engine().findAny("/Main UI/WorkerPanel/BuyWorkerBtn"));
    // One worker a build phase from the third on, only while the gold pays for two: ore buys
    // king upgrades and mercenaries, which raise the income, but the defence comes first.
    if (workerButton && flow_->WaveNumber() >= 2 && bank_->Workers() < bank_->maxWorkers &&
        bank_->Gold() >= 2 * bank_->workerCost) {
        const int before = bank_->Workers();
        workerButton->BuyWorker();
        if (bank_->Workers() > before)
            ++bought_.workers;
    }
    auto* upgradeButton = componentOf<MenuButtonActions>(
        runtime_.engine().findAny("/Main UI/WorkerPanel/UpgradeWorkersBtn"));
    if (!cheapest && upgradeButton && bank_->Workers() >= 3 &&
        bank_->Gold() >= 2 * bank_->UpgradeCost() && bank_->Wood() >= bank_->UpgradeCost()) {
        const int before = bank_->WoodIncome();
        upgradeButton->BuyWorkerUpgrade();
        if (bank_->WoodIncome() > before)
            ++bought_.workerUpgrades;
    }
    if (cheapest) {
        while (placeBest(true)) {
        }
        return;
    }
    for (int guard = 0; guard < 64; ++guard) {
        if (placeBest(false))
            continue;
        if (upgradeBest())
            continue;
        if (sellWorst() && placeBest(false))
            continue;
        break;
    }
}

void Bot::spendOre() {
    if (!king_)
        return;
    const int wave = flow_->WaveNumber();
    // The one king spell, chosen by the seed, once the first waves are behind.
    if (!king_->boughtSpell && wave >= 3 && bank_->Wood() >= king_->spellCost) {
        switch (options_.seed % 4) {
            case 0:
                king_->BuySpell1();
                break;
            case 1:
                king_->BuySpell2();
                break;
            case 2:
                king_->BuySpell3();
                break;
            default:
                king_->BuySpell4();
                break;
        }
        if (king_->boughtSpell)
            ++bought_.spells;
    }
    // One mercenary a build phase from the third wave on, the one with the best income for
    // its ore: it joins the player's own next wave.
    if (sends_ && wave >= 3) {
        int best = -1;
        double bestRatio = 0;
        for (int k = 0; k < static_cast<int>(sends_->sendList.size()); ++k) {
            const GameObject* mercenary = sends_->sendList[static_cast<size_t>(k)].get();
            const int cost = SendList::woodCostOf(mercenary);
            if (cost <= 0 || cost > bank_->Wood() - king_->upgradeCost)
                continue;
            const double ratio = static_cast<double>(SendList::incomeOf(mercenary)) / cost;
            if (ratio > bestRatio) {
                best = k;
                bestRatio = ratio;
            }
        }
        GameObject* panel = sends_->gameObject().child(0);
        GameObject* cards = panel && panel->childCount() > 1 ? panel->child(1) : nullptr;
        GameObject* holder =
            cards && best >= 0 ? cards->findChild(fmt::format("{}", best)) : nullptr;
        if (auto* buy = componentOf<SendHandler>(holder ? holder->child(0) : nullptr)) {
            const size_t before = sends_->toSend.size();
            buy->Buy();
            if (sends_->toSend.size() > before)
                ++bought_.mercenaries;
        }
    }
    // King upgrades with the rest, the least raised of damage, hit points and regeneration.
    for (int guard = 0; guard < 16 && bank_->Wood() >= king_->upgradeCost; ++guard) {
        const int total = king_->dmgIncreases + king_->hitpointsIncreases + king_->hpregIncreases;
        if (king_->dmgIncreases <= king_->hitpointsIncreases &&
            king_->dmgIncreases <= king_->hpregIncreases &&
            king_->dmgIncreases < king_->maxUpgrades)
            king_->UpgradeAttackDamage();
        else if (king_->hitpointsIncreases <= king_->hpregIncreases &&
                 king_->hitpointsIncreases < king_->maxUpgrades)
            king_->UpgradeHitpoints();
        else if (king_->hpregIncreases < king_->maxUpgrades)
            king_->UpgradeHealthReg();
        const int after = king_->dmgIncreases + king_->hitpointsIncreases + king_->hpregIncreases;
        if (after == total)
            break;
        ++bought_.kingUpgrades;
    }
}

void Bot::buildPhase() {
    goldByPhase_.push_back(bank_->Gold());
    oreAtPhase_ = bank_->Wood();
    if (buildingOpen())
        spendGold();
    spendOre();
    // The start-the-wave-now button: the ore of the skipped build time is paid at once.
    if (buildingOpen())
        flow_->GiveAllMineralsAtPrematureStart();
}

Json Bot::play() {
    Engine& e = runtime_.engine();
    TeamsLent owner(runtime_.settings());
    setUp();
    int phaseWave = -1;  // the wave after which the last build phase was played
    bool survived = true;
    while (frames_ < options_.frameLimit) {
        if (!flow_ || !bank_ || !overlay_)
            throw std::runtime_error("bot: the match's objects are gone");
        if (gameOver()) {
            survived = false;
            break;
        }
        const int wave = flow_->WaveNumber();
        if (!flow_->waveActive && wave != phaseWave && (wave > 0 || buildingOpen())) {
            phaseWave = wave;
            // The restored grid shows a moment after the build phase opens.
            e.advance(0.3);
            frames_ += 18;
            if (options_.waveCap > 0 && wave >= options_.waveCap)
                break;
            const Purchases before = bought_;
            buildPhase();
            if (narrate)
                tellPhase(wave, before);
            continue;
        }
        e.step(kWaveChunk);
        frames_ += kWaveChunk;
    }
    if (!flow_)
        throw std::runtime_error("bot: the match's objects are gone");
    if (narrate)
        tellEnd(survived);
    const Purchases& p = bought_;
    Json byName = Json::object();
    for (const auto& [name, count] : p.unitsByName)
        byName[name] = count;
    return {{"difficulty", options_.difficulty},
            {"team", options_.team},
            {"strategy", options_.strategy},
            {"seed", options_.seed},
            {"wave", flow_->WaveNumber()},
            {"survived", survived},
            {"timedOut", survived && frames_ >= options_.frameLimit},
            {"matchTime", flow_->gameTime},
            {"goldByPhase", goldByPhase_},
            {"purchases",
             {{"units", p.units},
              {"unitsByName", byName},
              {"upgrades", p.upgrades},
              {"sells", p.sells},
              {"workers", p.workers},
              {"workerUpgrades", p.workerUpgrades},
              {"kingUpgrades", p.kingUpgrades},
              {"spells", p.spells},
              {"mercenaries", p.mercenaries}}}};
}

namespace {

// "2 units, 1 upgrade and 3 mercenaries", or "nothing".
std::string listed(const std::vector<std::string>& parts) {
    if (parts.empty())
        return "nothing";
    std::string out = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        out += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return out;
}

std::string counted(int n, const char* one, const char* many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
}

}  // namespace

void Bot::tellPhase(int wave, const Purchases& before) {
    const Purchases& now = bought_;
    std::vector<std::string> parts;
    auto add = [&parts](int n, const char* one, const char* many) {
        if (n > 0)
            parts.push_back(counted(n, one, many));
    };
    add(now.units - before.units, "unit", "units");
    add(now.upgrades - before.upgrades, "unit upgrade", "unit upgrades");
    add(now.sells - before.sells, "unit sold", "units sold");
    add(now.workers - before.workers, "worker", "workers");
    add(now.workerUpgrades - before.workerUpgrades, "worker upgrade", "worker upgrades");
    add(now.kingUpgrades - before.kingUpgrades, "king upgrade", "king upgrades");
    add(now.spells - before.spells, "king spell", "king spells");
    add(now.mercenaries - before.mercenaries, "mercenary", "mercenaries");
    std::string king = "no King";
    if (GameObject* k = runtime_.engine().find("King"))
        if (auto* unit = k->getComponent<BaseBehaviour>())
            king = fmt::format("the King at {:.0f} of {:.0f} health", unit->Hitpoint(),
                               unit->MaxHitpoint());
    // The gold and ore at the start of the phase, before the purchases.
    const int gold = goldByPhase_.empty() ? bank_->Gold() : goldByPhase_.back();
    narrate(fmt::format(
        "{}: {} gold, {} ore, {}; bought {}.",
        wave == 0 ? std::string("Before the first wave") : fmt::format("Wave {} cleared", wave),
        gold, oreAtPhase_, king, listed(parts)));
}

void Bot::tellEnd(bool survived) {
    const int wave = flow_->WaveNumber();
    const int seconds = static_cast<int>(flow_->gameTime);
    const std::string played = fmt::format("{} min {} s", seconds / 60, seconds % 60);
    if (survived) {
        narrate(
            fmt::format("The match stops in wave {} after {} of game time, the King still "
                        "standing.",
                        wave, played));
        return;
    }
    narrate(fmt::format("The King fell in wave {} after {} of game time.", wave, played));
    GameObject* end = mainUI_ ? mainUI_->findChild("GameOverSinglePlayer") : nullptr;
    if (!end)
        return;
    // The end window as the player reads it: its title, then a caption and value per row.
    for (int i = 0; i < end->childCount(); ++i) {
        GameObject* row = end->child(i);
        Text* caption = componentOf<Text>(row->findChild("Caption"));
        Text* value = componentOf<Text>(row->findChild("Value"));
        if (caption && value)
            narrate(fmt::format("  {}: {}", caption->text, value->text));
        else if (Text* title = row->getComponent<Text>())
            narrate("  " + title->text);
    }
}

}  // namespace kw
