// Log output: one line per message, with its level and, when the engine provides a clock, the
// game time. Lines go to a replaceable sink (standard error by default).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace kw::log {

enum class Level { Info, Warning, Error };

std::string_view levelName(Level level);  // "info", "warning", "error"

// Receives each finished line, without its line break.
using Sink = std::function<void(Level level, std::string_view line)>;

// Replaces the sink; an empty function restores the standard-error sink. Returns the old sink.
Sink setSink(Sink sink);

// The clock that stamps lines with game time (seconds); an empty function stops the stamps.
// The engine sets it while a game runs.
void setGameClock(std::function<double()> clock);

// "12.350 warning: text" with a game time, "warning: text" without one.
std::string formatLine(Level level, std::string_view message, std::optional<double> gameTime);

// Formats the line (with the clock's time, if a clock is set) and hands it to the sink. Safe to
// call from any thread: the clock and the sink are called under one lock, so neither may log.
void write(Level level, std::string_view message);

template <typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void warning(fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

// Installs a sink for the lifetime of the object and puts the previous one back afterwards.
class ScopedSink {
public:
    explicit ScopedSink(Sink sink) : previous_(setSink(std::move(sink))) {}
    ~ScopedSink() { setSink(std::move(previous_)); }
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

private:
    Sink previous_;
};

}  // namespace kw::log
