// The online welcome holder's look-ups.
#include "menus/welcome_to_multiplayer_game.h"

#include "online/network_script.h"
#include "platform/core/engine.h"

namespace kw {

// Looks up the welcome window and the NetworkScript on the "NetworkManager" object at start and
// keeps both in fields registered by name; network is null if that object is not found.
void welcomeToMultiplayerGame::describe(TypeBuilder<welcomeToMultiplayerGame>& t) {
    t.field("welcomeWindow", &welcomeToMultiplayerGame::welcomeWindow)
        .field("network", &welcomeToMultiplayerGame::network);
}

void welcomeToMultiplayerGame::start() {
    Engine& e = engine();
    welcomeWindow = e.findAny("WelcomeWindow");
    GameObject* manager = e.find("NetworkManager");
    network = manager ? manager->getComponent<NetworkScript>() : nullptr;
}

}  // namespace kw
