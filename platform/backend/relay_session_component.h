// The relay session as a component of a scene object: the game configures, connects and sends
// through it, and the session's events run in the component's update, on the main loop.
#pragma once

#include <memory>
#include <vector>

#include "platform/backend/relay_session.h"
#include "platform/core/component_type.h"

namespace kw {

// Holds a real relay session unless a test gives it another (useSession). Events that arrive
// between two frames are delivered in the next update, in the order they came, so every
// callback runs on the main thread between the other components' updates.
class RelaySessionComponent : public Component {
public:
    RelaySessionComponent();
    ~RelaySessionComponent() override;

    void configure(const RelayConnectionRecord& record, RelayCallbacks callbacks);
    void connect();
    void send(int opCode, DeliveryIntent intent, const RelayRecord& data,
              const std::vector<int>& targetPeers);
    void disconnect();
    int peerId() const { return session_->peerId(); }

    void useSession(std::unique_ptr<RelaySession> session);
    RelaySession& session() { return *session_; }

    void update() override;
    void onDestroy() override;

private:
    std::unique_ptr<RelaySession> session_;
};

void registerBackendComponents(TypeRegistry& types);

}  // namespace kw
