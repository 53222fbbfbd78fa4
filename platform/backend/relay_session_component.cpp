// The relay session component.
#include "platform/backend/relay_session_component.h"

#include "platform/backend/ws_relay_session.h"

namespace kw {

// A real session exists from the start and useSession() ignores null, so session_ is never null
// and the forwarding methods need no check.
RelaySessionComponent::RelaySessionComponent() : session_(std::make_unique<WsRelaySession>()) {}

RelaySessionComponent::~RelaySessionComponent() = default;

void RelaySessionComponent::configure(const RelayConnectionRecord& record,
                                      RelayCallbacks callbacks) {
    session_->configure(record, std::move(callbacks));
}

void RelaySessionComponent::connect() {
    session_->connect();
}

void RelaySessionComponent::send(int opCode, DeliveryIntent intent, const RelayRecord& data,
                                 const std::vector<int>& targetPeers) {
    session_->send(opCode, intent, data, targetPeers);
}

void RelaySessionComponent::disconnect() {
    session_->disconnect();
}

// Replacing the session destroys the old one. Do this before configure(), because the connection
// record and callbacks given to the old session are not carried over.
void RelaySessionComponent::useSession(std::unique_ptr<RelaySession> session) {
    if (session)
        session_ = std::move(session);
}

// Session callbacks run from this poll, so no events arrive while the component is not being
// updated.
void RelaySessionComponent::update() {
    session_->poll();
}

void RelaySessionComponent::onDestroy() {
    // A match left behind must not keep its seat at the relay.
    session_->disconnect();
}

// Looks the name up first, so calling this again for the same registry does nothing.
void registerBackendComponents(TypeRegistry& types) {
    if (types.find("RelaySessionComponent"))
        return;
    types.add<RelaySessionComponent>("RelaySessionComponent");
}

}  // namespace kw
