// Load client for the side-by-side relay comparison (bench/server/compare-relays): N 1v1 pairs,
// each player sending a lane state of thirteen short strings plus its send time to the other
// player four times a second. It speaks our relay (the binary frames of docs/protocol.md) or, with
// --rooms, a room server that reserves seats over HTTP and forwards msgpack room messages (the
// forwarding room itself is in compare-relays). Both are driven by the same schedule and measured
// the same way: one-way latency from a send to the other player's receive (both players live in
// this process, so they share a clock), the messages delivered, and the server process's CPU time
// (every thread, from /proc) and memory. Prints one JSON line.
//   kw_relay_load --port P --server-pid PID --matches N [--rooms] [--threads T] [--warmup S]
//                 [--seconds S] [--label NAME]
#include <sys/resource.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/relay_record.h"
#include "server/relay/relay_protocol.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto kInterval = std::chrono::milliseconds(250);
const std::vector<std::string> kLane = {"Orc",       "12",      "1450",     "4/20", "35",
                                        "1450/2000", "50 + 10", "2/Second", "3",    "240",
                                        "77",        "5",       "Alive"};
// The room server's message codes: its join handshake, and a room message (type, then msgpack).
constexpr uint8_t kRoomJoin = 10;
constexpr uint8_t kRoomData = 13;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

struct Shared {
    bool rooms = false;
    std::atomic<bool> measuring{false};
    std::atomic<bool> stopping{false};
    std::atomic<int> ready{0};
    std::atomic<int> failed{0};
    std::atomic<int64_t> sent{0};
    std::atomic<int64_t> skipped{0};  // a tick whose previous write had not finished
};

void putString(std::vector<uint8_t>& out, const std::string& s) {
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

class Player : public std::enable_shared_from_this<Player> {
public:
    Player(asio::io_context& io, Shared& shared, std::vector<int64_t>& latencies, int match,
           int seat)
        : ws_(io), timer_(io), shared_(shared), latencies_(latencies), match_(match), seat_(seat) {}

    void start(const tcp::endpoint& endpoint, std::string path, Clock::duration offset) {
        offset_ = offset;
        path_ = std::move(path);
        // Tens of thousands of sockets to one port, step after step, would run out of local
        // ports (the last step's are still in TIME_WAIT): spread them over loopback addresses.
        auto& socket = ws_.next_layer();
        socket.open(tcp::v4());
        socket.set_option(tcp::socket::reuse_address(true));
        auto source = asio::ip::make_address_v4(
            static_cast<asio::ip::address_v4::uint_type>((127u << 24) | (2 + match_ % 200)));
        beast::error_code bec;
        socket.bind(tcp::endpoint(source, 0), bec);
        if (bec)
            return fail();
        socket.async_connect(endpoint, [self = shared_from_this()](auto ec) {
            if (ec)
                return self->fail();
            self->ws_.next_layer().set_option(tcp::no_delay(true));
            self->ws_.async_handshake("127.0.0.1", self->path_, [self](auto hec) {
                if (hec)
                    return self->fail();
                self->ws_.binary(true);
                if (!self->shared_.rooms) {
                    std::string t = fmt::format("bench-{}-{}", self->match_, self->seat_);
                    std::vector<uint8_t> join{kw::relay::kJoin};
                    join.insert(join.end(), t.begin(), t.end());
                    self->write(std::move(join));
                }
                self->read();
            });
        });
    }

private:
    void fail() { ++shared_.failed; }

    void write(std::vector<uint8_t> frame) {
        if (writing_) {
            ++shared_.skipped;
            return;
        }
        writing_ = true;
        out_ = std::move(frame);
        ws_.async_write(asio::buffer(out_),
                        [self = shared_from_this()](auto, std::size_t) { self->writing_ = false; });
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            self->onFrame();
            self->buffer_.consume(self->buffer_.size());
            self->read();
        });
    }

    void onReady() {
        ++shared_.ready;
        timer_.expires_after(offset_);
        tick();
    }

    void onFrame() {
        auto data = buffer_.cdata();
        const auto* d = static_cast<const uint8_t*>(data.data());
        std::size_t size = data.size();
        if (size == 0)
            return;
        if (!shared_.rooms) {
            if (d[0] == kw::relay::kReady) {
                onReady();
            } else if (d[0] == kw::relay::kPacket && shared_.measuring) {
                auto sent = kw::RelayRecord::findString({d + 6, size - 6}, 14);
                if (sent)
                    latencies_.push_back(nowNs() - std::stoll(std::string(*sent)));
            }
            return;
        }
        if (d[0] == kRoomJoin) {
            // The join is acknowledged and the player says hello; once both have, the room
            // tells both to start, as our relay's ready does.
            write({kRoomJoin});
            hello_ = {kRoomData};
            putString(hello_, "hello");
            hello_.push_back(0x01);
            helloPending_ = true;
            flushHello();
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
        } else if (*type == "lane" && shared_.measuring && at < size) {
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
            if (count == kLane.size() + 1)
                latencies_.push_back(nowNs() - std::stoll(std::string(*s)));
        }
    }

    // The hello waits for the acknowledgement's write to finish (one write at a time).
    void flushHello() {
        if (!helloPending_)
            return;
        if (writing_) {
            asio::post(ws_.get_executor(), [self = shared_from_this()] { self->flushHello(); });
            return;
        }
        helloPending_ = false;
        write(hello_);
    }

    void tick() {
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->shared_.stopping)
                return;
            self->sendState();
            self->timer_.expires_at(self->timer_.expiry() + kInterval);
            self->tick();
        });
    }

    void sendState() {
        std::string stamp = std::to_string(nowNs());
        std::vector<uint8_t> frame;
        if (!shared_.rooms) {
            kw::RelayRecord r;
            for (std::size_t i = 0; i < kLane.size(); ++i)
                r.setString(static_cast<uint8_t>(i + 1), kLane[i]);
            r.setString(14, stamp);
            frame.assign(7, 0);
            frame[0] = kw::relay::kSend;
            kw::relay::putI32(frame.data() + 1, 2);
            frame[6] = 1;
            frame.push_back(static_cast<uint8_t>(2 - seat_));
            r.encode(frame);
        } else {
            frame = {kRoomData};
            putString(frame, "lane");
            frame.push_back(static_cast<uint8_t>(0x90 | (kLane.size() + 1)));
            for (const auto& s : kLane)
                putString(frame, s);
            putString(frame, stamp);
        }
        if (shared_.measuring)
            ++shared_.sent;
        write(std::move(frame));
    }

    beast::websocket::stream<tcp::socket> ws_;
    asio::steady_timer timer_;
    Shared& shared_;
    std::vector<int64_t>& latencies_;
    int match_;
    int seat_;
    Clock::duration offset_{};
    std::string path_;
    beast::flat_buffer buffer_;
    std::vector<uint8_t> out_;
    std::vector<uint8_t> hello_;
    bool helloPending_ = false;
    bool writing_ = false;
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
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);

    const int matches = std::stoi(args["matches"]);
    const int pid = std::stoi(args["server-pid"]);
    const int threads = std::stoi(arg("threads", "4"));
    const double warmup = std::stod(arg("warmup", "3"));
    const double seconds = std::stod(arg("seconds", "10"));
    Shared shared;
    shared.rooms = args.count("rooms") != 0;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"),
                           static_cast<uint16_t>(std::stoi(args["port"])));
    nlohmann::json result{{"label", arg("label", shared.rooms ? "rooms" : "kingsward")},
                          {"matches", matches}};
    auto memoryBefore = serverMemoryMiB(pid);

    std::vector<std::unique_ptr<asio::io_context>> ios;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::vector<std::vector<int64_t>> latencies(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        ios.push_back(std::make_unique<asio::io_context>());
        guards.push_back(asio::make_work_guard(*ios.back()));
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] { ios[static_cast<std::size_t>(t)]->run(); });

    auto started = Clock::now();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> offsetMs(0, 249);
    try {
        for (int m = 0; m < matches; ++m) {
            std::array<std::string, 2> paths = {"/", "/"};
            if (shared.rooms) {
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
                auto t = static_cast<std::size_t>((2 * m + seat) % threads);
                auto p = std::make_shared<Player>(*ios[t], shared, latencies[t], m, seat);
                auto offset = std::chrono::milliseconds(offsetMs(rng));
                asio::post(*ios[t], [p, endpoint, path = paths[static_cast<std::size_t>(seat)],
                                     offset] { p->start(endpoint, path, offset); });
            }
        }
    } catch (const std::exception& e) {
        result["error"] = fmt::format("setting up the matches: {}", e.what());
    }

    auto deadline = Clock::now() + std::chrono::seconds(180);
    while (!result.contains("error") && shared.ready < 2 * matches && shared.failed == 0 &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!result.contains("error") && shared.ready < 2 * matches) {
        result["error"] = fmt::format("only {} of {} players ready ({} failed)",
                                      shared.ready.load(), 2 * matches, shared.failed.load());
    }
    if (!result.contains("error")) {
        result["connectSeconds"] = std::chrono::duration<double>(Clock::now() - started).count();
        std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
        double cpu0 = serverCpuSeconds(pid);
        shared.measuring = true;
        auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        shared.measuring = false;
        double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        double cpu1 = serverCpuSeconds(pid);
        auto memory = serverMemoryMiB(pid);
        shared.stopping = true;
        for (auto& g : guards)
            g.reset();
        for (auto& io : ios)
            io->stop();
        for (auto& t : pool)
            t.join();
        std::vector<int64_t> all;
        for (auto& v : latencies)
            all.insert(all.end(), v.begin(), v.end());
        std::sort(all.begin(), all.end());
        auto pct = [&](double q) {
            return all.empty() ? 0.0
                               : static_cast<double>(all[static_cast<std::size_t>(
                                     q * static_cast<double>(all.size() - 1))]) /
                                     1e6;
        };
        auto received = static_cast<double>(all.size());
        double expected = matches * 2.0 * seconds * 4.0;
        result["seconds"] = elapsed;
        result["sent"] = shared.sent.load();
        result["skippedWrites"] = shared.skipped.load();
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
        for (auto& g : guards)
            g.reset();
        for (auto& io : ios)
            io->stop();
        for (auto& t : pool)
            t.join();
    }
    std::cout << result.dump() << std::endl;
    return result.contains("error") ? 1 : 0;
}
