// Event queue of the fake relay session.
#include "platform/backend/fake_relay_session.h"

namespace kw {

// Injected events wait as closures in inbox_, and poll() runs them in the order they were
// injected. It takes the whole batch first, so an event injected from a callback waits for the
// next poll(). An unset callback is skipped.
void FakeRelaySession::poll() {
    auto work = std::move(inbox_);
    // A moved-from vector has unspecified contents; clear() makes it empty for certain.
    inbox_.clear();
    for (auto& f : work)
        f();
}

void FakeRelaySession::injectPlayerConnected(int peer) {
    inbox_.push_back([this, peer] {
        if (callbacks_.playerConnected)
            callbacks_.playerConnected(peer);
    });
}

void FakeRelaySession::injectPlayerDisconnected(int peer) {
    inbox_.push_back([this, peer] {
        if (callbacks_.playerDisconnected)
            callbacks_.playerDisconnected(peer);
    });
}

void FakeRelaySession::injectReady(bool ready) {
    inbox_.push_back([this, ready] {
        if (callbacks_.ready)
            callbacks_.ready(ready);
    });
}

void FakeRelaySession::injectPacket(RelayPacket packet) {
    inbox_.push_back([this, packet = std::move(packet)] {
        if (callbacks_.packet)
            callbacks_.packet(packet);
    });
}

}  // namespace kw
