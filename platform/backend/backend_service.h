// The run's back-end client as an engine system: whoever runs the engine gives it a client, and
// every frame delivers that client's answers and messages first, whatever scene is loaded.
#pragma once

#include "platform/backend/backend_client.h"
#include "platform/core/engine.h"

namespace kw {

// Components find the client through engine().system<BackendService>(); with no service, or one
// without a client, the game plays offline. The client is not owned.
class BackendService : public EngineSystem {
public:
    explicit BackendService(BackendClient* client = nullptr) : client_(client) {}

    BackendClient* client() const { return client_; }
    void setClient(BackendClient* client) { client_ = client; }

    // Answers run in the frame's input phase, before any component's update, so a handler sees
    // the scene as the previous frame left it.
    void onInput(Engine&) override {
        if (client_)
            client_->poll();
    }

    // The client of the engine's service, if there is one.
    static BackendClient* of(const Engine& engine) {
        auto* service = engine.system<BackendService>();
        return service ? service->client() : nullptr;
    }

private:
    BackendClient* client_ = nullptr;
};

}  // namespace kw
