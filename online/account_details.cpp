// The account holder outlives the menu scene that made it.
#include "online/account_details.h"

#include "platform/core/engine.h"

namespace kw {

void AccountDetails::start() {
    engine().dontDestroyOnLoad(gameObject());
}

}  // namespace kw
