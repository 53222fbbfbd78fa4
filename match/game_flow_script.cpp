// The phases of a match, run by timed routines on "GameFlow".
#include "match/game_flow_script.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "common/difficulty.h"
#include "match/click_handler.h"
#include "match/drag_handler.h"
#include "match/legionnaire_list.h"
#include "match/minion_spawner.h"
#include "match/reset_images.h"
#include "match/resource_handler.h"
#include "match/send_list.h"
#include "match/worker_behaviour.h"
#include "menus/text_animation.h"
#include "menus/transition_handler.h"
#include "online/chat_handler.h"
#include "online/data_gatherer.h"
#include "online/network_script.h"
#include "platform/anim/animator.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "units/base_behaviour.h"

namespace kw {

// Runs a match as a loop of coroutines that hand over to one another. start() resolves the scene
// objects and launches the camera routine; StartFirstStart then leads to BuildTimer, whose end
// calls WaveMode, and StartWaitForOpponent leads back through BuildMode to the next BuildTimer.
// The phases talk through shared fields: waveNumber counts waves begun, buildingTime drives the
// countdown, waveActive lets a wave end, and cameraMoveTime wakes CameraMovements. Scene
// references may be null, so lookups are tested before use and a scene without some panel can
// still run.
void GameFlowScript::describe(TypeBuilder<GameFlowScript>& t) {
    using G = GameFlowScript;
    t.field("mindcontrolledUnits", &G::mindcontrolledUnits)
        .field("gameTime", &G::gameTime)
        .field("waveNumber", &G::waveNumber)
        .field("spawnInterval", &G::spawnInterval)
        .field("buildingTime", &G::buildingTime)
        .field("difficulty", &G::difficulty)
        .field("spawnArea", &G::spawnArea)
        .field("buildOverlayAnimation", &G::buildOverlayAnimation)
        .field("sendPanelAnimation", &G::sendPanelAnimation)
        .field("sendButtonAnimation", &G::sendButtonAnimation)
        .field("nextWaveBtnAnimation", &G::nextWaveBtnAnimation)
        .field("kingUpgradesAnimation", &G::kingUpgradesAnimation)
        .field("kingSpellsAnimation", &G::kingSpellsAnimation)
        .field("workerPanelAnimation", &G::workerPanelAnimation)
        .field("nextWaveInfoAnimation", &G::nextWaveInfoAnimation)
        .field("workerSpawner", &G::workerSpawner)
        .field("sendOverlay", &G::sendOverlay)
        .field("multiplayerInfo", &G::multiplayerInfo)
        .field("noMultiplayerWindow", &G::noMultiplayerWindow)
        .field("waitForOpponentWindow", &G::waitForOpponentWindow)
        .field("waitForOppFinishWindow", &G::waitForOppFinishWindow)
        .field("mainUI", &G::mainUI)
        .field("cameraAnimation", &G::cameraAnimation)
        .field("currentGrid", &G::currentGrid)
        .field("oldGrid", &G::oldGrid)
        .field("buildCameraPos", &G::buildCameraPos)
        .field("workerCameraPos", &G::workerCameraPos)
        .field("kingCameraPos", &G::kingCameraPos)
        .field("multiplayerPos", &G::multiplayerPos)
        .field("minionListInHierarchy", &G::minionListInHierarchy)
        .field("bank", &G::bank)
        .field("click", &G::click)
        .field("chat", &G::chat)
        .field("enemiesText1", &G::enemiesText1)
        .field("enemiesText2", &G::enemiesText2)
        .field("spawningText", &G::spawningText)
        .field("legionniareAggro", &G::legionniareAggro)
        .field("mainTextAnimation", &G::mainTextAnimation)
        .field("wavePanel", &G::wavePanel)
        .field("DeadLegionnaires", &G::DeadLegionnaires)
        .field("currentTeam", &G::currentTeam)
        .field("waveActive", &G::waveActive)
        .field("objectDragged", &G::objectDragged)
        .field("minionsLeft", &G::minionsLeft)
        .field("network", &G::network)
        .field("dataGatherer", &G::dataGatherer)
        .field("alreadySwitchToKingCameraOnce", &G::alreadySwitchToKingCameraOnce)
        .field("mainCam", &G::mainCam)
        .field("enemiesKilled", &G::enemiesKilled)
        .field("enemiesLeaked", &G::enemiesLeaked)
        .field("oreCollected", &G::oreCollected)
        .field("nextWaveSwipe", &G::nextWaveSwipe)
        .field("cameraMoveTime", &G::cameraMoveTime)
        .field("workerBehaviours", &G::workerBehaviours)
        .field("tickOfMinerals", &G::tickOfMinerals)
        .field("leftTime", &G::leftTime)
        .field("alreadyClicked", &G::alreadyClicked)
        .operation("StartFirstStart", &G::StartFirstStart)
        .operation("StartWaitForOpponent", &G::StartWaitForOpponent)
        .operation("GiveAllMineralsAtPrematureStart", &G::GiveAllMineralsAtPrematureStart)
        .operation("KillMindcontrolledUnits", &G::KillMindcontrolledUnits)
        .operation("SaveScores", &G::SaveScores)
        .operation("SendMinions", &G::SendMinions)
        .operation("WaveMode", &G::WaveMode)
        .operation("BuildMode", &G::BuildMode)
        .routine("FirstStart", &G::FirstStart)
        .routine("GameTime", &G::GameTime)
        .routine("BuildTimer", &G::BuildTimer)
        .routine("WaveSpawner", &G::WaveSpawner)
        .routine("WaitForOpponent", &G::WaitForOpponent)
        .routine("WaitToActivateNewGrid", &G::WaitToActivateNewGrid)
        .routine("InfiniteWaveText", &G::InfiniteWaveText)
        .routine("CameraMovements", &G::CameraMovements);
}

namespace {}  // namespace

// Cast to int so that comparisons with the signed waveNumber stay signed. An empty table gives 0,
// which WaveSpawner tests before it computes an index.
int GameFlowScript::waveTableLength() {
    return static_cast<int>(MinionSpawner::wave.size());
}

// Without a network component the match counts as single-player, so callers need no null test of
// their own before they branch on this.
bool GameFlowScript::online() const {
    return network && network->multiplayer;
}

bool GameFlowScript::cameraAt(glm::vec3 position) const {
    if (!mainCam)
        return false;
    // The squared length must stay below 1e-10, a distance of 0.00001. Near 100 a float steps by
    // about 0.0000076, so this is close to exact equality: a camera still on its way is at no
    // screen, and a camera animation has to end precisely on the configured position.
    glm::vec3 d = mainCam->transform().position() - position;
    return glm::dot(d, d) < 1e-10f;
}

void GameFlowScript::push(const std::string& text, std::initializer_list<Currency> currencies) {
    if (mainTextAnimation)
        mainTextAnimation->pushText(text, currencies);
}

void GameFlowScript::start() {
    Engine& e = engine();
    mainCam = Camera::main(e);
    cameraAnimation = mainCam ? mainCam->gameObject().getComponent<Animator>() : nullptr;

    buildOverlayAnimation = componentOf<Animator>(e.findWithTag("buildOverlay"));
    sendOverlay = e.findWithTag("sendOverlay");
    if (sendOverlay) {
        // The children are taken by position: the panel must stay first and the button second
        // under the overlay.
        sendPanelAnimation = componentOf<Animator>(sendOverlay->child(0));
        sendButtonAnimation = componentOf<Animator>(sendOverlay->child(1));
    }
    nextWaveBtnAnimation = componentOf<Animator>(e.find("NextWaveBtn"));
    kingUpgradesAnimation = componentOf<Animator>(e.find("KingUpgradeBtns"));
    kingSpellsAnimation = componentOf<Animator>(e.find("BuyKingSpellsBtns"));
    workerPanelAnimation = componentOf<Animator>(e.find("WorkerPanel"));
    nextWaveInfoAnimation = componentOf<Animator>(e.find("NextWaveInfoBtn"));
    workerSpawner = e.find("WorkerSpawner");
    mainUI = e.find("Main UI");
    if (mainUI) {
        multiplayerInfo = mainUI->findChild("MultiplayerInfo");
        noMultiplayerWindow = mainUI->findChild("NoMultiplayerWindow");
        waitForOpponentWindow = mainUI->findChild("WaitForOpponentWindow");
        waitForOppFinishWindow = mainUI->findChild("WaitForOppFinish");
    }
    currentGrid = e.findWithTag("buildGrid");
    minionListInHierarchy = e.find("MinionsAlive");
    bank = componentOf<ResourceHandler>(e.find("ResourcePanel"));
    click = componentOf<ClickHandler>(e.find("ClickHandler"));
    chat = componentOf<ChatHandler>(e.find("ChatPanel"));
    wavePanel = e.find("WaveInfo");
    if (wavePanel) {
        enemiesText1 = componentOf<Text>(wavePanel->findChild("MinionsLeft"));
        enemiesText2 = componentOf<Text>(wavePanel->findChild("MinionsLeftText"));
        spawningText = wavePanel->findChild("SpawnText");
    }
    GameObject* line = e.findWithTag("TextAnimation");
    mainTextAnimation = componentOf<TextAnimation>(line ? line->findChild("MainText") : nullptr);

    // The main menu makes "NetworkManager" and keeps it across scenes; a match scene opened on
    // its own (tools, tests, the console) makes it from the same template.
    GameObject* manager = e.find("NetworkManager");
    if (!manager) {
        if (GameObject* original = e.findTemplate("NetworkManager")) {
            manager = &e.instantiate(*original);
            e.dontDestroyOnLoad(*manager);
        }
    }
    network = componentOf<NetworkScript>(manager);
    dataGatherer = componentOf<DataGatherer>(manager);

    DeadLegionnaires.clear();
    show(noMultiplayerWindow, false);
    show(waitForOpponentWindow, false);
    show(waitForOppFinishWindow, false);
    if (dataGatherer)
        dataGatherer->LoadMultiplayer();
    // Starts before the match does, so the panels already follow the camera during setup. While
    // "StartGameMenu" is under the main UI, the routine keeps the build panels closed.
    startRoutine("CameraMovements", CameraMovements());
}

void GameFlowScript::StartFirstStart() {
    // A second call would start a second build timer and pay everything twice.
    if (firstStartCalled_) {
        log::warning("StartFirstStart: the match has already started");
        return;
    }
    firstStartCalled_ = true;
    // Match setup ends by calling this and removing its menu. A match started any other way
    // (the console, tools) skips the setup, whose menu must not stay over the running match.
    if (GameObject* setup = mainUI ? mainUI->findChild("StartGameMenu") : nullptr) {
        setup->setActive(false);
        // Detaching takes the menu out of the main UI at once, so the lookup in CameraMovements
        // stops finding it without depending on when destroy takes effect.
        setup->transform().setParent(nullptr);
        engine().destroy(*setup);
    }
    startRoutine("FirstStart", FirstStart());
}

void GameFlowScript::sendReady() {
    if (!network)
        return;
    RelayRecord ready;
    ready.setString(1, "ready");
    network->SendToOpponent(kOpReady, ready);
}

// Shared by FirstStart and BuildMode. "WaveCompleted" stays true from here until BuildTimer clears
// it at the end of the countdown.
void GameFlowScript::openBuilding() {
    if (cameraAnimation) {
        cameraAnimation->setBool("WaveCompleted", true);
        cameraAnimation->setTrigger("BuildPhaseStarted");
    }
    if (buildOverlayAnimation) {
        buildOverlayAnimation->setBool("Buildmode", true);
        if (auto* list = buildOverlayAnimation->gameObject().getComponent<LegionnaireList>())
            list->UpdateCanAfford();
    }
    // The next-wave button comes with the overlay: the camera routine, which shows it too, may
    // have gone idle long before a match that waited in its setup starts.
    if (nextWaveInfoAnimation)
        nextWaveInfoAnimation->setBool("Buildmode", true);
}

Routine GameFlowScript::FirstStart() {
    TransitionHandler* transitions =
        mainCam ? mainCam->gameObject().getComponent<TransitionHandler>() : nullptr;
    if (!online()) {
        if (transitions)
            transitions->setEnabled(true);
        if (bank)
            bank->AddWorker();  // the first worker is free
    } else {
        show(waitForOpponentWindow, true);
        // Needed when the opponent's packet is already in: the loop below is then skipped, and
        // without this call no ready packet would go out from this side.
        sendReady();
        // No time-out: the packet is repeated until the opponent's own arrives.
        while (!dataGatherer || !dataGatherer->Ready()) {
            co_await waitSeconds(0.2);
            sendReady();
        }
        if (bank)
            bank->AddWorker();
        if (transitions)
            transitions->setEnabled(true);
        show(waitForOpponentWindow, false);
    }
    openBuilding();
    startRoutine("BuildTimer", BuildTimer());
    // Reset just before the clock routine starts, so time spent in setup or waiting for the
    // opponent is not counted.
    gameTime = 0;
    startRoutine("GameTime", GameTime());
}

Routine GameFlowScript::GameTime() {
    for (;;) {
        // Added before the wait, so the clock reads 0.25 on its first pass and about 1.25 after
        // one second. A quarter is exact in binary, so the repeated additions do not build up
        // rounding errors over a match.
        gameTime += 0.25f;
        co_await waitSeconds(0.25);
    }
}

// Fades the two texts instead of deactivating their objects: 0 while the spawn countdown is shown,
// 1 once the wave runs.
void GameFlowScript::setMinionsLeftAlpha(float alpha) {
    for (const Ref<Text>& text : {enemiesText1, enemiesText2})
        if (text)
            text->setAlpha(alpha);
}

Routine GameFlowScript::BuildTimer() {
    // Re-arms GiveAllMineralsAtPrematureStart, which pays out at most once between two runs of
    // this line.
    alreadyClicked = false;
    if (bank) {
        bank->AddGold(bank->Income());
        // waveNumber is still 0 in the first build phase, where no wave has been completed: income
        // is paid but no award.
        if (waveNumber != 0) {
            // Grows by 3 gold a wave: 13 after wave 1, 40 after wave 10.
            const int award = waveNumber * 3 + 10;
            bank->AddGold(award);
            push(fmt::format("{} gold was awarded for completing the wave", award),
                 {Currency::Gold});
        }
    }
    setMinionsLeftAlpha(0);
    show(spawningText, true);
    if (click)
        click->StopCurrentToolTip();
    // The comparison is strict, so the phase after the last table wave still lasts 25 s. With a
    // table of 20 waves, the pause after wave 20 is 25 s and the one after wave 21 is 5 s.
    buildingTime = waveNumber > waveTableLength() ? 5.0f : 25.0f;

    Text* countdown = spawningText ? componentOf<Text>(spawningText->child(0)) : nullptr;
    // The loop reads the field on each pass, so code that changes buildingTime changes the running
    // countdown. GiveAllMineralsAtPrematureStart ends the phase this way by writing 0.
    while (buildingTime > 0) {
        if (countdown)
            countdown->text = fmt::format("{}", static_cast<int>(buildingTime));
        co_await nextFrame();
        buildingTime -= deltaTime();
    }

    // A drag still in progress is ended before WaveMode copies the grid, so the copy is not taken
    // in the middle of one.
    if (objectDragged)
        objectDragged->PrematureOnEnd();
    if (mainCam) {
        if (auto* transitions = mainCam->gameObject().getComponent<TransitionHandler>())
            transitions->ResetTriggers();
    }
    if (cameraAnimation)
        cameraAnimation->setBool("WaveCompleted", false);
    // Wakes CameraMovements for about a second of passes, so that the panels follow the camera as
    // it leaves the build screen.
    cameraMoveTime = 1;
    show(spawningText, false);
    setMinionsLeftAlpha(1);
    WaveMode();
}

void GameFlowScript::WaveMode() {
    // From here until BuildMode clears it, StartWaitForOpponent is allowed to end the wave.
    waveActive = true;
    alreadySwitchToKingCameraOnce = false;
    oldGrid = engine().findWithTag("buildGrid");
    if (oldGrid) {
        // Done before the copy is made, so the copy starts from the restored state as well.
        if (auto* images = oldGrid->getComponent<ResetImages>())
            images->ChangeColorToStartColor();
        // The hidden copy keeps the legionnaires as they stood when the wave began; it is shown
        // at the next build phase in place of the grid that fought.
        Transform& at = oldGrid->transform();
        GameObject& copy =
            engine().instantiate(*oldGrid, at.position(), at.rotation(), oldGrid->parent());
        copy.setName("newGrid");
        copy.setActive(false);
        // The two references now differ: oldGrid is the grid that fights and currentGrid the
        // hidden copy. WaitToActivateNewGrid destroys the first and shows the second.
        currentGrid = copy;
    }
    // The handle is kept so that WaitForOpponent can tell whether minions are still due.
    spawner_ = startRoutine("WaveSpawner", WaveSpawner());
}

GameObject* GameFlowScript::spawnAtPortal(const GameObject& original) {
    Random& random = engine().random();
    // Offsets are whole units around spawnArea. With the default of (109, 3, 20), x lies between
    // 95 and 123 and z between 10 and 25, while the height stays 3.
    const int dx = random.range(-14, 14);
    const int dz = random.range(-10, 5);
    glm::vec3 at = spawnArea + glm::vec3(static_cast<float>(dx), 0.0f, static_cast<float>(dz));
    GameObject& copy =
        engine().instantiate(original, at, glm::quat(1, 0, 0, 0), minionListInHierarchy.get());
    copy.setName(original.name());
    return &copy;
}

// Used for the extra groups of the infinite waves. Unlike the main loop of WaveSpawner, it applies
// neither the difficulty factor nor the infinite-wave growth.
void GameFlowScript::spawnCounted(const GameObject& original) {
    if (bank)
        bank->UpdateMinionsLeft(1);
    spawnAtPortal(original);
}

Routine GameFlowScript::WaveSpawner() {
    if (online()) {
        if (auto* sends = componentOf<SendList>(sendOverlay.get())) {
            // The counts go out before they are zeroed, so each purchase is sent with one wave
            // only. The fresh list has 12 entries, the number SendMinions can transmit.
            SendMinions(sends->multiplayerSends);
            sends->multiplayerSends = std::vector<int>(12, 0);
        }
    }
    const int tableLength = waveTableLength();
    // Leaves before waveNumber rises or a score is saved. Without this test the index below would
    // be -1 for an empty table.
    if (tableLength == 0) {
        log::error("no wave table: MinionSpawner has no minions");
        co_return;
    }
    // waveNumber has not risen yet, so it serves as a zero-based index: 0 picks the first entry,
    // and from the table length on the last entry repeats. The entry is copied by value, so it
    // stays usable across the waits below.
    const Minions r = MinionSpawner::wave[static_cast<size_t>(
        waveNumber < tableLength ? waveNumber : tableLength - 1)];
    // From here on waveNumber is the one-based number of the running wave, so the comparisons with
    // tableLength below are true only for infinite waves.
    waveNumber += 1;
    // Saved after the increment, so a wave counts as reached when it starts, not when it is
    // beaten.
    SaveScores();
    if (bank)
        bank->UpdateText();
    int spawned = 0;
    push(fmt::format("Wave number {} started, spawning {} {}s", waveNumber, r.amount,
                     r.minion ? r.minion->name() : std::string()));

    if (!r.minion && r.amount > 0)
        log::error("wave {}: the minion template is missing", waveNumber);
    // A step spawns at least one minion, so a scene value below 1 cannot stall the wave.
    const int perStep = std::max(1, spawnInterval);
    // With 12 minions and a step of 5, the passes spawn 5, 5 and 2. The inner loop tests the
    // amount too, so the last step cannot overshoot.
    while (r.minion && spawned < r.amount) {
        for (int inStep = 0; inStep < perStep && spawned < r.amount; ++inStep) {
            // The count rises before the minion exists.
            if (bank)
                bank->UpdateMinionsLeft(1);
            GameObject* minion = spawnAtPortal(*r.minion);
            if (auto* unit = minion->getComponent<BaseBehaviour>()) {
                unit->BaseDamage(unit->BaseDamage() * difficulty);
                unit->MaxHitpoint(unit->MaxHitpoint() * difficulty);
                if (waveNumber > tableLength) {
                    // k is 1 in the first infinite wave. Hitpoints outgrow damage: at k = 10
                    // damage is multiplied by about 1.63 and hitpoints by about 2.59, both on top
                    // of the difficulty factor.
                    const int k = waveNumber - tableLength;
                    unit->BaseDamage(unit->BaseDamage() * std::pow(1.05f, static_cast<float>(k)));
                    unit->MaxHitpoint(unit->MaxHitpoint() * std::pow(1.1f, static_cast<float>(k)));
                }
            }
            spawned += 1;
        }
        // Also waits after the last step, so the routine counts as running for a second after the
        // final table minion appears.
        co_await waitSeconds(1);
    }

    if (waveNumber > tableLength && difficulty > kDifficultyNormal) {
        // The records' stored amount (3) is not the count: it grows with the wave.
        const int n = waveNumber - tableLength + 2;
        if (GameObject* extra = MinionSpawner::hardInfiniteWave.minion.get())
            for (int i = 0; i < n; ++i)
                spawnCounted(*extra);
        co_await waitSeconds(1);
        if (difficulty > kDifficultyHard) {
            if (GameObject* extra = MinionSpawner::impossibleInfiniteWave.minion.get())
                for (int i = 0; i < n; ++i)
                    spawnCounted(*extra);
            co_await waitSeconds(1);
        }
    }

    // Mercenaries join unscaled: the opponent's online, the player's own otherwise.
    std::vector<Ref<GameObject>>* mercenaries = nullptr;
    if (online()) {
        if (dataGatherer)
            mercenaries = &dataGatherer->sendList;
    } else if (auto* sends = componentOf<SendList>(sendOverlay.get())) {
        mercenaries = &sends->toSend;
    }
    if (mercenaries) {
        // Taken over as a whole and the source then cleared, because a moved-from vector has no
        // guaranteed content. Entries added later wait for the next wave. There is no suspension
        // between picking the pointer and this line, so the list it points to cannot change in
        // between.
        const std::vector<Ref<GameObject>> batch = std::move(*mercenaries);
        mercenaries->clear();
        for (const Ref<GameObject>& mercenary : batch) {
            // Skipped before counting: an entry that spawns nothing must not raise the number of
            // minions left, since no death would lower it again.
            if (!mercenary)
                continue;
            spawnAtPortal(*mercenary);
            if (bank)
                bank->UpdateMinionsLeft(1);
        }
    }
}

void GameFlowScript::StartWaitForOpponent() {
    // This line and the next take effect on each call, even when the test below then returns
    // without starting a wait.
    DeadLegionnaires.clear();
    legionniareAggro = false;
    // Only a wave can end, and only once: a second call while one wait runs changes nothing.
    if (!waveActive || engine().scheduler().isRunning(waitForOpponent_))
        return;
    waitForOpponent_ = startRoutine("WaitForOpponent", WaitForOpponent());
}

Routine GameFlowScript::WaitForOpponent() {
    // The wave ends when its spawning has ended too; minions that all die between two spawning
    // steps do not end it early.
    if (engine().scheduler().isRunning(spawner_)) {
        co_await waitUntil([this] { return !engine().scheduler().isRunning(spawner_); });
        // Ending here also makes waitForOpponent_ stop running, so the call made at the last death
        // passes the guard in StartWaitForOpponent and starts a new wait.
        if (bank && bank->MinionsLeft() > 0)
            co_return;  // the last minions' deaths end the wave
    }
    if (online()) {
        show(waitForOppFinishWindow, true);
        // The count is held as text, so only exactly "0" ends the wait.
        while (minionsLeft != "0")
            co_await waitSeconds(0.2);
        show(waitForOppFinishWindow, false);
    }
    BuildMode();
}

void GameFlowScript::KillMindcontrolledUnits() {
    for (const Ref<GameObject>& unit : mindcontrolledUnits)
        if (unit)
            engine().destroy(*unit);
    legionniareAggro = false;
}

void GameFlowScript::BuildMode() {
    KillMindcontrolledUnits();
    // Closes the wave: further calls to StartWaitForOpponent return early until WaveMode sets the
    // flag again.
    waveActive = false;
    const int tableLength = waveTableLength();
    // Equality, so the announcement belongs to the one build phase after the last table wave and
    // not to the pauses after it.
    if (waveNumber == tableLength)
        startRoutine("InfiniteWaveText", InfiniteWaveText());
    legionniareAggro = false;
    if (mainCam) {
        if (auto* transitions = mainCam->gameObject().getComponent<TransitionHandler>())
            transitions->ResetTriggers();
    }
    // In the infinite waves the camera is not sent back and building stays closed.
    if (waveNumber <= tableLength)
        openBuilding();
    cameraMoveTime = 1;
    startRoutine("WaitToActivateNewGrid", WaitToActivateNewGrid());
    startRoutine("BuildTimer", BuildTimer());
}

Routine GameFlowScript::WaitToActivateNewGrid() {
    // The grid that fought goes first and its copy appears 0.2 s later, so that the two are not
    // shown on top of each other.
    if (oldGrid)
        engine().destroy(*oldGrid);
    co_await waitSeconds(0.2);
    show(currentGrid, true);
}

Routine GameFlowScript::InfiniteWaveText() {
    for (const char* message : {"Final wave coming up", "This is the last time you can build",
                                "Next wave will continuously spawn new minions", "Good luck"}) {
        // The four messages appear after 2, 4, 6 and 8 s, well within the 25 s build phase they
        // announce.
        co_await waitSeconds(2);
        push(message);
    }
}

bool GameFlowScript::waitingForOpponentsState() const {
    // A missing data gatherer counts as nothing received yet, which keeps building closed online.
    return online() && !(dataGatherer && dataGatherer->packetReceived);
}

Routine GameFlowScript::CameraMovements() {
    for (;;) {
        const bool single = !online();
        // Looked up again on each pass, because StartFirstStart removes the menu while this
        // routine lives on.
        const bool setupOpen = mainUI && mainUI->findChild("StartGameMenu");
        // Kept for the whole pass, so the wait at the end compares against the state the panels
        // were set from.
        const bool waitingForOpponent = waitingForOpponentsState();
        if (!cameraAt(buildCameraPos) || waitingForOpponent || setupOpen) {
            if (buildOverlayAnimation)
                buildOverlayAnimation->setBool("Buildmode", false);
            if (nextWaveInfoAnimation)
                nextWaveInfoAnimation->setBool("Buildmode", false);
            if (nextWaveBtnAnimation)
                nextWaveBtnAnimation->setBool("Activate", false);
        } else if (waveNumber <= waveTableLength()) {
            if (nextWaveSwipe && single && nextWaveBtnAnimation)
                nextWaveBtnAnimation->setBool("Activate", true);
            if (buildOverlayAnimation)
                buildOverlayAnimation->setBool("Buildmode", true);
            if (nextWaveInfoAnimation)
                nextWaveInfoAnimation->setBool("Buildmode", true);
        }

        const bool workerScreen = cameraAt(workerCameraPos);
        if (sendPanelAnimation) {
            // The wave number is written before the screen flag, so the animator already has the
            // current value when the panel opens.
            if (workerScreen)
                sendPanelAnimation->setInteger("Wave", waveNumber);
            sendPanelAnimation->setBool("WorkerScreen", workerScreen);
        }
        if (sendButtonAnimation)
            sendButtonAnimation->setBool("WorkerScreen", workerScreen);
        if (workerPanelAnimation)
            workerPanelAnimation->setBool("WorkerScreen", workerScreen);

        const bool kingScreen = cameraAt(kingCameraPos);
        if (kingUpgradesAnimation)
            kingUpgradesAnimation->setBool("KingScreen", kingScreen);
        if (kingSpellsAnimation)
            kingSpellsAnimation->setBool("KingScreen", kingScreen);

        GameObject* chatButtonHolder =
            chat && chat->chatButton ? chat->chatButton->gameObject().parent() : nullptr;
        if (cameraAt(multiplayerPos)) {
            if (single) {
                show(noMultiplayerWindow, true);
            } else {
                show(multiplayerInfo, true);
                if (chatButtonHolder)
                    chatButtonHolder->setActive(true);
            }
        } else {
            if (single)
                show(noMultiplayerWindow, false);
            show(multiplayerInfo, false);
            // The call toggles, so it is made only for an open window; otherwise leaving the
            // screen would open the chat.
            if (chat && chat->chatWindowsActive)
                chat->ToggleChatWindow();
            if (chatButtonHolder)
                chatButtonHolder->setActive(false);
        }

        // Each pass uses up frame time. Once the value is 0 or less the routine rests in the wait
        // below until a phase change or another caller raises it again.
        cameraMoveTime -= deltaTime();
        // A swipe request lasts for one pass, whether or not the camera was on the build screen to
        // show the button.
        nextWaveSwipe = false;
        // The opponent's first state may come after the camera has settled: it wakes the
        // routine too, or the build overlay would stay hidden until the next camera move.
        co_await waitUntil([this, waitingForOpponent] {
            return cameraMoveTime > 0 || waitingForOpponentsState() != waitingForOpponent;
        });
    }
}

void GameFlowScript::GiveAllMineralsAtPrematureStart() {
    // Pays only inside a build phase: outside one there is no build time left to pay for.
    if (!alreadyClicked && buildingTime > 0) {
        alreadyClicked = true;
        // Rebuilt on each payout, so workers added since the last one are included.
        workerBehaviours.clear();
        if (workerSpawner) {
            std::vector<WorkerBehaviour*> found;
            workerSpawner->getComponentsInChildren<WorkerBehaviour>(found);
            workerBehaviours.assign(found.begin(), found.end());
        }
        for (const Ref<WorkerBehaviour>& w : workerBehaviours) {
            // A period of 0 or less is skipped, since it would divide by zero below.
            const int period = w->timeBetweenMineralTicks;
            if (period <= 0)
                continue;
            const int wholeSeconds = static_cast<int>(buildingTime);
            // With 17.6 s left, a period of 5 and the next tick in 2 s, this gives 3 whole periods
            // and a remainder of 2. The remainder reaches the next tick, so 4 ticks are paid: at
            // 2, 7, 12 and 17 s. With the next tick in 4 s it would be 3: at 4, 9 and 14 s.
            tickOfMinerals = static_cast<int>(buildingTime / static_cast<float>(period));
            leftTime = wholeSeconds % period;
            // The ticks left are those at timeToNextTick, + period, ... within the build time:
            // the whole periods, and one more when the remainder reaches the next tick.
            if (leftTime >= w->timeToNextTick)
                tickOfMinerals += 1;
            // The pending tick has just been paid, so the worker starts a full period again
            // instead of delivering it a second time.
            w->timeToNextTick = period;
            if (bank)
                bank->AddWood(tickOfMinerals * bank->WoodIncome());
        }
    }
    // Outside the test, so a repeated call still ends the countdown. BuildTimer sees the value on
    // its next frame and moves on to the wave.
    buildingTime = 0;
}

void GameFlowScript::SaveScores() {
    // A difficulty that matches no known level has no key to store under, so nothing is recorded
    // for it.
    std::optional<DifficultyLevel> level = difficultyLevel(difficulty);
    if (!level || !engine().hasSettings())
        return;
    SettingsStore& store = engine().settings();
    const std::string key(difficultyBestWaveKey(*level));
    // Writes only a higher wave, so a shorter match never lowers the stored best.
    if (store.getInt(key) < waveNumber)
        store.setInt(key, waveNumber);
}

void GameFlowScript::SendMinions(const std::vector<int>& sends) {
    RelayRecord record;
    // Keys start at 1: sends[0] goes under key 1 and sends[11] under key 12. A shorter list leaves
    // the remaining keys unset, and entries past the twelfth are not sent.
    for (size_t i = 0; i < 12 && i < sends.size(); ++i)
        record.setInt(static_cast<uint8_t>(i + 1), sends[i]);
    if (network)
        network->SendToOpponent(kOpMercenaries, record);
}

}  // namespace kw
