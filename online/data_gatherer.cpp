// The lane-state exchange of an online match, the opponent panel, and the end of the match.
#include "online/data_gatherer.h"

#include <cmath>

#include "match/game_flow_script.h"
#include "match/resource_handler.h"
#include "match/send_list.h"
#include "menus/window_helpers.h"
#include "online/lane_state.h"
#include "online/network_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "units/base_behaviour.h"

namespace kw {

using menu::findBelow;

namespace {

constexpr double kStateInterval = 0.25;  // game seconds between two state packets
// Keys 1 to 12 of the mercenary packet; updateSendList looks at no others.
constexpr int kMercenaryKinds = 12;
// No wave takes more of one kind than a player could buy with a whole match's ore; a larger
// count is the opponent's error and is cut, not spawned by the million.
constexpr int32_t kMostOfOneKind = 200;

// A null root, a missing object or an object without a Text gives null, so lookUpPanel can call
// this without checks of its own.
Text* textBelow(const GameObject* root, std::string_view name) {
    GameObject* o = root ? findBelow(*root, name) : nullptr;
    return o ? o->getComponent<Text>() : nullptr;
}

void setText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.get())
        t->text = value;
}

// Shows `value` when the opponent's text had its key's shape; a bad text leaves the last one.
void showChecked(const Ref<Text>& text, const std::optional<std::string>& value) {
    if (value)
        setText(text, *value);
}

// Does nothing when the screen, the path or its Text is missing, which lets fillEndScreen fill its
// lines without testing each one.
void setChildText(GameObject* screen, std::string_view path, const std::string& value) {
    GameObject* o = screen ? screen->findChild(path) : nullptr;
    if (Text* t = o ? o->getComponent<Text>() : nullptr)
        t->text = value;
}

}  // namespace

// "SendInfo" is registered as a routine under the same string that LoadMultiplayer passes to
// startRoutine; the two must stay equal. pendingResult_ is not registered.
void DataGatherer::describe(TypeBuilder<DataGatherer>& t) {
    t.field("opponentCollected", &DataGatherer::opponentCollected)
        .field("opponentLeaks", &DataGatherer::opponentLeaks)
        .field("opponentKills", &DataGatherer::opponentKills)
        .field("playerName", &DataGatherer::playerName)
        .field("currentTeam", &DataGatherer::currentTeam)
        .field("minionsAlive", &DataGatherer::minionsAlive)
        .field("netWorth", &DataGatherer::netWorth)
        .field("woodIncome", &DataGatherer::woodIncome)
        .field("goldIncome", &DataGatherer::goldIncome)
        .field("kingMaxHP", &DataGatherer::kingMaxHP)
        .field("kingHP", &DataGatherer::kingHP)
        .field("kingAttack", &DataGatherer::kingAttack)
        .field("kingReg", &DataGatherer::kingReg)
        .field("kingAbility", &DataGatherer::kingAbility)
        .field("sends", &DataGatherer::sends)
        .field("bank", &DataGatherer::bank)
        .field("king", &DataGatherer::king)
        .field("gameFlow", &DataGatherer::gameFlow)
        .field("pName", &DataGatherer::pName)
        .field("team", &DataGatherer::team)
        .field("mercenariesLeft", &DataGatherer::mercenariesLeft)
        .field("minionsLeft", &DataGatherer::minionsLeft)
        .field("networthCount", &DataGatherer::networthCount)
        .field("incomeCount", &DataGatherer::incomeCount)
        .field("workerCount", &DataGatherer::workerCount)
        .field("kingHPReg", &DataGatherer::kingHPReg)
        .field("kingHealth", &DataGatherer::kingHealth)
        .field("kingDamage", &DataGatherer::kingDamage)
        .field("surrendered", &DataGatherer::surrendered)
        .field("gameOverScreen", &DataGatherer::gameOverScreen)
        .field("mainUI", &DataGatherer::mainUI)
        .field("multiplayerInfo", &DataGatherer::multiplayerInfo)
        .field("network", &DataGatherer::network)
        .field("sendOverlay", &DataGatherer::sendOverlay)
        .field("packetReceived", &DataGatherer::packetReceived)
        .field("ready", &DataGatherer::ready)
        .field("sendList", &DataGatherer::sendList)
        .operation("LoadMultiplayer", &DataGatherer::LoadMultiplayer)
        .operation("GetMercenariesLeft", &DataGatherer::GetMercenariesLeft)
        .operation("SinglePlayerUpdate", &DataGatherer::SinglePlayerUpdate)
        .operation("GameOver", &DataGatherer::GameOver)
        .routine("SendInfo", &DataGatherer::SendInfo);
}

void DataGatherer::LoadMultiplayer() {
    // A SendInfo left from an earlier match would otherwise run beside the new one and double the
    // packets.
    stopAllRoutines();
    Engine& e = engine();
    bank = componentOf<ResourceHandler>(e.find("ResourcePanel"));
    king = componentOf<BaseBehaviour>(e.find("King"));
    gameFlow = componentOf<GameFlowScript>(e.find("GameFlow"));
    network = gameObject().getComponent<NetworkScript>();
    mainUI = e.findWithTag("MainUI");
    // Has to come after mainUI is set, which it searches, and before pName is written below.
    lookUpPanel();
    NetworkScript* n = network.get();
    // Offline, the references above are still filled, because SinglePlayerUpdate needs them, but
    // no state packets are sent.
    if (!n || !n->multiplayer)
        return;
    setText(pName, n->opponentName);
    // GameOver has already recorded this result and set matchFinished, so calling it again would
    // return at once; just the end screen is still owed. SendInfo is not started for a match that
    // is over.
    if (pendingResult_) {
        const bool won = *pendingResult_;
        pendingResult_.reset();
        fillEndScreen(won);
        return;
    }
    startRoutine("SendInfo");
}

void DataGatherer::lookUpPanel() {
    // The panel is hidden until the camera reaches the multiplayer screen, so it is searched
    // below the interface rather than found among active objects.
    GameObject* ui = mainUI.get();
    // If the panel object is missing, the texts are searched below the whole interface. Without an
    // interface each lookup gives null, which also drops the references of an earlier match.
    multiplayerInfo = ui ? findBelow(*ui, "MultiplayerInfo") : nullptr;
    const GameObject* panel = multiplayerInfo ? multiplayerInfo.get() : ui;
    pName = textBelow(panel, "PlayerName");
    team = textBelow(panel, "TeamText");
    mercenariesLeft = textBelow(panel, "MercenariesLeftCount");
    minionsLeft = textBelow(panel, "MinionsLeftCount");
    networthCount = textBelow(panel, "NetworthCount");
    incomeCount = textBelow(panel, "IncomeCount");
    workerCount = textBelow(panel, "WorkerCountCount");
    kingHPReg = textBelow(panel, "KingHPRegText");
    kingHealth = textBelow(panel, "KingHPText");
    kingDamage = textBelow(panel, "KingDamageText");
}

// Counts objects, not colliders: of three tagged objects, one with two boxes, one with one box and
// one with none, the result is "2".
std::string DataGatherer::GetMercenariesLeft() const {
    int n = 0;
    for (GameObject* o : engine().findAllWithTag("Legionnaire"))
        for (Collider* c : o->getComponents<Collider>())
            if (c->shapeFields().kind == CollisionShapeKind::Box) {
                ++n;
                // Stops at the first box so that an object with several is counted once.
                break;
            }
    return std::to_string(n);
}

// Builds the texts for both uses: SendInfo adds the alive key and sends them, SinglePlayerUpdate
// shows them locally. The formats must stay in step with the readers in lane_state.cpp, which
// refuse other shapes, and the opponent's panel would then keep its old text.
RelayRecord DataGatherer::lanePacket() const {
    RelayRecord p;
    const GameFlowScript* flow = gameFlow.get();
    const ResourceHandler* ledger = bank.get();
    const BaseBehaviour* k = king.get();
    // The fallback is itself on the list that lane::team accepts, so it is shown on the other side
    // like a real team.
    p.setString(lane::kTeam, flow ? flow->currentTeam : "Not yet chosen");
    const int alive = ledger ? ledger->MinionsLeft() : 0;
    p.setString(lane::kMinionsAlive, std::to_string(alive));
    p.setString(lane::kNetworth, std::to_string(ledger ? ledger->Networth() : 0));
    // Workers and wood income share one text: 5 workers and an income of 40 give "5/40", which
    // lane::countPair splits at the slash.
    p.setString(lane::kWorkers, fmt::format("{}/{}", ledger ? ledger->Workers() : 0,
                                            ledger ? ledger->WoodIncome() : 0));
    p.setString(lane::kGoldIncome, std::to_string(ledger ? ledger->Income() : 0));
    // Without a King these three keys are left out; the receiver finds no text for them and leaves
    // its last figures standing.
    if (k) {
        // The cast drops the fraction, so 57.8 of 100 is sent as "57/100". lane::health refuses a
        // current value that is not whole, while the maximum may have decimals.
        p.setString(lane::kKingHealth, fmt::format("{}/{}", static_cast<int64_t>(k->hitpoint),
                                                   lane::number(k->maxHitPoint)));
        // The separator is a plus with a space on both sides, as in "25 + 5"; lane::damage splits
        // at exactly that.
        p.setString(lane::kKingDamage,
                    lane::number(k->baseDamage) + " + " + lane::number(k->bonusDamage));
        p.setString(lane::kKingRegen, lane::number(k->hpReg) + "/Second");
    }
    p.setString(lane::kMercenaries, GetMercenariesLeft());
    p.setString(lane::kOreCollected, std::to_string(flow ? flow->OreCollected() : 0));
    p.setString(lane::kKills, std::to_string(flow ? flow->EnemiesKilled() : 0));
    // Minions still alive count as leaks for now: 3 leaked and 2 alive are sent as "5", and the
    // figure falls again as the living ones die. fillEndScreen uses the same sum for the player.
    p.setString(lane::kLeaks, std::to_string((flow ? flow->EnemiesLeaked() : 0) + alive));
    return p;
}

Routine DataGatherer::SendInfo() {
    // The first packet leaves one interval after the start, not at once.
    co_await waitSeconds(kStateInterval);
    for (;;) {
        RelayRecord packet = lanePacket();
        const BaseBehaviour* k = king.get();
        // A blow that leaves the King at exactly 0 kills it too: it never regenerates from
        // there, so waiting for a value below 0 would leave the match running for good.
        const bool dead = (k && (k->hitpoint < 0 || k->alreadyDiedOnce)) || surrendered;
        packet.setString(lane::kAlive, dead ? "Dead" : "Alive");
        // The end is settled here first, so the "Dead" packet leaves with the result already
        // recorded; game time then stands still and this routine does not wake again.
        if (dead)
            GameOver(false);
        // Comes after GameOver on purpose: the losing side must still send "Dead", since that text
        // is what makes the opponent's updateData declare the win.
        if (NetworkScript* n = network.get())
            n->SendToOpponent(kOpLaneState, packet);
        co_await waitSeconds(kStateInterval);
    }
}

// Takes over one state packet of the opponent. The keys are independent: a missing or malformed
// one leaves its own figure as it was and does not hold up the others.
void DataGatherer::updateData(const RelayRecord& packet) {
    // In another scene the whole packet is dropped, "Dead" included, and packetReceived stays as
    // it was.
    if (engine().activeScene().name() != "GameScene")
        return;
    packetReceived = true;
    auto text = [&packet](int key) { return packet.getString(static_cast<uint8_t>(key)); };
    // Passes a key's text through its lane reader; a missing key and a refused text both give
    // nothing. The reader writes the value anew, so "007" is shown as "7" and "12x" is not shown.
    auto checked = [&text](int key, auto read) -> std::optional<std::string> {
        std::optional<std::string> raw = text(key);
        return raw ? read(*raw) : std::nullopt;
    };
    showChecked(team, checked(lane::kTeam, lane::team));
    // Goes to two places, the panel and the match flow, whose wave end waits for this count; a
    // refused text changes neither.
    if (std::optional<std::string> alive = checked(lane::kMinionsAlive, lane::count)) {
        setText(minionsLeft, *alive);
        if (GameFlowScript* flow = gameFlow.get())
            flow->minionsLeft = *alive;
    }
    showChecked(networthCount, checked(lane::kNetworth, lane::count));
    showChecked(workerCount, checked(lane::kWorkers, lane::countPair));
    showChecked(incomeCount, checked(lane::kGoldIncome, lane::count));
    showChecked(kingHealth, checked(lane::kKingHealth, lane::health));
    showChecked(kingDamage, checked(lane::kKingDamage, lane::damage));
    showChecked(kingHPReg, checked(lane::kKingRegen, lane::regeneration));
    showChecked(mercenariesLeft, checked(lane::kMercenaries, lane::count));
    // These three totals have no line on the panel; they are kept as text until fillEndScreen
    // writes them.
    if (auto v = checked(lane::kOreCollected, lane::count))
        opponentCollected = *v;
    if (auto v = checked(lane::kKills, lane::count))
        opponentKills = *v;
    if (auto v = checked(lane::kLeaks, lane::count))
        opponentLeaks = *v;
    // Handled last, so the end screen shows the figures that came with this very packet. A missing
    // key does not compare equal to "Dead" and leaves the match running.
    if (text(lane::kAlive) == "Dead") {
        log::info("YOU WIN!!");
        GameOver(true);
    }
}

void DataGatherer::PlayerReady(const RelayRecord& packet) {
    // Another text leaves the flag alone instead of clearing it; it goes back to false through
    // Ready(false).
    if (packet.getString(1) == "ready")
        ready = true;
}

void DataGatherer::updateSendList(const RelayRecord& packet) {
    sendOverlay = componentOf<SendList>(engine().findWithTag("sendOverlay"));
    // Emptied before the overlay is tested, so without an overlay the list ends up empty and does
    // not repeat the previous packet's mercenaries.
    sendList.clear();
    const SendList* overlay = sendOverlay.get();
    if (!overlay)
        return;
    const std::vector<Ref<GameObject>>& kinds = overlay->sendList;
    for (int key = 1; key <= kMercenaryKinds; ++key) {
        std::optional<int32_t> count = packet.getInt(static_cast<uint8_t>(key));
        // A kind the panel does not offer cannot be spawned; its count is dropped.
        if (!count || static_cast<size_t>(key) > kinds.size())
            continue;
        // A count of 5000 becomes 200. A negative count passes through min unchanged, and the loop
        // below then does not run.
        const int32_t n = std::min(*count, kMostOfOneKind);
        // Keys start at 1 and the list at 0: key 3 with a count of 2 appends kinds[2] twice.
        for (int32_t i = 0; i < n; ++i)
            sendList.push_back(kinds[static_cast<size_t>(key) - 1]);
    }
}

// Shows the lane's own figures through the same texts that would be sent, without sending them.
// They need no lane reader, as lanePacket wrote them here. Without a King its three lines keep
// their text.
void DataGatherer::SinglePlayerUpdate() {
    const RelayRecord own = lanePacket();
    auto show = [&own](const Ref<Text>& text, int key) {
        if (auto v = own.getString(static_cast<uint8_t>(key)))
            setText(text, *v);
    };
    show(team, lane::kTeam);
    show(minionsLeft, lane::kMinionsAlive);
    show(networthCount, lane::kNetworth);
    show(workerCount, lane::kWorkers);
    show(incomeCount, lane::kGoldIncome);
    show(kingHealth, lane::kKingHealth);
    show(kingDamage, lane::kKingDamage);
    show(kingHPReg, lane::kKingRegen);
}

// Reached from SendInfo on a loss and from updateData on a win. The result is recorded first, then
// shown or kept for later, and the back-end calls come last, so the end of the match does not
// depend on them.
void DataGatherer::GameOver(bool won) {
    // network is filled by LoadMultiplayer; if the match ends before that, the script is taken
    // from this same object.
    NetworkScript* n = network ? network.get() : gameObject().getComponent<NetworkScript>();
    // One end per match, whichever of "Dead", a lost opponent or a lost connection comes first.
    if (n && n->matchFinished)
        return;
    log::info("Saving stats");
    if (n) {
        // Set before the score is saved, so a second call arriving from there on returns at the
        // check above.
        n->matchFinished = true;
        n->SaveMultiplayerScore(won);
    }
    engine().settings().setInt("matchRecorded", NetworkScript::kMatchRecorded);

    // Without the match scene there is no screen to fill. The result waits in pendingResult_ and
    // game time is not stopped here; LoadMultiplayer does both through fillEndScreen.
    if (mainUI && engine().activeScene().name() == "GameScene")
        fillEndScreen(won);
    else
        pendingResult_ = won;

    // A null script also gives a null back-end, so the return below covers both and n can be used
    // freely in the calls after it.
    BackendClient* backend = n ? n->backend : nullptr;
    if (!backend)
        return;
    // Each answer is only logged: the result is recorded whatever becomes of these.
    auto leave = [backend](const char* eventKey, EventAttributes attributes, std::string done,
                           std::string failed) {
        // The two messages are moved into the callback, which then owns them and can run after
        // this function has returned.
        backend->logEvent(
            eventKey, attributes,
            [done = std::move(done), failed = std::move(failed)](const BackendResponse& answer) {
                if (answer.hasErrors())
                    log::info("{} {}", failed, answer.errorsText);
                else
                    log::info("{}", done);
            });
    };
    // The three events go out one after another, and none of them waits in this code for the
    // answer to the one before.
    leave("leaveChallenge", {{"challengeId", n->ChallengeID()}}, "challenge left succesfully",
          "problem leaving challenge");
    leave("endChallenge", {{"challengeId", n->ChallengeID()}}, "Challenge ended",
          "problem ending challenge");
    leave("leaveMatch", {{"playerid", n->playerID}, {"matchid", n->matchID}}, "Left Match",
          "Problems leaving match");
}

// Called by GameOver, or by LoadMultiplayer for a result that came too early. Missing parts of the
// screen are skipped, yet time is stopped in either case.
void DataGatherer::fillEndScreen(bool won) {
    GameObject* ui = mainUI.get();
    GameObject* screen = ui ? ui->findChild("GameOverScreen") : nullptr;
    gameOverScreen = screen;
    if (screen)
        screen->setActive(true);
    // The windows of a running match would lie over the end screen.
    for (const char* name : {"WaitForOpponentWindow", "WaitForOppFinish"})
        if (GameObject* w = ui ? ui->findChild(name) : nullptr)
            w->setActive(false);

    const NetworkScript* n = network.get();
    // The opponent's last reported totals, or "0" if no valid figure came in.
    setChildText(screen, "StatsBoard/Stats/OreCollectedOpponent", opponentCollected);
    setChildText(screen, "StatsBoard/Stats/MinionsKilledOpponent", opponentKills);
    setChildText(screen, "StatsBoard/Stats/MinionsLeakedOpponent", opponentLeaks);
    setChildText(screen, "StatsBoard/StatsPlayerName/WinPlayer", n ? n->playerName : "");
    setChildText(screen, "StatsBoard/StatsOpponentName/WinOpponent", n ? n->opponentName : "");
    // The player's own figures beside the opponent's, from the same counters the state
    // packet reports.
    if (const GameFlowScript* flow = gameFlow.get()) {
        const int alive = bank ? bank->MinionsLeft() : 0;
        setChildText(screen, "StatsBoard/Stats/OreCollectedPlayer",
                     std::to_string(flow->OreCollected()));
        setChildText(screen, "StatsBoard/Stats/MinionsKilledPlayer",
                     std::to_string(flow->EnemiesKilled()));
        setChildText(screen, "StatsBoard/Stats/MinionsLeakedPlayer",
                     std::to_string(flow->EnemiesLeaked() + alive));
    }
    GameObject* title = screen ? findBelow(*screen, "VictoryOrDefeatText") : nullptr;
    if (Text* t = title ? title->getComponent<Text>() : nullptr)
        t->text = won ? "Victory!" : "Defeat";
    GameObject* cont = screen ? findBelow(*screen, "ContinueBtn") : nullptr;
    // Written for both outcomes, so it does not matter how the scene left the button: usable after
    // a win, not after a defeat.
    if (Button* b = cont ? cont->getComponent<Button>() : nullptr)
        b->interactable = won;
    // A loss found by SendInfo reaches this line from inside that routine, which still has its
    // "Dead" packet to send, so the routines are left running then. On a win there is nothing more
    // to report.
    if (won)
        stopAllRoutines();
    // SendInfo waits in game time, so at 0 its next wait does not end and no further packets
    // follow.
    engine().clock().timeScale = 0;
}

}  // namespace kw
