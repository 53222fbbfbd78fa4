// The process-wide log sink and game clock.
#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace kw::log {
namespace {

// Builds each log line and passes it to one shared sink, with standard error as the fallback.
// `write` takes the lock, reads the clock if one is set, formats the line and calls the sink, so
// replacing either one waits for a line in progress.
void writeToStderr(Level, std::string_view line) {
    // One write per line, so lines from different threads do not interleave mid-line.
    std::string text(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
}

struct State {
    std::mutex mutex;
    Sink sink = writeToStderr;
    std::function<double()> clock;
};

// Built on first use, so logging already works while other static objects are being constructed.
State& state() {
    static State s;
    return s;
}

}  // namespace

std::string_view levelName(Level level) {
    switch (level) {
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "info";
}

Sink setSink(Sink sink) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Sink previous = std::move(s.sink);
    s.sink = sink ? std::move(sink) : Sink(writeToStderr);
    return previous;
}

void setGameClock(std::function<double()> clock) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.clock = std::move(clock);
}

std::string formatLine(Level level, std::string_view message, std::optional<double> gameTime) {
    // A time of 3.14159 is printed as "3.142".
    if (gameTime)
        return fmt::format("{:.3f} {}: {}", *gameTime, levelName(level), message);
    return fmt::format("{}: {}", levelName(level), message);
}

void write(Level level, std::string_view message) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::optional<double> time;
    if (s.clock)
        time = s.clock();
    s.sink(level, formatLine(level, message, time));
}

}  // namespace kw::log
