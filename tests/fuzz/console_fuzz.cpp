// The console's command lines, on the start scene of the shipped game: each line of the input is
// one command. Every line is answered with a JSON object (a result or an "error"), never a
// crash.
//
// Commands that run frames (step, drag, advance, advance-real, wait) are legitimately as slow as
// the frames they ask for, so the harness keeps back those that would run more than a few frames
// (a number above 5 for frames, above a tenth of a second for seconds); bots, scene loads,
// screenshots and quit are kept back too, since they play whole matches or reach past the
// command line into the loader, the renderer and the process.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "app/console/console.h"
#include "app/runtime/game_runtime.h"
#include "platform/core/log.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace kw;

struct Game {
    log::ScopedSink quiet{[](log::Level, std::string_view) {}};
    std::filesystem::path settingsFile =
        std::filesystem::temp_directory_path() /
        ("kw-fuzz-console-" + std::to_string(::getpid()) + ".json");
    std::unique_ptr<GameRuntime> runtime;
    std::unique_ptr<Console> console;

    Game() {
        RuntimeOptions options;
        options.contentDir = KW_SHIPPED_CONTENT_DIR;
        options.settingsFile = settingsFile;
        runtime = std::make_unique<GameRuntime>(options);
        console = std::make_unique<Console>(*runtime);
        console->execute("scene StartScene");
        console->execute("step 5");
    }
    ~Game() {
        console.reset();
        runtime.reset();
        std::filesystem::remove(settingsFile);
    }
};

// A line as the console reads it: trimmed of spaces and tabs (and a carriage return at its end),
// the command's name up to its first space, the rest after it.
struct Command {
    std::string_view name;
    std::string_view rest;
};

Command split(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, space), line.substr(space + 1)};
}

bool keptBack(std::string_view line) {
    const auto [name, rest] = split(line);
    if (name == "scene" || name == "screenshot" || name == "quit" || name == "bot")
        return true;  // a bot plays whole matches, whatever its numbers
    // A bare dump writes out every component of every object, which takes a third of a second
    // in this build and reads no more of the line than its name.
    if (name == "dump" && rest.find_first_not_of(" \t") == std::string_view::npos)
        return true;
    // At most 6 frames a line: numbers of frames above 5, or of seconds above a tenth of one.
    double most = 0;
    if (name == "step" || name == "drag")
        most = 5;
    else if (name == "advance" || name == "advance-real" || name == "wait")
        most = 0.1;
    else
        return false;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t end = std::min(line.find_first_of(" \t=", pos), line.size());
        const std::string word(line.substr(pos, end - pos));
        char* parsedTo = nullptr;
        const double v = std::strtod(word.c_str(), &parsedTo);
        if (!word.empty() && parsedTo != word.c_str() && !(std::fabs(v) <= most))
            return true;
        pos = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Never destroyed at exit, where the object table the game needs may already be gone.
    static Game& game = *new Game;
    static const bool tidy = (std::atexit([] {
                                  std::error_code ignored;
                                  std::filesystem::remove(game.settingsFile, ignored);
                              }),
                              true);
    (void)tidy;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int lines = 0; !rest.empty() && lines < 8; ++lines) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (keptBack(line))
            continue;
        const Json answer = game.console->execute(line);
        // KW_FUZZ_VERBOSE=1 prints each answer, for writing seeds that get far.
        static const bool verbose = std::getenv("KW_FUZZ_VERBOSE") != nullptr;
        if (verbose)
            std::fprintf(stderr, "%.*s -> %s\n", static_cast<int>(line.size()), line.data(),
                         answer.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
        KW_FUZZ_CHECK(answer.is_null() || answer.is_object());
        if (game.console->quitRequested())
            std::abort();
    }
    return 0;
}
