// The back-end client over the network: one WebSocket to kingsward-server, kept up in the
// background, with answers and messages handed to the game in poll(). The same client runs on
// the desktop and in a web page; only the socket under it differs (message_socket.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend/backend_client.h"

namespace kw {

class MessageSocket;

// Requests are sent, answered and failed on the main thread, from poll(): a request made with no
// connection up is answered "connection: UNAVAILABLE", and one still waiting when the connection
// is lost "connection: LOST", both in a later poll, never from inside the call. A lost connection
// comes back after reconnectDelay and resumes a logged-in session.
class BackendConnection : public BackendClient {
public:
    struct Options {
        std::chrono::milliseconds reconnectDelay{2000};
    };

    BackendConnection(std::string host, uint16_t port);
    BackendConnection(std::string host, uint16_t port, Options options);
    // Over the given socket (for tests, a scripted one); it is opened by start().
    BackendConnection(std::string host, uint16_t port, std::unique_ptr<MessageSocket> socket);
    ~BackendConnection() override;
    BackendConnection(const BackendConnection&) = delete;
    BackendConnection& operator=(const BackendConnection&) = delete;

    // Starts connecting; the connection comes back by itself after a loss, and a session that
    // was authenticated is resumed on the new connection.
    void start();

    bool available() const override;
    bool authenticated() const override;

    void authenticate(const std::string& userName, const std::string& password,
                      Callback<AuthenticationResponse> done) override;
    void registerAccount(const std::string& displayName, const std::string& password,
                         const std::string& userName, Callback<RegistrationResponse> done) override;
    void resumeSession(const std::string& authToken,
                       Callback<AuthenticationResponse> done) override;
    void accountDetails(Callback<AccountDetailsResponse> done) override;
    void logEvent(const std::string& eventKey, const EventAttributes& attributes,
                  Callback<BackendResponse> done) override;
    void buyVirtualGood(const std::string& shortCode, int quantity,
                        const std::string& currencyShortCode,
                        Callback<BackendResponse> done) override;
    void matchmaking(const MatchmakingRequest& request, Callback<BackendResponse> done) override;
    void createChallenge(const ChallengeRequest& request,
                         Callback<ChallengeResponse> done) override;
    void acceptChallenge(const std::string& challengeInstanceId,
                         Callback<BackendResponse> done) override;
    void declineChallenge(const std::string& challengeInstanceId,
                          Callback<BackendResponse> done) override;
    void leaderboardData(const std::string& leaderboardShortCode, int entryCount,
                         Callback<LeaderboardDataResponse> done) override;
    void leaderboardEntries(const std::vector<std::string>& leaderboards,
                            Callback<BackendResponse> done) override;
    void logOut() override;
    void poll() override;

    // The token of the current session ("" when none), for a game that keeps it across runs.
    std::string sessionToken() const;

    struct Impl;  // defined in the .cpp so that the wire's JSON stays out of this header

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kw
