// kingsward-console: the game without a window, driven by commands on stdin or from a file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "app/console/console.h"
#ifdef KW_HAS_RENDER
#include "app/console/screenshot.h"
#endif
#include "platform/core/content_loader.h"
#include "platform/core/log.h"

namespace {

// Reads the options, builds the runtime and then works line by line: each command goes to
// Console::execute and its answer is written as one line of JSON. The loop ends with the input or
// after quit. A failed command is only an answer and leaves the exit code alone, which is 2 for
// bad usage and 1 for an unreadable script or a content error.
int usage() {
    std::fprintf(stderr,
                 "usage: kingsward-console [SCRIPT] [--content DIR] [--settings FILE] [--seed N]\n"
                 "Reads one command per line (from SCRIPT, or standard input) and prints one\n"
                 "JSON line per command.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    kw::RuntimeOptions options;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the option's value, so the loop does not read it again as an argument;
        // null when the option comes last.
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
            options.seed = std::strtoull(v, nullptr, 10);
        } else if (a == "--help" || a == "-h") {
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

    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            std::fprintf(stderr, "kingsward-console: cannot read %s\n", script.c_str());
            return 1;
        }
    }
    std::istream& in = script.empty() ? std::cin : file;

    try {
        kw::GameRuntime runtime(options);
#ifdef KW_HAS_RENDER
        kw::installScreenshot(runtime);
#endif
        kw::Console console(runtime);
        std::string line;
        // The flag is tested before reading, so after quit no further line is waited for.
        while (!console.quitRequested() && std::getline(in, line)) {
            kw::Json answer = console.execute(line);
            if (answer.is_null())
                continue;
            // Bytes that are not valid UTF-8 are replaced; by default dump would throw, and the
            // handler below catches only ContentError.
            std::string text = answer.dump(-1, ' ', false, kw::Json::error_handler_t::replace);
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fputc('\n', stdout);
            // Lets a program driving this one through pipes read each answer before it sends the
            // next command.
            std::fflush(stdout);
        }
    } catch (const kw::ContentError& e) {
        std::fprintf(stderr, "kingsward-console: %s\n", e.what());
        return 1;
    }
    return 0;
}
