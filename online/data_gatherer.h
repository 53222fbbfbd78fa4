// The link between the two lanes of an online match: this lane's state sent four times a
// second, the opponent's shown on the multiplayer screen, its ready packet and mercenaries for
// the match flow, and the end of the match.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/relay_record.h"
#include "platform/core/component_type.h"

namespace kw {

class BaseBehaviour;
class GameFlowScript;
class NetworkScript;
class ResourceHandler;
class SendList;
class Text;

// On "NetworkManager", so the opponent's ready flag and last figures outlive a scene load. Per
// match: LoadMultiplayer (when the match scene starts) -> the ready handshake of the match flow
// -> state packets both ways every 0.25 s of game time -> one side's "Dead" -> GameOver on both
// sides, which stops game time.
class DataGatherer : public Component {
public:
    // The opponent's ore collected, leaks and kills as last reported.
    std::string opponentCollected = "0";
    std::string opponentLeaks = "0";
    std::string opponentKills = "0";
    // Kept for the scene data that names them; nothing reads them.
    std::string playerName;
    std::string currentTeam;
    std::string minionsAlive;
    std::string netWorth;
    std::string woodIncome;
    std::string goldIncome;
    std::string kingMaxHP;
    std::string kingHP;
    std::string kingAttack;
    std::string kingReg;
    std::string kingAbility;
    std::vector<Ref<GameObject>> sends;
    Ref<ResourceHandler> bank;
    Ref<BaseBehaviour> king;
    Ref<GameFlowScript> gameFlow;
    // The opponent panel of the multiplayer screen.
    Ref<Text> pName;
    Ref<Text> team;
    Ref<Text> mercenariesLeft;
    Ref<Text> minionsLeft;
    Ref<Text> networthCount;
    Ref<Text> incomeCount;
    Ref<Text> workerCount;
    Ref<Text> kingHPReg;
    Ref<Text> kingHealth;
    Ref<Text> kingDamage;
    // Set by the in-match menu's surrender: the next state tick reports the match lost.
    bool surrendered = false;
    Ref<GameObject> gameOverScreen;
    Ref<GameObject> mainUI;
    Ref<GameObject> multiplayerInfo;
    Ref<NetworkScript> network;
    Ref<SendList> sendOverlay;
    bool packetReceived = false;
    bool ready = false;
    std::vector<Ref<GameObject>> sendList;

    static void describe(TypeBuilder<DataGatherer>& t);

    bool Ready() const { return ready; }
    void Ready(bool value) { ready = value; }

    // Called by the match flow when the match scene starts, online or not: ends the routines of
    // an earlier match, looks up this match's objects and, online, starts SendInfo.
    void LoadMultiplayer();
    // Every 0.25 s of game time: this lane's state to the opponent, "Dead" once the King has
    // fallen below 0 hit points or the player has surrendered.
    Routine SendInfo();
    // Op 2: the opponent's state onto the panel and the minions-left count the wave end waits
    // for; "Dead" wins the match. Only in the match scene.
    void updateData(const RelayRecord& packet);
    // Op 3: int key k (1 to 12) holds how many of mercenary kind k - 1 the opponent sent; the
    // list is rebuilt from each packet.
    void updateSendList(const RelayRecord& packet);
    // Op 4: the opponent is ready when string key 1 reads "ready".
    void PlayerReady(const RelayRecord& packet);
    // Legionnaire-tagged objects with a box-shaped body, as decimal text.
    std::string GetMercenariesLeft() const;
    // The player's own state on the opponent panel.
    void SinglePlayerUpdate();
    // Ends the online match once: the end screen, the result to the back-end, time stopped,
    // and the match and challenge left on the back-end.
    void GameOver(bool won);

private:
    // The state packet of this lane as it stands now.
    RelayRecord lanePacket() const;
    void lookUpPanel();
    void fillEndScreen(bool won);

    // A result that came before the match scene was there to show it (the opponent left while
    // the scene was still loading); LoadMultiplayer shows it.
    std::optional<bool> pendingResult_;
};

}  // namespace kw
