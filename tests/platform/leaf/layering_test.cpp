// Which source folders may include the drawing layer's headers: the drawing layer itself and the
// programs that open a window. Sound, the rest of the engine and the game stay free of it, so a
// headless build and a second renderer need nothing from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kw {
namespace {

TEST(Layering, OnlyTheDrawingLayerAndTheProgramsIncludeIt) {
    const std::filesystem::path root = KW_SOURCE_DIR;
    // Every folder of the sources but these: new engine modules and game folders are covered
    // as they come.
    const std::vector<std::filesystem::path> allowed = {"app", "bench", "tests", "build",
                                                        "platform/render"};
    std::vector<std::filesystem::path> folders;
    for (const auto& top : std::filesystem::directory_iterator(root)) {
        const std::filesystem::path name = top.path().filename();
        if (!top.is_directory() || name.string().front() == '.')
            continue;
        if (name != "platform") {
            folders.push_back(name);
            continue;
        }
        for (const auto& module : std::filesystem::directory_iterator(top.path()))
            if (module.is_directory())
                folders.push_back(name / module.path().filename());
    }
    std::erase_if(folders, [&](const std::filesystem::path& f) {
        return std::find(allowed.begin(), allowed.end(), f) != allowed.end();
    });
    int files = 0;
    for (const auto& folder : folders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp")
                continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line))
                EXPECT_EQ(line.find("#include \"platform/render/"), std::string::npos)
                    << std::filesystem::relative(entry.path(), root).string() << ": " << line;
        }
    }
    EXPECT_GT(files, 100) << "the source folders were found";
}

}  // namespace
}  // namespace kw
