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
#include <system_error>
#include <vector>

#include "app/runtime/game_runtime.h"
#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "tests/fuzz/fuzz_check.h"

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

// One engine with every component class, kept across inputs: registering the classes costs far
// more than reading a small file. Each input's templates and scene objects are destroyed again
// (templates by moving them out of the template scene first, which alone refuses it), and the
// engine is made anew now and then all the same.
struct Loader {
    kw::Engine engine;
    explicit Loader(const fs::path& dir) : engine({dir, 1}) {
        kw::registerAllComponents(engine.types());
    }
    void clearAfterInput(std::size_t templatesBefore) {
        std::vector<kw::GameObject*> added(
            engine.templates().roots().begin() + static_cast<std::ptrdiff_t>(templatesBefore),
            engine.templates().roots().end());
        for (kw::GameObject* root : added) {
            engine.dontDestroyOnLoad(*root);
            engine.destroy(*root);
        }
        // Activating an empty scene runs the destruction without running a frame.
        engine.loadSceneFromJson(kw::Json{{"objects", kw::Json::array()}}, "Empty");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kw::log::ScopedSink quiet([](kw::log::Level, std::string_view) {});
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("kw-fuzz-content-" + std::to_string(::getpid()));
        fs::create_directories(d / "templates");
        fs::create_directories(d / "scenes");
        return d;
    }();
    static const bool tidy = (std::atexit([] {
                                  std::error_code ignored;
                                  fs::remove_all(dir, ignored);
                              }),
                              true);
    (void)tidy;
    // Never destroyed at exit, where the object table it needs may already be gone.
    static Loader* loader = nullptr;
    static int inputs = 0;
    if (!loader || ++inputs % 5000 == 0) {
        delete loader;
        loader = new Loader(dir);
    }

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\n---\n");
    const std::string_view templates = input.substr(0, split);
    const std::string_view scene =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 5);
    writeFile(dir / "templates" / "fuzz.json", templates);
    writeFile(dir / "scenes" / "Fuzz.json", scene);

    kw::Engine& engine = loader->engine;
    const std::size_t templatesBefore = engine.templates().roots().size();
    kw::ContentLoader content(engine);
    try {
        content.loadTemplates(dir / "templates");
    } catch (const kw::ContentError& e) {
        refused(e);
    }
    if (split != std::string_view::npos) {
        kw::Scene staged(kw::Scene::Kind::Staged, "Fuzz", -1);
        try {
            const kw::Json document = kw::ContentLoader::readJsonFile(dir / "scenes" / "Fuzz.json");
            content.buildScene(staged, document, "scenes/Fuzz.json");
        } catch (const kw::ContentError& e) {
            refused(e);
        }
        for (kw::GameObject* root : std::vector<kw::GameObject*>(staged.roots()))
            engine.destroy(*root);
        loader->clearAfterInput(templatesBefore);
        KW_FUZZ_CHECK(staged.roots().empty());
    } else {
        loader->clearAfterInput(templatesBefore);
    }
    KW_FUZZ_CHECK(engine.templates().roots().size() == templatesBefore);
    return 0;
}
