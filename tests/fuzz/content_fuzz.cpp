// The content loader on files it did not ship: the input is a template file, then (after a
// line "---") a scene file, each written to a content folder of its own and read as the game
// reads its content. Every bad file must be refused with a ContentError, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/runtime/game_runtime.h"
#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace {

namespace fs = std::filesystem;

// KW_FUZZ_VERBOSE=1 prints why each input was refused, for writing seeds that get far.
void refused(const kw::ContentError& e) {
    static const bool verbose = std::getenv("KW_FUZZ_VERBOSE") != nullptr;
    if (verbose)
        std::fprintf(stderr, "refused: %s\n", e.what());
}

void writeFile(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kw::log::ScopedSink quiet([](kw::log::Level, std::string_view) {});
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("kw-fuzz-content-" + std::to_string(::getpid()));
        fs::create_directories(d / "templates");
        fs::create_directories(d / "scenes");
        return d;
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\n---\n");
    const std::string_view templates = input.substr(0, split);
    const std::string_view scene =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 5);
    writeFile(dir / "templates" / "fuzz.json", templates);
    writeFile(dir / "scenes" / "Fuzz.json", scene);

    kw::Engine engine({dir, 1});
    kw::registerAllComponents(engine.types());
    kw::ContentLoader loader(engine);
    try {
        loader.loadTemplates(dir / "templates");
    } catch (const kw::ContentError& e) {
        refused(e);
    }
    if (split == std::string_view::npos)
        return 0;
    kw::Scene staged(kw::Scene::Kind::Staged, "Fuzz", -1);
    try {
        const kw::Json document = kw::ContentLoader::readJsonFile(dir / "scenes" / "Fuzz.json");
        loader.buildScene(staged, document, "scenes/Fuzz.json");
    } catch (const kw::ContentError& e) {
        refused(e);
    }
    return 0;
}
