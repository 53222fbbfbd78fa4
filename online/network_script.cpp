// Sending to the opponent through whatever session the online code configured.
#include "online/network_script.h"

#include "platform/core/log.h"

namespace kw {

bool NetworkScript::SendToOpponent(int opCode, const RelayRecord& data) {
    if (!relaySession || !opponentPeerID) {
        log::warning("packet with op code {} not sent: no relay session or opponent yet", opCode);
        return false;
    }
    relaySession->sendData(opCode, RelayDelivery::Reliable, data, {*opponentPeerID});
    return true;
}

}  // namespace kw
