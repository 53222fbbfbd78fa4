// The logged-in player's display name and back-end id, kept across scene loads.
#pragma once

#include <string>
#include <utility>

#include "platform/core/component_type.h"

namespace kw {

// On the persistent "AccountDetails" object that the main menu makes from its template. Empty
// names mean nobody has logged in during this run.
class AccountDetails : public Component {
public:
    std::string playerName;
    std::string playerID;

    static void describe(TypeBuilder<AccountDetails>& t) {
        t.field("playerName", &AccountDetails::playerName)
            .field("playerID", &AccountDetails::playerID);
    }

    const std::string& PlayerName() const { return playerName; }
    void PlayerName(std::string value) { playerName = std::move(value); }
    const std::string& PlayerId() const { return playerID; }
    void PlayerId(std::string value) { playerID = std::move(value); }

    // Marks the object to survive scene loads.
    void start() override;
};

}  // namespace kw
