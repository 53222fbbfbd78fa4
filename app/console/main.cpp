// kingsward-console: the game without a window, driven by commands on stdin or from a file.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/console/bot.h"
#include "app/console/console.h"
#ifdef KW_HAS_RENDER
#include "app/console/screenshot.h"
#endif
#include "platform/core/content_loader.h"
#include "platform/core/log.h"

namespace {

// Returns the exit status for a wrong command line, so callers can write return usage(). The text
// goes to stderr and keeps stdout for the JSON answers.
int usage() {
    std::fprintf(stderr,
                 "usage: kingsward-console [SCRIPT] [--content DIR] [--settings FILE] [--seed N]\n"
                 "                         [--server HOST:PORT]\n"
                 "       kingsward-console --bot [--difficulty D] [--team T] [--strategy S]\n"
                 "                         [--waves N] [--frames N] [--seed N] [--content DIR]\n"
                 "                         [--watch]\n"
                 "Reads one command per line (from SCRIPT, or standard input) and prints one\n"
                 "JSON line per command. --server plays online against kingsward-server at that\n"
                 "address, with frames held to the wall clock; without it the console is offline.\n"
                 "--bot plays one single-player match instead and prints its report as one JSON\n"
                 "line; with --watch it tells the match in words instead, a line per wave and\n"
                 "the end window's summary.\n");
    return 2;
}

// The bot's match, on a settings file of its own unless one is given, so that its team
// ownership and best waves never reach the player's settings.
int playBot(kw::RuntimeOptions options, std::vector<std::string> words, bool seedGiven,
            bool watch) {
    std::filesystem::path scratch;
    if (options.settingsFile.empty()) {
        // The process id in the name keeps bots that run at the same time from sharing one
        // settings file.
        scratch = std::filesystem::temp_directory_path() /
                  fmt::format("kingsward-bot-{}.json", static_cast<long>(::getpid()));
        options.settingsFile = scratch;
    }
    // The seed arrives in options because --seed is parsed for both modes. It is passed on as a
    // seed=N word, the form parseBotOptions reads, and only when it was given, so that otherwise
    // the bot's own choice of seed stands.
    if (seedGiven)
        words.push_back(fmt::format("seed={}", options.seed));
    int status = 0;
    try {
        kw::BotOptions botOptions = kw::parseBotOptions(words);
        // Copied back before the runtime is built, so the runtime and the bot start from the same
        // seed even when none was given on the command line.
        options.seed = botOptions.seed;
        kw::GameRuntime runtime(options);
        kw::Bot player(runtime, botOptions);
        if (watch) {
            std::printf("The computer player plays %s as %s (seed %llu).\n",
                        botOptions.difficulty.c_str(), botOptions.team.c_str(),
                        static_cast<unsigned long long>(botOptions.seed));
            // Set before play() starts, so that no line is missed. Each line is flushed at once,
            // which matters when stdout is a pipe or a file and would otherwise be held back until
            // the buffer fills.
            player.narrate = [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            };
        }
        kw::Json report = player.play();
        if (!watch) {
            std::string text = report.dump(-1, ' ', false, kw::Json::error_handler_t::replace);
            std::printf("%s\n", text.c_str());
        }
    } catch (const std::exception& e) {
        // The failure is turned into a status and not returned at once, so the scratch file below
        // is removed in this case too.
        std::fprintf(stderr, "kingsward-console: %s\n", e.what());
        status = 1;
    }
    // By now the runtime has been destroyed, at the end of the try block or while the exception
    // unwound, so it no longer uses the file. The path is empty when the user named a settings
    // file, which is therefore kept. The error_code form does not throw if the removal fails.
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove(scratch, ignored);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    kw::RuntimeOptions options;
    std::string script;
    bool bot = false;
    bool watch = false;
    bool seedGiven = false;
    std::optional<kw::BackendAddress> server;
    std::vector<std::string> botWords;  // key=value, as the console's bot command takes them
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option or a script. Null means the option was the last argument. A
        // value starting with a dash is taken as it is.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--content") {
            const char* v = value();
            if (!v)
                return usage();
            options.contentDir = v;
        } else if (a == "--settings") {
            const char* v = value();
            if (!v)
                return usage();
            options.settingsFile = v;
        } else if (a == "--seed") {
            const char* v = value();
            if (!v)
                return usage();
            const std::string_view text(v);
            // The text must be consumed to its end, so "12x" is refused and not read as 12.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), options.seed);
            if (ec != std::errc() || end != text.data() + text.size()) {
                std::fprintf(stderr, "kingsward-console: --seed takes a whole number, not '%s'\n",
                             v);
                return 2;
            }
            seedGiven = true;
        } else if (a == "--server") {
            const char* v = value();
            // A missing value and an address that does not parse both leave server empty, so one
            // test covers the two.
            server = v ? kw::BackendAddress::parse(v) : std::nullopt;
            if (!server) {
                std::fprintf(stderr, "kingsward-console: --server takes HOST:PORT\n");
                return 2;
            }
        } else if (a == "--bot") {
            bot = true;
        } else if (a == "--watch") {
            watch = true;
        } else if (a == "--difficulty" || a == "--team" || a == "--strategy" || a == "--waves" ||
                   a == "--frames") {
            const char* v = value();
            if (!v)
                return usage();
            // Drops the two dashes and joins with "=": --waves 5 becomes waves=5. The values are
            // not checked here but when parseBotOptions reads them.
            botWords.push_back(a.substr(2) + "=" + v);
        } else if (a == "--help" || a == "-h") {
            // Help that was asked for is not an error, so the status from usage() is ignored and 0
            // is returned.
            usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (script.empty()) {
            script = a;
        } else {
            return usage();
        }
    }

    // Said now rather than when a scene first loads, or never.
    if (std::error_code ec;
        !options.contentDir.empty() && !std::filesystem::is_directory(options.contentDir, ec)) {
        std::fprintf(stderr, "kingsward-console: no content folder %s\n",
                     options.contentDir.string().c_str());
        return 2;
    }
    // Opening a folder as a file can succeed on Linux and fail only on reading, which would look
    // like an empty script. Passing an error_code keeps is_directory from throwing; a path that
    // does not exist gives false and is reported when the file is opened.
    if (std::error_code ec; !script.empty() && std::filesystem::is_directory(script, ec)) {
        std::fprintf(stderr, "kingsward-console: %s is a folder, not a script\n", script.c_str());
        return 2;
    }
    if (bot && server)
        return usage();  // the bot plays single-player matches only
    if (bot)
        return playBot(options, botWords, seedGiven, watch);
    if (!botWords.empty() || watch)
        return usage();  // the bot's options without --bot

    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            std::fprintf(stderr, "kingsward-console: cannot read %s\n", script.c_str());
            return 1;
        }
    }
    // Only a reference is bound, so file has to stay declared outside the branch that opens it and
    // live as long as the loop reads from it.
    std::istream& in = script.empty() ? std::cin : file;

    try {
        kw::GameRuntime runtime(options);
#ifdef KW_HAS_RENDER
        // Must come before the first command is run, since the screenshot command fails while the
        // hook is unset.
        kw::installScreenshot(runtime);
#endif
        if (server) {
            runtime.connectBackend(*server);
            runtime.paceToWallClock(true);
        }
        kw::Console console(runtime);
        std::string line;
        // The quit flag is tested before getline, so no input after a quit line is consumed by
        // this loop. The end of the input ends the loop in the same way.
        while (!console.quitRequested() && std::getline(in, line)) {
            kw::Json answer = console.execute(line);
            // Blank lines and comments give no output line, so a driver that matches answers to
            // commands must not count them.
            if (answer.is_null())
                continue;
            // An indent of -1 writes the JSON on a single line, and line breaks inside strings are
            // escaped, so one answer is one line. Invalid UTF-8 is replaced; the default handling
            // would throw.
            std::string text = answer.dump(-1, ' ', false, kw::Json::error_handler_t::replace);
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fputc('\n', stdout);
            // Flushed after each answer, so a driver that talks through pipes can read it before
            // sending its next command.
            std::fflush(stdout);
        }
    } catch (const kw::ContentError& e) {
        std::fprintf(stderr, "kingsward-console: %s\n", e.what());
        return 1;
    }
    // A command that fails is reported in its answer and does not change the exit status; the
    // lines after it still run.
    return 0;
}
