// The relay's WebSocket framing as seen on the wire: a raw TCP client does the upgrade itself and
// writes hand-made frames, then checks every byte the relay sends back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "server/relay/relay_protocol.h"
#include "server_fixture.h"

namespace kw::test {
namespace {

using Bytes = std::string;

// The key every client here sends, and the accept value that answers it.
constexpr const char* kKey = "dGhlIHNhbXBsZSBub25jZQ==";
// Derived from kKey by the handshake's hashing rule, so the two constants have to change together.
constexpr const char* kAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// Opcodes fill the low four bits of a frame's first byte, which leaves the high bits free for FIN
// and the reserved bits.
constexpr uint8_t kContinuation = 0x0;
constexpr uint8_t kText = 0x1;
constexpr uint8_t kBinary = 0x2;
constexpr uint8_t kClose = 0x8;
constexpr uint8_t kPing = 0x9;
constexpr uint8_t kPong = 0xa;

struct FrameOptions {
    bool fin = true;
    bool mask = true;
    // OR-ed in unshifted, so a value that strays outside 0x70 would change the FIN bit or the
    // opcode.
    uint8_t rsv = 0;  // the reserved bits, already in place (0x40, 0x20, 0x10)
};

// One client frame, masked with a fixed key unless told otherwise.
Bytes frame(uint8_t opcode, const Bytes& payload, FrameOptions o = {}) {
    // Nothing here rejects an illegal combination such as a fragmented ping or a 126-byte one: the
    // violation cases depend on getting exactly the frame they ask for.
    Bytes out;
    // A final binary frame starts with 0x82, and a text frame with fin off starts with 0x01.
    out.push_back(static_cast<char>((o.fin ? 0x80 : 0) | o.rsv | opcode));
    const uint8_t maskBit = o.mask ? 0x80 : 0;
    std::size_t n = payload.size();
    // The shortest length form that fits is used. Up to 125 the length sits in the second byte
    // itself; 126 and 127 there are markers for a 16-bit or 64-bit length that follows. A masked
    // payload of 1000 bytes gives fe 03 e8.
    if (n < 126) {
        out.push_back(static_cast<char>(maskBit | n));
    } else if (n < 65536) {
        out.push_back(static_cast<char>(maskBit | 126));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(n & 0xff));
    } else {
        out.push_back(static_cast<char>(maskBit | 127));
        // Most significant byte first: 70000 is 0x11170 and goes out as 00 00 00 00 00 01 11 70.
        for (int b = 7; b >= 0; --b)
            out.push_back(static_cast<char>((uint64_t{n} >> (8 * b)) & 0xff));
    }
    // An unmasked frame has no key field at all, so the payload follows the length directly.
    if (!o.mask)
        return out + payload;
    // With a fixed key, equal arguments give equal bytes. Tests can therefore build a frame twice
    // and send the head of one and the tail of the other.
    const uint8_t key[4] = {0x37, 0xfa, 0x21, 0x3d};
    out.append(reinterpret_cast<const char*>(key), 4);
    // The key index restarts at 0 for each frame, so every fragment of a message is masked
    // independently of the one before it.
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(static_cast<char>(static_cast<uint8_t>(payload[i]) ^ key[i & 3]));
    return out;
}

// The code goes first, high byte before low: 1000 is 0x03e8 and becomes 03 e8, with the reason
// text straight after it.
Bytes closePayload(uint16_t code, const Bytes& reason = "") {
    return Bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)} + reason;
}

// A frame from the relay: its first byte and its payload.
struct WireFrame {
    // Kept whole rather than split up, so a comparison also catches a missing FIN or a stray
    // reserved bit. A complete pong is 0x8a.
    uint8_t head = 0;
    Bytes payload;
    // Member-wise equality is what lets the tests compare a received frame with an expected one in
    // a single assertion.
    bool operator==(const WireFrame&) const = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages, so payloads full of
// control bytes stay readable.
void PrintTo(const WireFrame& f, std::ostream* os) {
    static const char* hex = "0123456789abcdef";
    *os << "{head 0x" << hex[f.head >> 4] << hex[f.head & 15] << ", payload";
    // Read as unsigned char because a negative char would make c >> 4 a negative index into hex.
    // Only the first 64 bytes are printed, which keeps a 4096-byte mismatch short.
    for (unsigned char c : f.payload.substr(0, 64))
        *os << ' ' << hex[c >> 4] << hex[c & 15];
    if (f.payload.size() > 64)
        *os << " ... (" << f.payload.size() << " bytes)";
    *os << '}';
}

// The close expected from the relay carries two bytes of code and no reason text, so a reason in
// its answer fails the comparison.
WireFrame serverClose(uint16_t code) {
    return {0x80 | kClose, closePayload(code)};
}
WireFrame pong(const Bytes& payload) {
    return {0x80 | kPong, payload};
}
// The relay's answer to a well-framed message it cannot use.
WireFrame relayError(uint8_t code, const Bytes& reason) {
    // An error is itself a binary message: the kError type byte, one byte of error code, then the
    // text without a terminator.
    return {0x80 | kBinary,
            Bytes{static_cast<char>(relay::kError), static_cast<char>(code)} + reason};
}
// The tests' sign that a message was delivered. They send payloads starting with 0x7f, and this
// answer shows that the relay got as far as reading that first byte of the whole message.
WireFrame unknownType() {
    return relayError(1, "unknown frame type");
}

// A blocking TCP client with a generous receive time-out, only so that a broken relay fails the
// test instead of hanging it.
class WireClient {
public:
    // Failures are not reported from here; callers check connected() before they rely on the
    // socket.
    explicit WireClient(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Ten seconds for each blocking call, not for the whole test. When it runs out, recv
        // returns -1, which fill() reports the same way as a closed stream.
        timeval tv{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        // Without this the kernel may hold back small writes and merge them, which would defeat
        // sendByteByByte() and the tests that send part of a frame.
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~WireClient() {
        // fd_ is still -1 when socket() failed, and then there is nothing to close.
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The object owns its descriptor; a copy would close the same number a second time, perhaps
    // after it had been reused. Tests pass clients around by unique_ptr or reference instead.
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool connected() const { return connected_; }

    // Loops because send() may take only part of the buffer. An empty string succeeds without
    // touching the socket, which the cases with nothing to send after the upgrade rely on.
    bool send(const Bytes& bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a connection the relay has closed into an ordinary
            // failure; otherwise SIGPIPE could end the whole test process.
            ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            off += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool sendByteByByte(const Bytes& bytes) {
        for (char c : bytes) {
            if (!send(Bytes(1, c)))
                return false;
        }
        return true;
    }
    // Only the sending side is shut: the relay sees the end of input while its remaining answers
    // can still be read here.
    void halfClose() { ::shutdown(fd_, SHUT_WR); }

    // Sends the upgrade request with `behind` in the same write; returns the response head.
    std::string upgrade(const Bytes& behind = "") {
        // The request offers permessage-deflate so that a test can check the relay's response does
        // not take it up.
        std::string request = std::string("GET /relay HTTP/1.1\r\n") +
                              "Host: 127.0.0.1\r\n"
                              "Upgrade: websocket\r\n"
                              "Connection: Upgrade\r\n"
                              "Sec-WebSocket-Key: " +
                              kKey +
                              "\r\n"
                              "Sec-WebSocket-Version: 13\r\n"
                              "Sec-WebSocket-Extensions: permessage-deflate\r\n"
                              "\r\n";
        // Joined into one buffer so the relay may receive frame bytes together with the request
        // head and has to carry them over to its frame parsing.
        if (!send(request + behind))
            return "";
        return readHead();
    }

    // Reads up to the blank line ending an HTTP response head; what follows stays buffered.
    std::string readHead() {
        std::size_t end;
        // The search is repeated over the whole buffer after each read, so a terminator split
        // between two reads is still found. If the stream ends first, whatever arrived is returned
        // for the failure message and the buffer is left empty.
        while ((end = in_.find("\r\n\r\n")) == std::string::npos) {
            if (!fill())
                return std::exchange(in_, "");
        }
        // The four terminator bytes stay part of the head, so even the last header line ends in
        // CRLF, as headerValue() expects.
        std::string head = in_.substr(0, end + 4);
        in_.erase(0, end + 4);
        return head;
    }

    // The next frame; nothing when the stream ends or stalls first. A masked frame from the
    // relay is recorded as a failure.
    std::optional<WireFrame> readFrame() {
        // Two bytes are the shortest possible header. Nothing is removed from in_ until the whole
        // frame has arrived, so giving up early leaves the partial bytes buffered.
        if (!need(2))
            return std::nullopt;
        auto b0 = static_cast<uint8_t>(in_[0]);
        auto b1 = static_cast<uint8_t>(in_[1]);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_EQ(b1 & 0x80, 0) << "the relay masked a frame";
        uint64_t n = b1 & 0x7f;
        std::size_t header = 2;
        if (n == 126) {
            if (!need(4))
                return std::nullopt;
            // The bytes 03 e8 give 3 * 256 + 232 = 1000.
            n = (uint64_t{static_cast<uint8_t>(in_[2])} << 8) | static_cast<uint8_t>(in_[3]);
            header = 4;
        } else if (n == 127) {
            if (!need(10))
                return std::nullopt;
            // n still holds the marker 127 and has to be cleared before the eight length bytes are
            // shifted in.
            n = 0;
            for (int b = 0; b < 8; ++b)
                n = (n << 8) | static_cast<uint8_t>(in_[2 + b]);
            header = 10;
        }
        if (!need(header + n))
            return std::nullopt;
        // The payload is copied out before the erase. Any bytes after this frame stay in in_ for
        // the next call, since one read may bring several frames.
        WireFrame f{b0, in_.substr(header, n)};
        in_.erase(0, header + n);
        return f;
    }

    // True when the relay ends the stream with nothing more to read.
    bool readsEndOfStream() {
        // Bytes already buffered are output the test did not expect, so this counts as a failure
        // even if the stream has ended behind them.
        if (!in_.empty())
            return false;
        char c;
        for (;;) {
            ssize_t n = ::recv(fd_, &c, 1, 0);
            if (n < 0 && errno == EINTR)
                continue;
            // Only an orderly end gives 0. One more byte of data gives 1, and a reset or a
            // time-out gives -1, so all of these return false.
            return n == 0;
        }
    }

private:
    // Makes one successful read of whatever is available, blocking until something arrives. End of
    // stream, error and time-out all come back as false.
    bool fill() {
        char buf[65536];
        for (;;) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            in_.append(buf, static_cast<std::size_t>(n));
            return true;
        }
    }
    // Waits until at least n bytes are buffered in total, counted from the front of in_ and not in
    // addition to what is there. Returns at once, without a read, when they already are.
    bool need(std::size_t n) {
        while (in_.size() < n) {
            if (!fill())
                return false;
        }
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    // Bytes received but not yet consumed. readHead() and readFrame() both take from the front, so
    // frames that arrive along with the response head are not lost.
    Bytes in_;
};

bool isSwitchingProtocols(const std::string& head) {
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    return head.rfind("HTTP/1.1 101", 0) == 0;
}

std::string lower(std::string s) {
    // The cast matters because tolower() is undefined for negative values other than EOF, and char
    // may be signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of a header in a response head, the name matched without regard to case.
std::optional<std::string> headerValue(const std::string& head, const std::string& name) {
    // The search runs on the lowered copy, but the value is cut from the original, because an
    // accept value is case-sensitive. Lowering keeps the length, so positions agree between the
    // two strings.
    std::string low = lower(head);
    // The leading CRLF ties the match to the start of a line, so asking for "Accept" would not
    // find "Sec-WebSocket-Accept".
    std::string key = "\r\n" + lower(name) + ":";
    std::size_t at = low.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    // Skips the spaces after the colon. With an empty value this stops at the CR, start equals
    // end, and the result is an empty string rather than nothing.
    std::size_t start = head.find_first_not_of(' ', at + key.size());
    std::size_t end = head.find("\r\n", start);
    return head.substr(start, end - start);
}

class RelayWebSocketTest : public ServerTest {
protected:
    // A client past the upgrade, with `behind` sent in the same write as the request.
    std::unique_ptr<WireClient> upgraded(const Bytes& behind = "") {
        // Problems are recorded with EXPECT and the client is returned regardless, so callers
        // always get a non-null pointer and the test goes on to fail at its next step.
        auto c = std::make_unique<WireClient>(server_->relayPort());
        EXPECT_TRUE(c->connected());
        std::string head = c->upgrade(behind);
        EXPECT_TRUE(isSwitchingProtocols(head)) << head;
        return c;
    }
    // Sends a ping and expects its pong next: nothing else was queued and the connection works.
    void expectStillOpen(WireClient& c) {
        // Call this only once every expected answer has been read, as a frame still waiting would
        // be taken for the pong. A failed ASSERT leaves just this helper, not the calling test.
        ASSERT_TRUE(c.send(frame(kPing, "still open")));
        EXPECT_EQ(c.readFrame(), std::optional(pong("still open")));
    }
};

// ---------------------------------------------------------------------------------------------
// What the relay answers to a sequence of client bytes.

enum class Ending {
    Open,         // the connection still answers a ping
    EndOfStream,  // the relay ends the stream
    AnswerClose,  // the relay waits for the client's close, then ends the stream
};

// One conversation: what the client writes, the frames that must come back in this order, and the
// state the connection is left in.
struct WireCase {
    const char* name;
    Bytes behindHandshake;  // sent in the same write as the upgrade request
    Bytes sent;             // sent after the upgrade
    std::vector<WireFrame> expected;
    Ending ending;
    bool byteByByte = false;  // `sent` goes out one byte per write
    bool halfClose = false;   // the client shuts its sending side after `sent`
};

void PrintTo(const WireCase& c, std::ostream* os) {
    *os << c.name;
}

class RelayWire : public RelayWebSocketTest, public ::testing::WithParamInterface<WireCase> {};

// Everything in `sent` is written before the first answer is read, so the relay's replies may pile
// up in the meantime. They are then compared one at a time, and the chosen ending confirms that
// nothing extra followed.
TEST_P(RelayWire, AnswersExactlyTheseFrames) {
    const WireCase& c = GetParam();
    auto client = upgraded(c.behindHandshake);
    if (c.byteByByte)
        ASSERT_TRUE(client->sendByteByByte(c.sent));
    else
        ASSERT_TRUE(client->send(c.sent));
    if (c.halfClose)
        client->halfClose();
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        auto got = client->readFrame();
        // This has to stop the test: the next line dereferences the optional.
        ASSERT_TRUE(got) << "frame " << i << " of " << c.expected.size() << " never came";
        // Also fatal, since after one missing or extra frame each later comparison would be off by
        // one and only add noise.
        ASSERT_EQ(*got, c.expected[i]) << "frame " << i;
    }
    switch (c.ending) {
        case Ending::Open:
            // The ping doubles as a check for surplus frames, because its pong must be the very
            // next thing read.
            expectStillOpen(*client);
            break;
        case Ending::EndOfStream:
            EXPECT_TRUE(client->readsEndOfStream());
            break;
        case Ending::AnswerClose:
            // The relay's own close was the last expected frame, so this is the client's half of
            // the closing handshake, after which the relay should end the stream.
            ASSERT_TRUE(client->send(frame(kClose, closePayload(1000))));
            EXPECT_TRUE(client->readsEndOfStream());
            break;
    }
}

// Every frame has the unknown type 0x7f and a running number in its second byte. The number wraps
// past 255, which the 200 frames used here do not reach.
Bytes manyUnknownFrames(int count) {
    Bytes out;
    for (int i = 0; i < count; ++i)
        out += frame(kBinary, Bytes{'\x7f', static_cast<char>(i)});
    return out;
}

std::vector<WireFrame> times(int count, const WireFrame& f) {
    return std::vector<WireFrame>(static_cast<std::size_t>(count), f);
}

// The first list is taken by value so that it can be extended in place and returned.
std::vector<WireFrame> concat(std::vector<WireFrame> a, const std::vector<WireFrame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The two sides of the relay's message size limit: 4096 bytes are delivered, 4097 are refused with
// 1009. Both start with 0x7f, so a delivered one is answered as an unknown type.
const Bytes k4096(4096, '\x7f');
const Bytes k4097(4097, '\x7f');

// Control frames. 125 bytes is the longest payload a control frame may have, so that case tests
// the upper edge. The close sent with the reason "bye" must come back as the code alone. The
// lambda at the end turns each case name into part of a test name, so names must be unique and
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Control, RelayWire,
    ::testing::Values(
        WireCase{
            "pingGetsPongWithItsPayload", "", frame(kPing, "hello"), {pong("hello")}, Ending::Open},
        WireCase{"emptyPingGetsEmptyPong", "", frame(kPing, ""), {pong("")}, Ending::Open},
        WireCase{"longestPingGetsItsPayloadBack",
                 "",
                 frame(kPing, Bytes(125, '\xa5')),
                 {pong(Bytes(125, '\xa5'))},
                 Ending::Open},
        WireCase{"unsolicitedPongIsIgnored", "", frame(kPong, "x"), {}, Ending::Open},
        WireCase{"closeEchoedWithItsCode",
                 "",
                 frame(kClose, closePayload(1000, "bye")),
                 {serverClose(1000)},
                 Ending::EndOfStream},
        WireCase{"applicationCloseCodeEchoed",
                 "",
                 frame(kClose, closePayload(4000)),
                 {serverClose(4000)},
                 Ending::EndOfStream},
        WireCase{"emptyCloseEchoedEmpty",
                 "",
                 frame(kClose, ""),
                 {{0x80 | kClose, ""}},
                 Ending::EndOfStream},
        WireCase{"nothingAnsweredAfterTheClose",
                 "",
                 frame(kClose, closePayload(1000)) + frame(kPing, "late") + frame(kBinary, "\x7f"),
                 {serverClose(1000)},
                 Ending::EndOfStream}),
    [](const auto& p) { return std::string(p.param.name); });

// Messages that are correctly framed, whatever the relay then makes of their content. In the
// byte-by-byte case the 300-byte piece needs the 16-bit length form, so that field is split across
// writes as well. After a half-close the relay must still send both answers and then end the
// stream, with no close frame of its own expected.
INSTANTIATE_TEST_SUITE_P(
    Messages, RelayWire,
    ::testing::Values(
        WireCase{
            "binaryMessageDelivered", "", frame(kBinary, "\x7f"), {unknownType()}, Ending::Open},
        WireCase{"emptyBinaryMessageDelivered",
                 "",
                 frame(kBinary, ""),
                 {relayError(1, "empty frame")},
                 Ending::Open},
        WireCase{
            "validTextMessageDelivered", "", frame(kText, "\x7fok"), {unknownType()}, Ending::Open},
        WireCase{"messageAtTheSizeLimitDelivered",
                 "",
                 frame(kBinary, k4096),
                 {unknownType()},
                 Ending::Open},
        // Only the middle piece is not empty: had the pieces been delivered one by one, or only
        // the last one, the relay would answer "empty frame".
        WireCase{"fragmentedBinaryReassembled",
                 "",
                 frame(kBinary, "", {.fin = false}) + frame(kContinuation, "\x7f", {.fin = false}) +
                     frame(kContinuation, ""),
                 {unknownType()},
                 Ending::Open},
        WireCase{"pingBetweenFragmentsAnsweredFirst",
                 "",
                 frame(kBinary, "", {.fin = false}) + frame(kPing, "p") +
                     frame(kContinuation, "\x7f", {.fin = false}) + frame(kContinuation, ""),
                 {pong("p"), unknownType()},
                 Ending::Open},
        WireCase{"fragmentsArrivingByteByByteReassembled",
                 "",
                 frame(kBinary, "", {.fin = false}) + frame(kPing, "p") +
                     frame(kContinuation, Bytes(300, '\x7f'), {.fin = false}) +
                     frame(kContinuation, ""),
                 {pong("p"), unknownType()},
                 Ending::Open,
                 true},
        // A character cut in two by the fragment boundary is still valid text.
        WireCase{"textCharacterSplitAcrossFragmentsDelivered",
                 "",
                 frame(kText, "\x7f\xc3", {.fin = false}) + frame(kContinuation, "\xa9"),
                 {unknownType()},
                 Ending::Open},
        WireCase{"frameBehindTheHandshakeProcessed",
                 frame(kBinary, "\x7f"),
                 "",
                 {unknownType()},
                 Ending::Open},
        WireCase{"framesBehindTheHandshakeProcessedInOrder",
                 frame(kPing, "a") + frame(kBinary, "\x7f") + frame(kPing, "b"),
                 "",
                 {pong("a"), unknownType(), pong("b")},
                 Ending::Open},
        WireCase{"manyFramesInOneWriteAllAnsweredInOrder", "",
                 manyUnknownFrames(200) + frame(kPing, "end"),
                 concat(times(200, unknownType()), {pong("end")}), Ending::Open},
        WireCase{"manyLargeFramesInOneWriteAllAnswered", "",
                 [] {
                     // Each frame is 2 + 2 + 4 header bytes plus 4096 of payload, so 64 of them
                     // make 262,656 bytes in one send() call. The pong to the trailing ping shows
                     // that the relay worked through all of it.
                     Bytes out;
                     for (int i = 0; i < 64; ++i)
                         out += frame(kBinary, k4096);
                     return out + frame(kPing, "end");
                 }(),
                 concat(times(64, unknownType()), {pong("end")}), Ending::Open},
        WireCase{"dataThenHalfCloseAnsweredThenEnded",
                 "",
                 frame(kBinary, "\x7f") + frame(kPing, "last"),
                 {unknownType(), pong("last")},
                 Ending::EndOfStream,
                 false,
                 true},
        WireCase{"badTokenClosedByTheRelay",
                 "",
                 frame(kBinary, "\x01nope"),
                 {relayError(2, "unknown access token"), serverClose(1000)},
                 Ending::AnswerClose}),
    [](const auto& p) { return std::string(p.param.name); });

// Every case here ends with the relay closing and ending the stream without waiting for the
// client's close. 1007 stands for invalid UTF-8, 1009 for a message that is too big, 1002 for
// broken framing. The fragmented message adds up to 3000 + 1097 = 4097 bytes, one over the limit.
// The huge frame is cut to 30 bytes, a 14-byte header and 16 of its 70000 payload bytes, so the
// relay has to decide from the declared length. In the last case, the ping after the violation
// must get no pong.
INSTANTIATE_TEST_SUITE_P(
    Violations, RelayWire,
    ::testing::Values(WireCase{"invalidUtf8TextClosedWith1007",
                               "",
                               frame(kText, "\xff\xfe"),
                               {serverClose(1007)},
                               Ending::EndOfStream},
                      WireCase{"overlongUtf8TextClosedWith1007",
                               "",
                               frame(kText, "\xc0\xaf"),
                               {serverClose(1007)},
                               Ending::EndOfStream},
                      WireCase{"surrogateInTextClosedWith1007",
                               "",
                               frame(kText, "\xed\xa0\x80"),
                               {serverClose(1007)},
                               Ending::EndOfStream},
                      WireCase{"textEndingMidCharacterClosedWith1007",
                               "",
                               frame(kText, "\x7f\xc3", {.fin = false}) + frame(kContinuation, ""),
                               {serverClose(1007)},
                               Ending::EndOfStream},
                      WireCase{"closeReasonNotUtf8ClosedWith1007",
                               "",
                               frame(kClose, closePayload(1000, "\xff")),
                               {serverClose(1007)},
                               Ending::EndOfStream},
                      WireCase{"oversizedMessageClosedWith1009",
                               "",
                               frame(kBinary, k4097),
                               {serverClose(1009)},
                               Ending::EndOfStream},
                      WireCase{"oversizedFragmentedMessageClosedWith1009",
                               "",
                               frame(kBinary, Bytes(3000, '\x7f'), {.fin = false}) +
                                   frame(kContinuation, Bytes(1097, 'a')),
                               {serverClose(1009)},
                               Ending::EndOfStream},
                      WireCase{"hugeDeclaredLengthClosedBeforeThePayloadArrives",
                               "",
                               frame(kBinary, Bytes(70000, '\x7f')).substr(0, 30),
                               {serverClose(1009)},
                               Ending::EndOfStream},
                      WireCase{"unmaskedFrameClosedWith1002",
                               "",
                               frame(kBinary, "\x7f", {.mask = false}),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"unmaskedPingClosedWith1002",
                               "",
                               frame(kPing, "x", {.mask = false}),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"reservedBit1ClosedWith1002",
                               "",
                               frame(kBinary, "\x7f", {.rsv = 0x40}),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"reservedBit2ClosedWith1002",
                               "",
                               frame(kBinary, "\x7f", {.rsv = 0x20}),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"reservedBit3ClosedWith1002",
                               "",
                               frame(kBinary, "\x7f", {.rsv = 0x10}),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"reservedCloseCode1005ClosedWith1002",
                               "",
                               frame(kClose, closePayload(1005)),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"closeCodeBelow1000ClosedWith1002",
                               "",
                               frame(kClose, closePayload(999)),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"oneByteClosePayloadClosedWith1002",
                               "",
                               frame(kClose, "\x03"),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"continuationWithoutStartClosedWith1002",
                               "",
                               frame(kContinuation, "x"),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"newMessageInsideFragmentedOneClosedWith1002",
                               "",
                               frame(kBinary, "\x7f", {.fin = false}) + frame(kBinary, "\x7f"),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"fragmentedPingClosedWith1002",
                               "",
                               frame(kPing, "x", {.fin = false}),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"pingOver125BytesClosedWith1002",
                               "",
                               frame(kPing, Bytes(126, 'x')),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"unknownOpcodeClosedWith1002",
                               "",
                               frame(0x3, "x"),
                               {serverClose(1002)},
                               Ending::EndOfStream},
                      WireCase{"framesBeforeTheViolationStillAnswered",
                               "",
                               frame(kPing, "first") + frame(kBinary, "\x7f") +
                                   frame(kBinary, "\x7f", {.mask = false}) + frame(kPing, "never"),
                               {pong("first"), unknownType(), serverClose(1002)},
                               Ending::EndOfStream}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// The upgrade itself.

TEST_F(RelayWebSocketTest, UpgradeAcceptsTheKeyAndDeclinesExtensions) {
    // Built directly instead of through upgraded(), which does not hand back the response head
    // this test inspects.
    WireClient client(server_->relayPort());
    ASSERT_TRUE(client.connected());
    std::string head = client.upgrade();
    ASSERT_TRUE(isSwitchingProtocols(head)) << head;
    EXPECT_EQ(headerValue(head, "Sec-WebSocket-Accept"), std::optional<std::string>(kAccept))
        << head;
    // A server declines an offered extension by leaving the header out, so its absence is the
    // thing to check.
    EXPECT_EQ(headerValue(head, "Sec-WebSocket-Extensions"), std::nullopt) << head;
    expectStillOpen(client);
}

struct HttpCase {
    const char* name;
    std::string request;
    // Compared as a prefix, so the reason phrase after the number may be anything.
    const char* status;  // the start of the status line
};

void PrintTo(const HttpCase& c, std::ostream* os) {
    *os << c.name;
}

class RelayRefusesHttp : public RelayWebSocketTest,
                         public ::testing::WithParamInterface<HttpCase> {};

TEST_P(RelayRefusesHttp, WithAnHttpError) {
    WireClient client(server_->relayPort());
    ASSERT_TRUE(client.connected());
    // The request is sent raw, since upgrade() could only produce a valid one.
    ASSERT_TRUE(client.send(GetParam().request));
    std::string head = client.readHead();
    EXPECT_EQ(head.rfind(GetParam().status, 0), 0u) << head;
    // The relay serves the next client as before.
    expectStillOpen(*upgraded());
}

// Each request ends with its blank line, so the relay has a complete head to judge. They are, in
// turn, a GET without upgrade headers, an upgrade without a key, and a POST that carries the full
// set of upgrade headers.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelayRefusesHttp,
    ::testing::Values(
        HttpCase{"plainGet", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
        HttpCase{"upgradeWithoutKey",
                 "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Version: 13\r\n\r\n",
                 "HTTP/1.1 400"},
        HttpCase{"postWithUpgrade",
                 std::string("POST / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
                             "Connection: Upgrade\r\nSec-WebSocket-Key: ") +
                     kKey + "\r\nSec-WebSocket-Version: 13\r\nContent-Length: 0\r\n\r\n",
                 "HTTP/1.1 400"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Several connections at once.

TEST_F(RelayWebSocketTest, HalfFramesOnSeveralConnectionsAreKeptApart) {
    // Each connection leaves a different part of a frame pending while the others are served.
    auto a = upgraded();
    auto b = upgraded();
    auto c = upgraded();
    // Its header takes 8 bytes, so the first 20 bytes sent on connection a hold the header and 12
    // of the 1000 payload bytes.
    Bytes big = frame(kBinary, Bytes(1000, '\x7f'));
    Bytes fragmented = frame(kBinary, "", {.fin = false});
    ASSERT_TRUE(a->send(big.substr(0, 20)));
    // This frame is complete, but its message is not: b waits between fragments, while a waits
    // inside a payload.
    ASSERT_TRUE(b->send(fragmented));
    // A single byte leaves c inside the two-byte header, before the relay can know the length.
    ASSERT_TRUE(c->send(frame(kPing, "c").substr(0, 1)));
    expectStillOpen(*upgraded());  // another connection is served meanwhile
    // The frame is built again, and its tail fits the byte already sent because the masking key is
    // fixed.
    ASSERT_TRUE(c->send(frame(kPing, "c").substr(1)));
    EXPECT_EQ(c->readFrame(), std::optional(pong("c")));
    // The first fragment was empty, so the message is 0x7f followed by z. Any other answer would
    // mean that pieces from another connection got mixed in.
    ASSERT_TRUE(b->send(frame(kContinuation, "\x7fz")));
    EXPECT_EQ(b->readFrame(), std::optional(unknownType()));
    ASSERT_TRUE(a->send(big.substr(20)));
    EXPECT_EQ(a->readFrame(), std::optional(unknownType()));
    // The final pings show that each connection is back at a frame boundary with no answer left
    // over.
    expectStillOpen(*a);
    expectStillOpen(*b);
    expectStillOpen(*c);
}

TEST_F(RelayWebSocketTest, AbruptDisconnectsLeaveTheRelayServing) {
    {
        // The inner scope matters: its end runs the destructor, which closes the socket right
        // after the upgrade without a close frame.
        WireClient gone(server_->relayPort());
        ASSERT_TRUE(isSwitchingProtocols(gone.upgrade()));
    }
    {
        // The same, but with a frame cut short: 20 of its 106 bytes are sent, so the relay is left
        // waiting for payload when the connection goes away.
        WireClient gone(server_->relayPort());
        ASSERT_TRUE(
            isSwitchingProtocols(gone.upgrade(frame(kBinary, Bytes(100, '\x7f')).substr(0, 20))));
    }
    auto client = upgraded();
    ASSERT_TRUE(client->send(frame(kBinary, "\x7f")));
    EXPECT_EQ(client->readFrame(), std::optional(unknownType()));
}

// A join split into fragments, with a ping between them, seats the player: the token only
// matches when the pieces are put back together in order.
TEST_F(RelayWebSocketTest, FragmentedJoinSeatsThePlayer) {
    Player bob = player("Bob");
    Player al = player("Al");
    bob->call("matchmaking", Json{{"matchShortCode", "normalmatch"}, {"skill", 1}});
    al->call("matchmaking", Json{{"matchShortCode", "normalmatch"}, {"skill", 1}});
    // Waited for only after both players have asked for the same match code. The push carries the
    // token that the relay will accept.
    auto found = bob->waitPush("matchFound");
    ASSERT_TRUE(found);
    std::string token = (*found)["accessToken"];
    // The token is split after five characters below, so it must be long enough to leave real text
    // on both sides of the cut.
    ASSERT_GT(token.size(), 10u);
    // The join message is the kJoin byte followed by the token. It goes out as the type byte
    // alone, five characters, a ping, and then the rest.
    auto client = upgraded();
    ASSERT_TRUE(
        client->send(frame(kBinary, Bytes(1, static_cast<char>(relay::kJoin)), {.fin = false}) +
                     frame(kContinuation, token.substr(0, 5), {.fin = false}) +
                     frame(kPing, "between") + frame(kContinuation, token.substr(5))));
    // The pong comes first because the ping is answered while the join is still incomplete.
    EXPECT_EQ(client->readFrame(), std::optional(pong("between")));
    EXPECT_EQ(
        client->readFrame(),
        std::optional(WireFrame{0x80 | kBinary, Bytes{static_cast<char>(relay::kJoined), 1}}));
    expectStillOpen(*client);
}

}  // namespace
}  // namespace kw::test
