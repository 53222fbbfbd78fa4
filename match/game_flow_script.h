// The match controller: first start, build phases, waves, the wait for the opponent, and the
// panels of the camera screens.
#pragma once

#include <initializer_list>

#include <string>
#include <vector>
#include "menus/currency.h"

#include <glm/vec3.hpp>

#include "platform/core/component_type.h"

namespace kw {

class Animator;
class Camera;
class ChatHandler;
class ClickHandler;
class DataGatherer;
class DragHandler;
class NetworkScript;
class ResourceHandler;
class Text;
class TextAnimation;
class WorkerBehaviour;
struct Minions;

// On "GameFlow". After its start the match rests until match setup calls StartFirstStart; from
// then on its routines run the phases:
//
//   FirstStart -> BuildTimer -> WaveMode/WaveSpawner -> (minions left reach 0) WaitForOpponent
//   -> BuildMode -> BuildTimer (+ WaitToActivateNewGrid) -> ...
//
// beside CameraMovements (the panels of the screen the camera is on) and GameTime (the match
// clock). Waves 1 to L come from the wave table of MinionSpawner; later waves repeat its last
// entry with growing strength after a 5 s pause without building. Every wait counts game time.
class GameFlowScript : public Component {
public:
    std::vector<Ref<GameObject>> mindcontrolledUnits;
    float gameTime = 0;
    int waveNumber = 0;
    int spawnInterval = 5;
    float buildingTime = 0;
    float difficulty = 1;
    glm::vec3 spawnArea{109.0f, 3.0f, 20.0f};
    Ref<Animator> buildOverlayAnimation;
    Ref<Animator> sendPanelAnimation;
    Ref<Animator> sendButtonAnimation;
    Ref<Animator> nextWaveBtnAnimation;
    Ref<Animator> kingUpgradesAnimation;
    Ref<Animator> kingSpellsAnimation;
    // The worker buttons ("WorkerPanel", bool "WorkerScreen") belong to the worker screen and the
    // next-wave info button ("NextWaveInfoBtn", bool "Buildmode") to the build screen.
    Ref<Animator> workerPanelAnimation;
    Ref<Animator> nextWaveInfoAnimation;
    Ref<GameObject> workerSpawner;
    Ref<GameObject> sendOverlay;
    Ref<GameObject> multiplayerInfo;
    Ref<GameObject> noMultiplayerWindow;
    Ref<GameObject> waitForOpponentWindow;
    Ref<GameObject> waitForOppFinishWindow;
    Ref<GameObject> mainUI;
    Ref<Animator> cameraAnimation;  // the main camera's controller
    Ref<GameObject> currentGrid;
    Ref<GameObject> oldGrid;
    glm::vec3 buildCameraPos{113.0f, 90.0f, 155.0f};
    glm::vec3 workerCameraPos{57.0f, 65.0f, 170.0f};
    glm::vec3 kingCameraPos{35.1f, 97.0f, 489.2f};
    glm::vec3 multiplayerPos{264.2f, 105.9f, 265.0f};
    Ref<GameObject> minionListInHierarchy;
    Ref<ResourceHandler> bank;
    Ref<ClickHandler> click;
    Ref<ChatHandler> chat;
    Ref<Text> enemiesText1;
    Ref<Text> enemiesText2;
    Ref<GameObject> spawningText;
    bool legionniareAggro = false;
    Ref<TextAnimation> mainTextAnimation;
    Ref<GameObject> wavePanel;
    std::vector<Ref<GameObject>> DeadLegionnaires;
    std::string currentTeam = "Not yet chosen";
    bool waveActive = false;
    Ref<DragHandler> objectDragged;
    std::string minionsLeft = "0";
    Ref<NetworkScript> network;
    Ref<DataGatherer> dataGatherer;
    bool alreadySwitchToKingCameraOnce = false;
    Ref<Camera> mainCam;
    int enemiesKilled = 0;
    int enemiesLeaked = 0;
    int oreCollected = 0;
    bool nextWaveSwipe = false;
    float cameraMoveTime = 1;
    std::vector<Ref<WorkerBehaviour>> workerBehaviours;
    int tickOfMinerals = 0;
    int leftTime = 0;
    bool alreadyClicked = false;

    static void describe(TypeBuilder<GameFlowScript>& t);

    void start() override;

    void StartFirstStart();
    void StartWaitForOpponent();
    // Pays the ore the workers would have brought in the rest of the build phase (once per
    // build phase) and ends the build phase.
    void GiveAllMineralsAtPrematureStart();
    void KillMindcontrolledUnits();
    // Records the best wave reached on the current difficulty in the settings store.
    void SaveScores();
    // Sends the player's mercenary counts (12 kinds) to the opponent.
    void SendMinions(const std::vector<int>& sends);
    void WaveMode();
    void BuildMode();

    Routine FirstStart();
    Routine GameTime();
    Routine BuildTimer();
    Routine WaveSpawner();
    Routine WaitForOpponent();
    Routine WaitToActivateNewGrid();
    Routine InfiniteWaveText();
    Routine CameraMovements();

    int WaveNumber() const { return waveNumber; }
    void WaveNumber(int v) { waveNumber = v; }
    float Difficulty() const { return difficulty; }
    void Difficulty(float v) { difficulty = v; }
    float BuildingTime() const { return buildingTime; }
    void BuildingTime(float v) { buildingTime = v; }
    float CameraMoveTime() const { return cameraMoveTime; }
    void CameraMoveTime(float v) { cameraMoveTime = v; }
    bool NextWaveSwipe() const { return nextWaveSwipe; }
    void NextWaveSwipe(bool v) { nextWaveSwipe = v; }
    int EnemiesKilled() const { return enemiesKilled; }
    void EnemiesKilled(int v) { enemiesKilled = v; }
    int EnemiesLeaked() const { return enemiesLeaked; }
    void EnemiesLeaked(int v) { enemiesLeaked = v; }
    int OreCollected() const { return oreCollected; }
    void OreCollected(int v) { oreCollected = v; }
    std::vector<Ref<GameObject>>& MindcontrolledUnits() { return mindcontrolledUnits; }
    void MindcontrolledUnits(std::vector<Ref<GameObject>> v) { mindcontrolledUnits = std::move(v); }

    // The length of the wave table (L): waves beyond it are infinite waves.
    static int waveTableLength();

private:
    bool online() const;
    // Online, before the opponent's first lane state: building stays closed.
    bool waitingForOpponentsState() const;
    bool cameraAt(glm::vec3 position) const;
    // A message, with the icons of the currencies it spends or earns.
    void push(const std::string& text, std::initializer_list<Currency> currencies = {});
    void sendReady();
    void openBuilding();
    void setMinionsLeftAlpha(float alpha);
    // Places a copy of `original` at a random spot of the spawn area under "MinionsAlive",
    // with its template's name.
    GameObject* spawnAtPortal(const GameObject& original);
    void spawnCounted(const GameObject& original);

    bool firstStartCalled_ = false;
    RoutineHandle spawner_;
    RoutineHandle waitForOpponent_;
};

}  // namespace kw
