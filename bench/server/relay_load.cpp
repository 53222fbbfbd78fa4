// Load client for the side-by-side relay comparison (bench/server/compare-relays): N 1v1 pairs,
// each player sending a lane state of thirteen short strings plus its send time to the other
// player four times a second. It speaks our relay (the binary frames of docs/protocol.md) or, with
// --rooms, a room server that reserves seats over HTTP and forwards msgpack room messages (the
// forwarding room itself is in compare-relays). Both are driven by the same schedule and measured
// the same way: one-way latency from a send to the other player's receive (both players live in
// this process, so they share a clock), the messages delivered, and the server process's CPU time
// (every thread, from /proc) and memory. The players are those of kw_relay_bench too
// (ws_load_client.h); only the room framing is here. Prints one JSON line.
//   kw_relay_load --port P --server-pid PID --matches N [--rooms] [--threads T] [--warmup S]
//                 [--seconds S] [--label NAME]
#include <fmt/format.h>
#include <array>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/server/ws_load_client.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using kw::bench::Clock;

// The room server's message codes: its join handshake, and a room message (type, then msgpack).
constexpr uint8_t kRoomJoin = 10;
constexpr uint8_t kRoomData = 13;

void putString(std::vector<uint8_t>& out, std::string_view s) {
    // msgpack: fixstr up to 31 bytes, str8 beyond.
    if (s.size() < 32) {
        out.push_back(static_cast<uint8_t>(0xa0 | s.size()));
    } else {
        out.push_back(0xd9);
        out.push_back(static_cast<uint8_t>(s.size()));
    }
    out.insert(out.end(), s.begin(), s.end());
}

// A msgpack string at `at`, or nothing if it is not one.
std::optional<std::string_view> getString(const uint8_t* d, std::size_t size, std::size_t& at) {
    if (at >= size)
        return std::nullopt;
    std::size_t length = 0;
    uint8_t b = d[at];
    if ((b & 0xe0) == 0xa0) {
        length = b & 0x1f;
        at += 1;
    } else if (b == 0xd9 && at + 1 < size) {
        length = d[at + 1];
        at += 2;
    } else if (b == 0xda && at + 2 < size) {
        length = (std::size_t{d[at + 1]} << 8) | d[at + 2];
        at += 3;
    } else {
        return std::nullopt;
    }
    if (at + length > size)
        return std::nullopt;
    std::string_view s(reinterpret_cast<const char*>(d + at), length);
    at += length;
    return s;
}

// A player of the room server: after the socket opens, the room acknowledges the join, the
// player acknowledges it back and says hello; once both players of a room have, the room tells
// both to start, as our relay's ready does. Lane states are room messages of type "lane".
class RoomPlayer final : public kw::bench::LoadPlayer {
public:
    using LoadPlayer::LoadPlayer;

private:
    void onOpen() override {}

    void onFrame(std::span<const uint8_t> frame) override {
        const uint8_t* d = frame.data();
        std::size_t size = frame.size();
        if (d[0] == kRoomJoin) {
            write({kRoomJoin});
            std::vector<uint8_t> hello{kRoomData};
            putString(hello, "hello");
            hello.push_back(0x01);
            writeWhenFree(std::move(hello));
            return;
        }
        if (d[0] != kRoomData)
            return;
        std::size_t at = 1;
        auto type = getString(d, size, at);
        if (!type)
            return;
        if (*type == "ready") {
            onReady();
        } else if (*type == "lane" && measuring() && at < size) {
            // A fixarray (or array16) of the fourteen strings; the last is the send time.
            std::size_t count = 0;
            if ((d[at] & 0xf0) == 0x90) {
                count = d[at] & 0x0f;
                at += 1;
            } else if (d[at] == 0xdc && at + 2 < size) {
                count = (std::size_t{d[at + 1]} << 8) | d[at + 2];
                at += 3;
            }
            std::optional<std::string_view> s;
            for (std::size_t i = 0; i < count; ++i) {
                s = getString(d, size, at);
                if (!s)
                    return;
            }
            if (count == kw::bench::kLaneState.size() + 1)
                onLaneState(*s);
        }
    }

    void laneStateFrame(std::string_view stamp, std::vector<uint8_t>& out) override {
        out.push_back(kRoomData);
        putString(out, "lane");
        out.push_back(static_cast<uint8_t>(0x90 | (kw::bench::kLaneState.size() + 1)));
        for (auto s : kw::bench::kLaneState)
            putString(out, s);
        putString(out, stamp);
    }
};

// A seat in a room: POST /matchmake/<method>, answered with the room and a session id.
std::string reserveSeat(const tcp::endpoint& endpoint, const std::string& target) {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(endpoint);
    http::request<http::string_body> request{http::verb::post, target, 11};
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::content_type, "application/json");
    request.body() = "{}";
    request.prepare_payload();
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    auto body = nlohmann::json::parse(response.body());
    if (!body.contains("roomId"))
        throw std::runtime_error("no seat: " + response.body());
    return body.dump();
}

double serverCpuSeconds(int pid) {
    double total = 0;
    for (const auto& task :
         std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid))) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        if (in >> ns)
            total += ns / 1e9;
    }
    return total;
}

std::map<std::string, double> serverMemoryMiB(int pid) {
    std::ifstream in(fmt::format("/proc/{}/status", pid));
    std::map<std::string, double> out;
    std::string line;
    std::regex field("^(VmRSS|VmHWM):\\s+(\\d+)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, field))
            out[m[1]] = std::stod(m[2]) / 1024.0;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rooms")
            args["rooms"] = "1";
        else if (a.starts_with("--") && i + 1 < argc)
            args[a.substr(2)] = argv[++i];
    }
    auto arg = [&](const std::string& name, const std::string& fallback) {
        return args.count(name) ? args[name] : fallback;
    };
    if (!args.count("port") || !args.count("server-pid") || !args.count("matches")) {
        std::cerr << "usage: kw_relay_load --port P --server-pid PID --matches N [--rooms] "
                     "[--threads T] [--warmup S] [--seconds S] [--label NAME]\n";
        return 2;
    }
    kw::bench::raiseFileLimit();

    const int matches = std::stoi(args["matches"]);
    const int pid = std::stoi(args["server-pid"]);
    const int threads = std::stoi(arg("threads", "4"));
    const double warmup = std::stod(arg("warmup", "3"));
    const double seconds = std::stod(arg("seconds", "10"));
    const bool rooms = args.count("rooms") != 0;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"),
                           static_cast<uint16_t>(std::stoi(args["port"])));
    nlohmann::json result{{"label", arg("label", rooms ? "rooms" : "kingsward")},
                          {"matches", matches}};
    auto memoryBefore = serverMemoryMiB(pid);

    kw::bench::LoadState load;
    kw::bench::ClientThreads clients(threads);

    auto started = Clock::now();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> offsetMs(0, 249);
    try {
        for (int m = 0; m < matches; ++m) {
            std::array<std::string, 2> paths = {"/", "/"};
            if (rooms) {
                // The second seat is reserved in the room the first one made.
                auto first =
                    nlohmann::json::parse(reserveSeat(endpoint, "/matchmake/create/forward"));
                auto second = nlohmann::json::parse(reserveSeat(
                    endpoint, "/matchmake/joinById/" + first["roomId"].get<std::string>()));
                for (std::size_t s = 0; s < 2; ++s) {
                    const auto& seat = s == 0 ? first : second;
                    paths[s] = fmt::format(
                        "/{}/{}?sessionId={}", seat["processId"].get<std::string>(),
                        seat["roomId"].get<std::string>(), seat["sessionId"].get<std::string>());
                }
            }
            for (int seat = 0; seat < 2; ++seat) {
                int t = (2 * m + seat) % threads;
                std::shared_ptr<kw::bench::LoadPlayer> p;
                if (rooms)
                    p = std::make_shared<RoomPlayer>(clients.io(t), load, clients.latencies(t), m,
                                                     seat);
                else
                    p = std::make_shared<kw::bench::RelayPlayer>(clients.io(t), load,
                                                                 clients.latencies(t), m, seat);
                clients.start(t, std::move(p), endpoint, paths[static_cast<std::size_t>(seat)],
                              std::chrono::milliseconds(offsetMs(rng)));
            }
        }
    } catch (const std::exception& e) {
        result["error"] = fmt::format("setting up the matches: {}", e.what());
    }

    if (!result.contains("error") &&
        !kw::bench::waitForPlayers(load, 2 * matches, std::chrono::seconds(180))) {
        result["error"] = kw::bench::notReadyError(load, 2 * matches);
    }
    if (!result.contains("error")) {
        result["connectSeconds"] = std::chrono::duration<double>(Clock::now() - started).count();
        std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
        double cpu0 = serverCpuSeconds(pid);
        load.measuring = true;
        auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        load.measuring = false;
        double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        double cpu1 = serverCpuSeconds(pid);
        auto memory = serverMemoryMiB(pid);
        load.stopping = true;
        clients.stop();
        auto all = clients.sortedLatencies();
        auto pct = [&](double q) { return kw::bench::quantile(all, q) / 1e6; };
        auto received = static_cast<double>(all.size());
        double expected = matches * 2.0 * seconds * 4.0;
        result["seconds"] = elapsed;
        result["sent"] = load.sent.load();
        result["skippedWrites"] = load.skipped.load();
        result["received"] = all.size();
        result["delivered"] = received / expected;
        result["messagesPerSecond"] = received / elapsed;
        result["p50Ms"] = pct(0.5);
        result["p99Ms"] = pct(0.99);
        result["serverCpuPercent"] = 100.0 * (cpu1 - cpu0) / elapsed;
        result["cpuUsPerMessage"] = received > 0 ? (cpu1 - cpu0) * 1e6 / received : 0.0;
        result["serverRssMiB"] = memory["VmRSS"];
        result["serverPeakMiB"] = memory["VmHWM"];
        result["serverRssMiBBefore"] = memoryBefore["VmRSS"];
    } else {
        clients.stop();
    }
    std::cout << result.dump() << std::endl;
    return result.contains("error") ? 1 : 0;
}
