// The end of a single-player match: summary, best waves, diamonds, and the frozen game.
#include "match/game_over_single_player.h"

#include <cmath>

#include <fmt/format.h>

#include "common/difficulty.h"
#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "online/network_script.h"
#include "platform/backend/backend_client.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/text.h"

namespace kw {

// Runs when the end window is enabled: it reads the finished match from the scene, writes the
// summary texts, pays the reward once and stops the clock. fillIn comes first because it finds the
// match data and network objects and computes `totaldiamonds`, which the later steps rely on.
// recordBests then writes waves to the settings store, and creditDiamonds either sends the amount
// to the back-end or adds it to a buffer in that same store. Missing scene objects count as zeros,
// so the window still opens without them.
void GameOverSinglePlayer::describe(TypeBuilder<GameOverSinglePlayer>& t) {
    using G = GameOverSinglePlayer;
    t.field("levelText", &G::levelText)
        .field("oresText", &G::oresText)
        .field("killedText", &G::killedText)
        .field("leakedText", &G::leakedText)
        .field("multipText", &G::multipText)
        .field("baseDiamondsText", &G::baseDiamondsText)
        .field("totalDiamondsText", &G::totalDiamondsText)
        .field("totaldiamonds", &G::totaldiamonds)
        .field("network", &G::network)
        .field("bank", &G::bank)
        .field("data", &G::data);
}

namespace {

// A widget that is not wired up is skipped, so a layout may leave out any of the summary texts.
void write(const Ref<Text>& widget, std::string text) {
    if (widget)
        widget->text = std::move(text);
}

constexpr const char* kBufferKey = "diamondsBuffer";

// Adds to what earlier matches left in the buffer.
void buffer(SettingsStore& store, int amount) {
    // A missing key counts as 0. With 7 already buffered, an amount of 10 stores 17, so several
    // unpaid matches add up instead of replacing each other.
    const int before = store.hasKey(kBufferKey) ? store.getInt(kBufferKey) : 0;
    store.setInt(kBufferKey, before + amount);
}

}  // namespace

int GameOverSinglePlayer::baseDiamonds(int wave) {
    if (wave < 5)
        return 0;
    // Single precision, as the reward table was made with it.
    const float n = static_cast<float>(wave - 5);
    const float b = 0.005f * n * n * n - 0.048f * n * n + 0.96f * n + 1.0f;
    return static_cast<int>(std::floor(b));
}

// The exact float comparisons work because the difficulty is expected to be one of the named
// constants, not a computed value; anything else falls through to 1.
float GameOverSinglePlayer::diamondMultiplier(float difficulty) {
    if (difficulty == kDifficultyImpossible)
        return 3.0f;
    if (difficulty == kDifficultyHard)
        return 1.5f;
    return 1.0f;
}

void GameOverSinglePlayer::onEnable() {
    fillIn();
    if (!rewarded_ && gameObject().name() == "GameOverSinglePlayer") {
        rewarded_ = true;
        if (data)
            recordBests(data->WaveNumber(), data->Difficulty());
        // The back-end credits a reward only out of play it has seen: the match's best goes
        // up first, on the same connection, so the claim that follows is credited at once.
        if (network && network->backend && network->backend->authenticated() &&
            engine().hasSettings()) {
            network->SaveSingleplayerScore();
        }
        creditDiamonds();
    }
    engine().clock().timeScale = 0;
}

void GameOverSinglePlayer::fillIn() {
    Engine& e = engine();
    data = componentOf<GameFlowScript>(e.find("GameFlow"));
    network = componentOf<NetworkScript>(e.find("NetworkManager"));
    bank = componentOf<ResourceHandler>(e.find("ResourcePanel"));
    const int wave = data ? data->WaveNumber() : 0;
    const float difficulty = data ? data->Difficulty() : kDifficultyNormal;

    const float multiplier = diamondMultiplier(difficulty);
    // Comparing with 3.0f and 1.5f is exact here, as both are the very values diamondMultiplier
    // returns; a changed multiplier there must be changed here too, or the label falls back to
    // "Normal: ".
    const char* label = multiplier == 3.0f   ? "Impossible: "
                        : multiplier == 1.5f ? "Hard: "
                                             : "Normal: ";
    write(multipText, fmt::format("{}{}", label, multiplier));
    const int base = baseDiamonds(wave);
    // The cast drops the fraction: wave 10 on Hard gives 5 * 1.5 = 7.5, credited as 7. The member
    // keeps the result for creditDiamonds.
    totaldiamonds = static_cast<int>(static_cast<float>(base) * multiplier);
    write(totalDiamondsText, fmt::format("{}", totaldiamonds));
    write(baseDiamondsText, fmt::format("{}", base));
    write(oresText, fmt::format("{}", data ? data->OreCollected() : 0));
    const int leaked = data ? data->EnemiesLeaked() : 0;
    if (network && network->multiplayer) {
        write(levelText, fmt::format("Wave: {}", wave));
        write(leakedText, fmt::format("{}", leaked));
    } else {
        write(levelText, fmt::format("{}", wave));
        // The minions alive when the King fell got through too.
        write(leakedText, fmt::format("{}", (bank ? bank->MinionsLeft() : 0) + leaked));
    }
    write(killedText, fmt::format("{}", data ? data->EnemiesKilled() : 0));
}

void GameOverSinglePlayer::recordBests(int wave, float difficulty) {
    if (!engine().hasSettings())
        return;
    SettingsStore& store = engine().settings();
    DifficultyLevel level = DifficultyLevel::Impossible;
    if (difficulty == kDifficultyNormal)
        level = DifficultyLevel::Normal;
    else if (difficulty == kDifficultyHard)
        level = DifficultyLevel::Hard;
    // The upload key waits for the next upload, which resets it to 0; the best key stays.
    const std::string upload(difficultyName(level));
    // The two keys are compared separately because they can differ. With a best of 20 and an
    // upload value reset to 0, reaching wave 12 writes 12 to the upload key and leaves the best at
    // 20. The timer is written only along with the upload wave, so the pair describes the same
    // match; an equal wave changes neither.
    if (store.getInt(upload) < wave) {
        store.setInt(upload, wave);
        store.setFloat(difficultyTimerKey(level), data ? data->gameTime : 0.0f);
    }
    const std::string best(difficultyBestKey(level));
    if (store.getInt(best) < wave)
        store.setInt(best, wave);
}

void GameOverSinglePlayer::creditDiamonds() {
    if (!engine().hasSettings()) {
        log::warning("no settings store: {} diamonds are not kept", totaldiamonds);
        return;
    }
    SettingsStore* store = &engine().settings();
    const int amount = totaldiamonds;
    BackendClient* backend = network ? network->backend : nullptr;
    // Without a signed-in back-end the amount goes straight to the buffer and no request is made.
    if (!backend || !backend->authenticated()) {
        buffer(*store, amount);
        return;
    }
    // The answer comes after this window may be gone; the store outlives every scene.
    backend->logEvent("diamondHandler", {{"amount", int64_t{amount}}},
                      [store, amount](const BackendResponse& response) {
                          if (!response.hasErrors())
                              return;
                          log::warning("diamonds not credited: {}", response.errorsText);
                          buffer(*store, amount);
                      });
}

}  // namespace kw
