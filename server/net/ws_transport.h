// WebSocket listeners: JSON requests for the game service, binary frames for the relay.
#pragma once

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <string>

#include "server/game_service.h"
#include "server/relay/relay_hub.h"
#include "server/server_config.h"

namespace kw::server {

// Both bind before returning and give back the bound port (useful when asked for port 0).
uint16_t listenForRequests(boost::asio::io_context& io, const ServerConfig& config,
                           GameService& service);
uint16_t listenForRelay(boost::asio::io_context& io, const ServerConfig& config, RelayHub& hub);

}  // namespace kw::server
