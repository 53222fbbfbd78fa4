// The online subsystem's component classes.
#include "online/online_components.h"

#include "online/account_details.h"
#include "online/chat_handler.h"
#include "online/data_gatherer.h"
#include "online/network_script.h"

namespace kw {

// Adds the online component classes to the registry. NetworkScript goes in first and stands for
// the whole group, so a repeated call returns without adding anything.
void registerOnlineComponents(TypeRegistry& types) {
    if (types.find("NetworkScript"))
        return;
    types.add<NetworkScript>("NetworkScript");
    types.add<DataGatherer>("DataGatherer");
    types.add<ChatHandler>("ChatHandler");
    types.add<AccountDetails>("AccountDetails");
}

}  // namespace kw
