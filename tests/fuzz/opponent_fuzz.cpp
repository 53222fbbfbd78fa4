// The game's handling of the opponent's packets in a running online match: each frame of the
// input is read as the relay client reads it, and every packet goes through the relay session's
// delivery to the match's handlers (lane state, mercenaries, ready, chat), as from the wire.
//
// Input: repeated [u8 length][length bytes], each one relay frame. A lane state that says
// "Dead" ends the match, after which the match's handlers ignore every packet; the harness keeps
// such packets back so that one run keeps a match to fuzz.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/console/console.h"
#include "app/runtime/game_runtime.h"
#include "online/network_script.h"
#include "platform/backend/fake_backend.h"
#include "platform/backend/fake_relay_session.h"
#include "platform/backend/relay_frames.h"
#include "platform/backend/relay_session_component.h"
#include "platform/core/log.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace kw;

constexpr int kMe = 1;
constexpr int kOpponent = 2;

// A match scene on Humans against a seated, ready opponent, with stand-ins for the back-end
// and the relay connection.
struct Match {
    log::ScopedSink quiet{[](log::Level, std::string_view) {}};
    std::filesystem::path settingsFile =
        std::filesystem::temp_directory_path() /
        ("kw-fuzz-opponent-" + std::to_string(::getpid()) + ".json");
    FakeBackend backend;
    std::unique_ptr<GameRuntime> runtime;
    std::unique_ptr<Console> console;
    FakeRelaySession* relay = nullptr;
    RelaySessionComponent* session = nullptr;
    NetworkScript* network = nullptr;

    Match() {
        RuntimeOptions options;
        options.contentDir = KW_SHIPPED_CONTENT_DIR;
        options.settingsFile = settingsFile;
        options.seed = 3;
        options.backend = &backend;
        runtime = std::make_unique<GameRuntime>(options);
        console = std::make_unique<Console>(*runtime);
        Engine& engine = runtime->engine();
        GameObject& manager = engine.instantiate(*engine.findTemplate("NetworkManager"));
        manager.setName("NetworkManager");
        engine.dontDestroyOnLoad(manager);
        auto fake = std::make_unique<FakeRelaySession>();
        relay = fake.get();
        session = manager.getComponent<RelaySessionComponent>();
        session->useSession(std::move(fake));
        network = manager.getComponent<NetworkScript>();
        engine.step();
        network->playerName = "Alba";
        network->playerID = "id-alba";
        MatchFoundMessage found;
        found.matchId = "match-1";
        found.host = "relay.example";
        found.port = 7351;
        found.accessToken = "token-of-alba";
        found.participants = {{"id-brann", "Brann", kOpponent}, {"id-alba", "Alba", kMe}};
        network->SetSession(found);
        relay->injectReady(true);
        engine.step();
        run("scene GameScene");
        run("wait /Main UI/StartGameMenu/TeamChooser/Humans.GameObject.activeInHierarchy true 10");
        run("tap-object \"/Main UI/StartGameMenu/TeamChooser/Humans\"");
        run("step 30");
    }
    ~Match() {
        console.reset();
        runtime.reset();
        std::filesystem::remove(settingsFile);
    }
    void run(const std::string& line) {
        if (console->execute(line).contains("error"))
            throw std::runtime_error("the match setup failed at: " + line);
    }
};

bool endsTheMatch(const RelayPacket& packet) {
    return packet.opCode == kOpLaneState && packet.data.getString(13) == "Dead";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Never destroyed at exit, where the object table the match needs may already be gone.
    static Match& match = *new Match;
    static const bool tidy = (std::atexit([] {
                                  std::error_code ignored;
                                  std::filesystem::remove(match.settingsFile, ignored);
                              }),
                              true);
    (void)tidy;
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t length = data[pos++];
        const std::size_t n = length < size - pos ? length : size - pos;
        const auto frame = kw::relay::read(std::span(data + pos, n));
        pos += n;
        if (!frame)
            continue;
        if (const auto* packet = std::get_if<RelayPacket>(&*frame);
            packet && !endsTheMatch(*packet))
            match.relay->injectPacket(*packet);
    }
    match.session->update();
    KW_FUZZ_CHECK(!match.network->matchFinished);
    return 0;
}
