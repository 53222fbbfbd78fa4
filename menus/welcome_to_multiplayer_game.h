// The online welcome's holder in the match scene: it only keeps its two look-ups.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

class NetworkScript;

// The welcome itself is shown and filled by the match setup; this keeps the window and the
// online state at hand for content that binds to it.
class welcomeToMultiplayerGame : public Component {
public:
    Ref<GameObject> welcomeWindow;
    Ref<NetworkScript> network;

    static void describe(TypeBuilder<welcomeToMultiplayerGame>& t);

    void start() override;
};

}  // namespace kw
