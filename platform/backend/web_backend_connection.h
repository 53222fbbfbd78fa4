// The back-end client in a web page: one browser WebSocket to kingsward-server, speaking the
// same JSON as BackendConnection (backend_wire), kept up by poll() on the page's main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend/backend_client.h"

namespace kw {

// The browser runs the socket on the page's event loop, which also runs the game's frames: its
// events are queued as they come, between frames, and handled in poll(), so answers and pushed
// messages reach the game at the same point of the frame as on the desktop. A lost connection
// fails what is waiting with "connection: LOST", comes back after reconnectDelay (counted from
// poll to poll), and resumes a logged-in session.
class WebBackendConnection : public BackendClient {
public:
    struct Options {
        std::chrono::milliseconds reconnectDelay{2000};
    };

    WebBackendConnection(std::string host, uint16_t port);
    WebBackendConnection(std::string host, uint16_t port, Options options);
    ~WebBackendConnection() override;
    WebBackendConnection(const WebBackendConnection&) = delete;
    WebBackendConnection& operator=(const WebBackendConnection&) = delete;

    // Starts connecting; as BackendConnection::start.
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

    std::string sessionToken() const;

    struct Impl;  // the socket's state; defined in the .cpp so no browser headers leak out

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kw
