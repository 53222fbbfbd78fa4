// Which source folders may include the drawing layer's headers: the drawing layer itself and the
// programs that open a window. Sound, the rest of the engine and the game stay free of it, so a
// headless build and a second renderer need nothing from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kw {
namespace {

TEST(Layering, OnlyTheDrawingLayerAndTheProgramsIncludeIt) {
    const std::filesystem::path root = KW_SOURCE_DIR;
    const char* const folders[] = {"common",
                                   "match",
                                   "units",
                                   "abilities",
                                   "menus",
                                   "online",
                                   "tutorial",
                                   "platform/core",
                                   "platform/anim",
                                   "platform/audio",
                                   "platform/backend",
                                   "platform/input",
                                   "platform/nav",
                                   "platform/physics",
                                   "platform/settings",
                                   "platform/ui"};
    int files = 0;
    for (const char* folder : folders) {
        if (!std::filesystem::is_directory(root / folder))
            continue;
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
