// What every domain of the request service shares: the request being handled, typed reads of its
// fields, and the way answers, pushed messages and writes outside a request leave.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kw::server {

// One request connection as the transport sees it.
class ClientLink {
public:
    virtual ~ClientLink() = default;
    virtual void sendText(std::string text) = 0;
    virtual void close() = 0;
};

// Answers keep their members in the order they are written: the game scans their text.
using Json = nlohmann::ordered_json;

struct Request {
    uint64_t client;
    std::string name;
    Json requestId;
    nlohmann::json body;
};

inline Json err(std::string_view key, std::string_view value) {
    Json e = Json::object();
    e[std::string(key)] = value;
    return e;
}

// How a domain answers and reaches connections. Everything sent while requests are handled
// waits for the commit of their turn.
class Replies {
public:
    virtual ~Replies() = default;
    virtual void answer(const Request& r, Json body) = 0;
    void fail(const Request& r, Json errors) { answer(r, Json{{"error", std::move(errors)}}); }
    void eventAnswer(const Request& r, std::string_view key, Json scriptData) {
        answer(r, Json{{"eventKey", key}, {"scriptData", std::move(scriptData)}});
    }
    // A pushed message to one connection.
    virtual void send(uint64_t connection, const Json& message) = 0;
    // Finishes a request later (after its password hash): `work` runs atomically in the batch
    // of that turn, and a storage failure answers the request.
    virtual void carryOut(const Request& r, const std::function<void()>& work) = 0;
    // Storage work that no request carries (a closed connection, a relay result), kept or
    // dropped whole; `what` names it in the log when it fails.
    virtual void write(const char* what, const std::function<void()>& work) = 0;
};

namespace fields {

inline const nlohmann::json* find(const nlohmann::json& body, const char* name) {
    auto it = body.find(name);
    return it == body.end() ? nullptr : &*it;
}

// A member read as one JSON type. Left out and sent wrongly are told apart because they are
// answered differently: a missing field is REQUIRED (or takes its default when optional), while a
// field of the wrong type is INVALID even when it is optional, so that a mistyped field never
// quietly turns into its default.
template <typename T>
class Typed {
public:
    static Typed absent() { return Typed(State::Absent); }
    static Typed invalid() { return Typed(State::Invalid); }
    Typed(T value) : state_(State::Present), value_(std::move(value)) {}

    explicit operator bool() const { return state_ == State::Present; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    // The reason to refuse the field with: REQUIRED when nothing was sent, else INVALID (its
    // type, or a value the caller found wrong).
    const char* reason() const { return state_ == State::Absent ? "REQUIRED" : "INVALID"; }
    // An optional field that was left out takes `fallback`; a mistyped one stays invalid.
    Typed orDefault(T fallback) const { return state_ == State::Absent ? Typed(fallback) : *this; }

private:
    enum class State { Absent, Invalid, Present };
    explicit Typed(State state) : state_(state) {}

    State state_;
    T value_{};
};

inline Typed<std::string> string(const nlohmann::json& body, const char* name) {
    const auto* v = find(body, name);
    if (!v)
        return Typed<std::string>::absent();
    if (!v->is_string())
        return Typed<std::string>::invalid();
    return v->get<std::string>();
}

// Whole numbers may arrive as floats from engines that keep every number as a double.
inline Typed<int64_t> integer(const nlohmann::json& body, const char* name) {
    const auto* v = find(body, name);
    if (!v)
        return Typed<int64_t>::absent();
    if (v->is_number_unsigned()) {
        // Read as int64_t, anything above its range would wrap around to a negative number.
        auto u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return Typed<int64_t>::invalid();
        return static_cast<int64_t>(u);
    }
    if (v->is_number_integer())
        return v->get<int64_t>();
    if (v->is_number_float()) {
        double d = v->get<double>();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9e15) {
            return static_cast<int64_t>(d);
        }
    }
    return Typed<int64_t>::invalid();
}

inline Typed<double> number(const nlohmann::json& body, const char* name) {
    const auto* v = find(body, name);
    if (!v)
        return Typed<double>::absent();
    if (!v->is_number())
        return Typed<double>::invalid();
    double d = v->get<double>();
    if (!std::isfinite(d))
        return Typed<double>::invalid();
    return d;
}

}  // namespace fields
}  // namespace kw::server
