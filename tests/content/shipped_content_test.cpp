// The game ships its content folder alone: every scene and template in it loads without the
// test templates, and none of the test templates sits in it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <fmt/format.h>

#include "app/console/console.h"
#include "app/runtime/game_runtime.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace kw::test {
namespace {

// Starts real game runtimes on a chosen content folder and checks what they load. One test drives
// scene loads through the console; the other compares the root template names of two runtimes with
// names parsed straight from the JSON files. Each runtime gets a settings file in the temp folder,
// deleted when the wrapper is destroyed.
class ContentRuntime {
public:
    explicit ContentRuntime(const std::filesystem::path& dir) {
        RuntimeOptions options;
        options.contentDir = dir;
        options.settingsFile = settings_;
        // Built in the body, not in an initializer list, because settings_ is declared after these
        // members and would not exist yet.
        runtime = std::make_unique<GameRuntime>(options);
        console = std::make_unique<Console>(*runtime);
    }
    ~ContentRuntime() {
        // The console was built on the runtime, so it goes first; the file goes once neither is
        // left.
        console.reset();
        runtime.reset();
        std::filesystem::remove(settings_);
    }
    std::set<std::string> templateNames() const {
        std::set<std::string> out;
        for (const GameObject* root : runtime->engine().templates().roots())
            out.insert(root->name());
        return out;
    }

    std::unique_ptr<GameRuntime> runtime;
    std::unique_ptr<Console> console;

private:
    // The process id keeps test processes running at once from sharing a file.
    std::filesystem::path settings_ =
        std::filesystem::temp_directory_path() / fmt::format("kw-shipped-{}.json", ::getpid());
};

// A shipped scene or template that named a test template would fail to load here.
TEST(ShippedContent, EverySceneLoadsFromTheShippedContentAlone) {
    ContentRuntime shipped(KW_SHIPPED_CONTENT_DIR);
    const std::vector<std::string> scenes = shipped.runtime->engine().sceneList();
    // With no scenes the loop below would pass without checking anything.
    ASSERT_FALSE(scenes.empty());
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        EXPECT_EQ(shipped.console->execute("scene " + scene), (Json{{"ok", true}}));
    }
}

// The names the test template files give their templates, read from the files themselves.
std::set<std::string> testTemplateNames() {
    std::set<std::string> out;
    const std::filesystem::path dir =
        std::filesystem::path(KW_SOURCE_DIR) / "tests" / "content" / "templates";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        const Json doc = Json::parse(in);
        // A file holds either a "templates" list or one bare template, which is wrapped as a list
        // of one.
        const Json& list = doc.contains("templates") ? doc["templates"] : Json::array({doc});
        for (const Json& t : list)
            out.insert(t.at("name").get<std::string>());
    }
    return out;
}

TEST(ShippedContent, NoTestTemplateIsPartOfTheGame) {
    // Names are copied out, and this temporary runtime is gone before the next line builds another
    // on the same settings path.
    const std::set<std::string> game = ContentRuntime(KW_SHIPPED_CONTENT_DIR).templateNames();
    const std::set<std::string> loadedByTests = ContentRuntime(KW_TEST_CONTENT_DIR).templateNames();
    const std::set<std::string> own = testTemplateNames();
    ASSERT_GT(own.size(), 50u) << "the tests bring templates of their own";
    for (const std::string& name : own) {
        EXPECT_FALSE(game.count(name)) << name << " is a test template in the game's content";
        EXPECT_TRUE(loadedByTests.count(name)) << name << " does not reach the tests";
    }
    // rfind from position 0 matches only a prefix: "test_a.json" gives 0 and fails,
    // "my_test_a.json" gives npos and passes.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KW_SHIPPED_CONTENT_DIR))
        EXPECT_NE(entry.path().filename().string().rfind("test_", 0), 0u)
            << entry.path() << " belongs with the tests";
}

}  // namespace
}  // namespace kw::test
