// A headless match on the game's own GameScene, with helpers that drive the phases the way the
// scene's controls and the unit deaths would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match/game_flow_script.h"
#include "match/minion_spawner.h"
#include "match/resource_handler.h"
#include "match/send_list.h"
#include "match/worker_behaviour.h"
#include "online/data_gatherer.h"
#include "online/network_script.h"
#include "platform/anim/animator.h"
#include "platform/backend/fake_relay_session.h"
#include "platform/backend/relay_session_component.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "tests/console_game.h"
#include "units/base_behaviour.h"

namespace kw::test {

// How many packets of one op code a session was given to send.
inline int packetsSent(const FakeRelaySession& relay, int opCode) {
    int n = 0;
    for (const FakeRelaySession::Sent& s : relay.sent())
        n += s.opCode == opCode ? 1 : 0;
    return n;
}

class MatchTest : public ConsoleGameTest {
protected:
    void SetUp() override { open(); }

    // A fresh game on GameScene; the match rests in its setup until startMatch().
    void open(uint64_t seed = 7) {
        runtimeOptions.seed = seed;
        startGame();
        ASSERT_EQ(run("scene GameScene"), (Json{{"ok", true}}));
    }

    Json value(const std::string& line) {
        Json answer = run(line);
        EXPECT_TRUE(answer.contains("value")) << line << " -> " << answer.dump();
        return answer.value("value", Json());
    }

    // Presses a button of the worker panel by its handler, as its click listener does.
    void press(const std::string& path, const std::string& operation) {
        EXPECT_EQ(run(fmt::format("call {}.MenuButtonActions.{}", path, operation)),
                  (Json{{"ok", true}}));
    }

    GameFlowScript& flow() { return *object("/GameFlow").getComponent<GameFlowScript>(); }
    ResourceHandler& bank() {
        return *object("/Main UI/ResourcePanel").getComponent<ResourceHandler>();
    }
    NetworkScript& network() { return *object("NetworkManager").getComponent<NetworkScript>(); }
    DataGatherer& gatherer() { return *object("NetworkManager").getComponent<DataGatherer>(); }
    // The relay session of "NetworkManager" replaced by one that keeps what the match sends
    // and delivers what a test injects.
    FakeRelaySession& fakeRelay() {
        auto fake = std::make_unique<FakeRelaySession>();
        FakeRelaySession& kept = *fake;
        object("NetworkManager").getComponent<RelaySessionComponent>()->useSession(std::move(fake));
        return kept;
    }
    std::string textOf(const std::string& path) { return object(path).getComponent<Text>()->text; }
    std::string message() { return textOf("/Main UI/MessageLine/MainText"); }
    Animator& animator(const std::string& path) { return *object(path).getComponent<Animator>(); }
    int tableLength() const { return static_cast<int>(MinionSpawner::wave.size()); }

    std::vector<WorkerBehaviour*> workers() {
        std::vector<WorkerBehaviour*> found;
        object("/WorkerSpawner").getComponentsInChildren<WorkerBehaviour>(found);
        return found;
    }
    std::vector<GameObject*> minionsNamed(const std::string& name) {
        std::vector<GameObject*> out;
        GameObject& alive = object("/MinionsAlive");
        for (int i = 0; i < alive.childCount(); ++i)
            if (alive.child(i)->name() == name && !alive.child(i)->isPendingDestroy())
                out.push_back(alive.child(i));
        return out;
    }

    void startMatch() {
        flow().StartFirstStart();
        engine().step();
    }
    // The player starts the wave now; the build timer notices at its next frame.
    void startWaveNow() {
        flow().GiveAllMineralsAtPrematureStart();
        engine().step();
        ASSERT_TRUE(flow().waveActive);
    }
    // Lets the spawner finish (waves of the scene spawn within a few seconds), then ends the
    // wave as the last minion's death would, until combat kills them itself.
    void finishWave() {
        engine().advance(12);
        bank().MinionsLeft(0);
        flow().StartWaitForOpponent();
        engine().step();
    }
};

}  // namespace kw::test
