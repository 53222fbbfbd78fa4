// The back-end's requests behind one dispatch: it reads the envelope, limits each connection's
// rate, and hands each request or custom event to its domain (accounts and sessions, friends and
// challenges, matchmaking, scores and boards, goods and diamonds). Runs on one event loop, so the
// domains' in-memory state needs no locks. Requests handled in one turn of the loop share one
// commit; their answers and messages wait until it is durable.
#pragma once

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/accounts/password_hasher.h"
#include "server/db/storage.h"
#include "server/relay/relay_hub.h"
#include "server/server_config.h"
#include "server/service/matchmaking.h"
#include "server/service/request.h"
#include "server/service/scores.h"
#include "server/service/sessions.h"
#include "server/service/social.h"
#include "server/service/wallet.h"

namespace kw::server {

class GameService : private Replies {
public:
    using Clock = std::function<int64_t()>;  // milliseconds since the epoch
    using Json = kw::server::Json;

    GameService(boost::asio::io_context& io, const ServerConfig& config, Storage& storage,
                PasswordHasher& hasher, RelayBridge relay, Clock clock);
    ~GameService() override;

    // Has to wait until the relay listens, because its port is known only then. Until this call
    // the stored port is 0.
    void setRelayEndpoint(std::string host, uint16_t port);

    // `address` is the connection's source address, by which password hashing takes turns.
    uint64_t open(std::shared_ptr<ClientLink> link, std::string address = {});
    void handleText(uint64_t client, std::string_view text);
    void close(uint64_t client);
    // The relay decided a match; ratings move here, once.
    void matchOutcome(const RelayOutcome& outcome);
    // Keeps what only memory holds that must outlive a stop (the time of open sessions).
    void shutdown();

private:
    using RequestHandler = std::function<void(Request&)>;
    using EventHandler = std::function<void(const Request&, const std::string& key,
                                            const std::string& user, const nlohmann::json& a)>;

    // Holds its own copies of the text, name and request id, because the Request may be gone when
    // the outbox is flushed.
    struct Outgoing {
        uint64_t client;
        std::string text;
        bool isAnswer;
        std::string name;
        Json requestId;
    };

    // Replies
    void answer(const Request& r, Json body) override;
    void send(uint64_t connection, const Json& message) override;
    void carryOut(const Request& r, const std::function<void()>& work) override;
    void write(const char* what, const std::function<void()>& work) override;

    void openBatch();
    void flushBatch();
    void sendText(uint64_t client, std::string text, const Request* answering);
    void dispatch(Request& r);
    void event(Request& r);

    boost::asio::io_context& io_;
    Storage& storage_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool batchOpen_ = false;
    std::vector<Outgoing> outbox_;

    Sessions sessions_;
    Wallet wallet_;
    Scores scores_;
    Social social_;
    Matchmaking matchmaking_;
    std::unordered_map<std::string, RequestHandler> requests_;
    std::unordered_map<std::string, EventHandler> events_;
};

}  // namespace kw::server
