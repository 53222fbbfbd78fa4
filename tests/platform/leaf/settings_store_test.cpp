// The settings store: typed values, persistence, damaged files and atomic writes.
#include "platform/settings/settings_store.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace kw {
namespace {
namespace fs = std::filesystem;

// Binary mode, so that the bytes can be compared exactly. A file that does not exist reads as an
// empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes on return, so a store opened afterwards sees
// the complete text.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh folder per test, and the log lines written meanwhile.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A case of a table is named "Test/N": one folder, not a folder in a folder that the
        // clean-up would leave behind.
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir =
            fs::temp_directory_path() / ("kw-settings-" + std::to_string(::getpid()) + "-" + name);
        // Clears what an aborted run with the same process id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the path is set. The file is not created, so a test starts without one unless it
        // writes it.
        file = dir / "settings.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The iterator gives entries in no fixed order, so the names are sorted before they are
    // compared. The list covers the top level only, and a temporary file left there by a write
    // would show up in it.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    fs::path file;
    std::vector<std::string> warnings;
    // The sink appends to warnings through this, so it must stay declared after that member:
    // members are built in order and destroyed in reverse, which keeps the list alive for as long
    // as lines can arrive. Other log levels are dropped.
    log::ScopedSink capture{[this](log::Level level, std::string_view line) {
        if (level == log::Level::Warning)
            warnings.emplace_back(line);
    }};
};

TEST_F(SettingsStoreTest, AbsentKeysReadTheDefault) {
    SettingsStore s(file);
    EXPECT_FALSE(s.hasKey("Music"));
    EXPECT_EQ(s.getInt("Music"), 0);
    EXPECT_EQ(s.getFloat("NormalTimer"), 0.0f);
    EXPECT_EQ(s.getString("AccountName"), "");
    EXPECT_EQ(s.getInt("Music", 7), 7);
    EXPECT_EQ(s.getFloat("NormalTimer", 2.5f), 2.5f);
    EXPECT_EQ(s.getString("AccountName", "guest"), "guest");
    // Opening the store and asking for absent keys are both pure reads.
    EXPECT_FALSE(fs::exists(file));  // reading creates nothing
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsStoreTest, AKeyHoldsOneTypeAtATime) {
    SettingsStore s(file);
    s.setInt("k", 5);
    EXPECT_EQ(s.getInt("k"), 5);
    EXPECT_EQ(s.getFloat("k", -1.0f), -1.0f);  // held as int, read as float: the default
    EXPECT_EQ(s.getString("k", "d"), "d");

    s.setFloat("k", 2.5f);
    EXPECT_EQ(s.getFloat("k"), 2.5f);
    EXPECT_EQ(s.getInt("k", -1), -1);

    s.setString("k", "text");
    EXPECT_EQ(s.getString("k"), "text");
    EXPECT_EQ(s.getFloat("k"), 0.0f);
    // Three values of three types were set under one key, and one entry is left: each setter
    // removes the value of the other type instead of keeping it beside its own.
    EXPECT_EQ(s.size(), 1u);

    SettingsStore reopened(file);
    EXPECT_EQ(reopened.getString("k"), "text");
    EXPECT_EQ(reopened.getInt("k", -1), -1);
}

TEST_F(SettingsStoreTest, ValuesSurviveANewInstanceExactly) {
    {
        SettingsStore s(file);
        s.setInt("min", std::numeric_limits<int32_t>::min());
        s.setInt("max", std::numeric_limits<int32_t>::max());
        s.setInt("shouldPromoSignBeVisible", -1);
        // 0.1 has no exact binary form, so the text on disk needs enough digits to give back the
        // very same float; the comparison below allows no tolerance.
        s.setFloat("tenth", 0.1f);
        s.setFloat("whole", 3.0f);  // must come back a float, not an int
        s.setFloat("tiny", std::numeric_limits<float>::denorm_min());
        // JSON has no number for infinity or NaN, so these two cannot be stored as plain numbers,
        // yet they must not make the file count as damaged.
        s.setFloat("inf", std::numeric_limits<float>::infinity());
        s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s.setString("AccountName", "Zoë \"the\" \\ king\n");
        // An empty string is a value, not an absent key. The check below uses hasKey, because
        // getString would return "" in both cases.
        s.setString("empty", "");
    }
    SettingsStore s(file);
    EXPECT_EQ(s.getInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(s.getInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s.getInt("shouldPromoSignBeVisible"), -1);
    EXPECT_EQ(s.getFloat("tenth"), 0.1f);
    EXPECT_EQ(s.getFloat("whole", -1.0f), 3.0f);
    EXPECT_EQ(s.getInt("whole", -1), -1);
    EXPECT_EQ(s.getFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(s.getFloat("inf"), std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so a comparison with EXPECT_EQ could not succeed.
    EXPECT_TRUE(std::isnan(s.getFloat("nan")));
    EXPECT_EQ(s.getString("AccountName"), "Zoë \"the\" \\ king\n");
    EXPECT_TRUE(s.hasKey("empty"));
    // Three ints, five floats and two strings: 3 + 5 + 2 = 10.
    EXPECT_EQ(s.size(), 10u);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsStoreTest, DeletionsPersist) {
    {
        SettingsStore s(file);
        s.setInt("Music", 1);
        s.setInt("SFX", 1);
        s.deleteKey("Music");
        // Deleting a key that does not exist is allowed and changes nothing.
        s.deleteKey("never there");
    }
    {
        SettingsStore s(file);
        EXPECT_FALSE(s.hasKey("Music"));
        EXPECT_EQ(s.getInt("SFX"), 1);
        // No save() follows here or after deleteKey: the next instance has to find the deletions
        // on disk all the same.
        s.deleteAll();
        EXPECT_EQ(s.size(), 0u);
    }
    SettingsStore s(file);
    EXPECT_FALSE(s.hasKey("SFX"));
    EXPECT_EQ(s.size(), 0u);
}

// Every change is on disk once its setter returns; no temporary file is left behind.
TEST_F(SettingsStoreTest, EachChangeIsWrittenAtomically) {
    SettingsStore writer(file);
    for (int wave = 1; wave <= 20; ++wave) {
        writer.setInt("normal", wave);
        // A second store reads the file while the writer is still open, so the value must come
        // from disk, not from the writer's memory. With twenty rounds each write but the first
        // also has to replace an existing file.
        SettingsStore reader(file);
        ASSERT_EQ(reader.getInt("normal"), wave);
    }
    EXPECT_TRUE(writer.save());
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings.json"});
}

// A write replaces the file by a new one rather than rewriting it in place: a reader holding the
// old file still reads all of it, which is what a crash halfway through a write would leave.
TEST_F(SettingsStoreTest, AWriteReplacesTheFileInsteadOfRewritingIt) {
    SettingsStore s(file);
    // The long value makes the difference visible: a rewrite in place with the short "b" would
    // leave the held reader with far less than the old text.
    s.setString("AccountName", std::string(4096, 'a'));
    const std::string before = readFile(file);
    // Nothing is read from this stream before the second write. It can return the old text only
    // because the old file itself lives on while it is open, even after its name has passed to the
    // new one.
    std::ifstream heldOpen(file, std::ios::binary);
    ASSERT_TRUE(heldOpen);
    s.setString("AccountName", "b");
    const std::string stillOld{std::istreambuf_iterator<char>(heldOpen),
                               std::istreambuf_iterator<char>()};
    EXPECT_EQ(stillOld, before);
    // A fresh open goes by the name and so reaches the new file.
    EXPECT_EQ(SettingsStore(file).getString("AccountName"), "b");
}

TEST_F(SettingsStoreTest, MissingFoldersAreCreated) {
    const fs::path nested = dir / "a" / "b" / "settings.json";
    SettingsStore s(nested);
    s.setString("AccountName", "ada");
    EXPECT_EQ(SettingsStore(nested).getString("AccountName"), "ada");
}

// One way in which a settings file can be damaged. The description also becomes part of the test's
// name, so it must stay unique after its spaces are replaced.
struct DamageCase {
    const char* what;
    std::optional<std::string> text;  // none: the first half of a valid file
};

// GoogleTest finds this function by its name and argument type and prints the description in its
// messages; without it the parameter would appear as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.what;
}

// Adds a parameter to the fixture above, so each case gets the same fresh folder and warning list.
class DamagedFileTest : public SettingsStoreTest,
                        public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsMovedAsideReadsEmptyAndTheNextWriteSucceeds) {
    std::string damaged;
    // An empty text is a case of its own, "empty file"; only a missing one asks for the
    // half-written file.
    if (GetParam().text) {
        damaged = *GetParam().text;
    } else {
        {
            // The store itself writes the valid file, so the cut text follows the real format. The
            // block closes the store before the file is read back.
            SettingsStore s(file);
            s.setInt("Music", 1);
            s.setString("AccountName", "somebody with a long name");
            s.setFloat("HardTimer", 123.25f);
        }
        const std::string whole = readFile(file);
        damaged = whole.substr(0, whole.size() / 2);
    }
    writeFile(file, damaged);

    // The constructor does all the work: it reads the file, moves it aside and logs a single
    // warning. The checks that follow describe the state before anything new is set.
    SettingsStore s(file);
    EXPECT_EQ(s.size(), 0u);
    EXPECT_FALSE(s.hasKey("Music"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("damaged"), std::string::npos) << warnings[0];
    // The damaged file is moved, not copied, so its old place stays free until the next write.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readFile(dir / "settings.json.damaged-1"), damaged);  // kept as it was

    s.setInt("SFX", 1);
    SettingsStore reopened(file);
    EXPECT_EQ(reopened.getInt("SFX"), 1);
    EXPECT_EQ(reopened.size(), 1u);
    // Still one: the rewritten file is sound, and opening it again adds no warning.
    EXPECT_EQ(warnings.size(), 1u);
}

// Several cases are valid JSON and fail only on their content: 4294967296 is 2 to the power of 32
// and does not fit a 32-bit int, 1.5 is not whole, and "k" in two sections breaks the rule that a
// key holds one type. One bad entry makes the whole file count as damaged.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFileTest,
    ::testing::Values(DamageCase{"cut in half", std::nullopt}, DamageCase{"empty file", ""},
                      DamageCase{"not JSON", "Music=1\n"}, DamageCase{"array", "[1, 2]"},
                      DamageCase{"section not an object", R"({"ints": [1]})"},
                      DamageCase{"int that is a string", R"({"ints": {"Music": "1"}})"},
                      DamageCase{"int out of range", R"({"ints": {"Music": 4294967296}})"},
                      DamageCase{"fraction as int", R"({"ints": {"Music": 1.5}})"},
                      DamageCase{"string that is a number", R"({"strings": {"AccountName": 3}})"},
                      DamageCase{"key with two types",
                                 R"({"ints": {"k": 1}, "strings": {"k": "x"}})"}),
    [](const auto& test) {
        // Test names may hold only letters, digits and underscores, so "cut in half" becomes
        // "cut_in_half". The cast is needed because isalnum is undefined for negative char values.
        std::string name = test.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST_F(SettingsStoreTest, EachDamagedFileKeepsItsOwnName) {
    writeFile(file, "first");
    // This temporary store moves "first" aside and writes a valid file in its place, which the
    // next line damages again.
    SettingsStore(file).setInt("a", 1);
    writeFile(file, "second");
    SettingsStore s(file);
    EXPECT_EQ(readFile(dir / "settings.json.damaged-1"), "first");
    // The number 1 is taken by then, so the second file gets 2 and the first is not overwritten.
    EXPECT_EQ(readFile(dir / "settings.json.damaged-2"), "second");
    EXPECT_EQ(warnings.size(), 2u);
}

// A file from a newer build with extra members still loads.
TEST_F(SettingsStoreTest, UnknownTopLevelMembersAreIgnored) {
    // Besides the extra "colours", the file has no "floats" or "strings" section; neither may
    // count as damage.
    writeFile(file, R"({"format": 2, "ints": {"Music": 1}, "colours": {"x": 1}})");
    SettingsStore s(file);
    EXPECT_EQ(s.getInt("Music"), 1);
    EXPECT_TRUE(warnings.empty());
}

// When the folder cannot be made, the change lives on in memory and save() tries again.
TEST_F(SettingsStoreTest, FailedWriteKeepsTheChangeAndSaveRetries) {
    // A regular file stands where the store needs a folder, so creating the folder fails until the
    // file is removed.
    const fs::path blocker = dir / "blocked";
    writeFile(blocker, "a file where the folder should be");
    const fs::path target = blocker / "settings.json";
    SettingsStore s(target);
    s.setInt("diamondsBuffer", 40);
    EXPECT_EQ(s.getInt("diamondsBuffer"), 40);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("not written"), std::string::npos) << warnings.back();
    // The return value reports the failure; the change stays pending in the same store.
    EXPECT_FALSE(s.save());

    fs::remove(blocker);
    // The store still holds the 40 from the failed write. This call creates the folder that was
    // blocked before and writes the file into it.
    EXPECT_TRUE(s.save());
    EXPECT_EQ(SettingsStore(target).getInt("diamondsBuffer"), 40);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"blocked"});
}

// A folder where the file should be, given on the command line or at the default path: read as
// an empty store, changes kept in memory, the folder left as it is.
TEST_F(SettingsStoreTest, AFolderInPlaceOfTheFileReadsEmptyAndKeepsChangesInMemory) {
    const fs::path folder = dir / "settings.json";
    // The inner folder makes the outer one non-empty, and finding it again at the end shows that
    // the store neither removed nor replaced it.
    fs::create_directories(folder / "inside");
    // An optional lets the constructor run inside ASSERT_NO_THROW while the store outlives that
    // statement.
    std::optional<SettingsStore> s;
    ASSERT_NO_THROW(s.emplace(folder));
    EXPECT_FALSE(s->hasKey("Music"));
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.front().find("is a folder"), std::string::npos) << warnings.front();
    s->setInt("Music", 1);
    EXPECT_EQ(s->getInt("Music"), 1);
    EXPECT_FALSE(s->save());
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    // Nothing was set aside either: unlike a damaged file, the folder keeps its name and gains no
    // neighbour.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings.json"});
}

// A medium of memory, standing in for the browser's storage: it holds one text, may refuse
// writes, and records what the store set aside.
struct MemoryMedium final : SettingsMedium {
    // Kept apart from the medium because the store owns its medium and destroys it. The state
    // belongs to the test, so a second store with a new medium finds the text that the first one
    // left.
    struct State {
        std::optional<std::string> text;
        bool refuse = false;
        int writes = 0;
        std::vector<std::string> setAside;
    };
    explicit MemoryMedium(State& s) : state(s) {}
    // No text means that nothing was ever stored. Reading cannot fail here, so the parameter for a
    // problem stays unused.
    std::optional<std::string> read(std::string&) override { return state.text; }
    // A refusal leaves the held text as it was and gives its reason through problem, which the
    // store puts into its warning. Only accepted writes are counted.
    bool write(const std::string& text, std::string& problem) override {
        if (state.refuse) {
            problem = "refused";
            return false;
        }
        ++state.writes;
        state.text = text;
        return true;
    }
    // Drops the text after noting the reason, just as moving a damaged file leaves its old place
    // empty.
    void setAside(const std::string& reason) override {
        state.setAside.push_back(reason);
        state.text.reset();
    }
    std::string name() const override { return "memory"; }
    // A reference, so the State must outlive every store that uses this medium.
    State& state;
};

TEST_F(SettingsStoreTest, AnotherMediumGetsTheWholeStoreAndGivesItBack) {
    MemoryMedium::State held;
    {
        SettingsStore s(std::make_unique<MemoryMedium>(held));
        s.setInt("Music", 1);
        s.setString("PlayerName", "Ada");
        // Two setters, two writes: changes are neither gathered nor put off until the store
        // closes.
        EXPECT_EQ(held.writes, 2) << "each change is written whole at once";
    }
    SettingsStore again(std::make_unique<MemoryMedium>(held));
    EXPECT_EQ(again.getInt("Music"), 1);
    EXPECT_EQ(again.getString("PlayerName"), "Ada");
    // There is no file behind this store, so it has no path to give.
    EXPECT_TRUE(again.path().empty());

    held.refuse = true;
    again.setFloat("Volume", 0.5f);
    EXPECT_EQ(again.getFloat("Volume"), 0.5f) << "a refused write keeps the change in memory";
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("memory not written (refused)"), std::string::npos)
        << warnings.back();
    held.refuse = false;
    EXPECT_TRUE(again.save());
    // A third store reads the medium afresh, so 0.5 must come from the saved text and not from the
    // memory of the store that was refused.
    EXPECT_EQ(SettingsStore(std::make_unique<MemoryMedium>(held)).getFloat("Volume"), 0.5f);
}

TEST_F(SettingsStoreTest, AnotherMediumsDamagedTextIsSetAsideAndReadsEmpty) {
    MemoryMedium::State held;
    held.text = "{ not a store";
    SettingsStore s(std::make_unique<MemoryMedium>(held));
    EXPECT_FALSE(s.hasKey("Music"));
    ASSERT_EQ(held.setAside.size(), 1u);
    // The unusable text is gone as soon as the store is built, before a new value is written.
    EXPECT_FALSE(held.text.has_value());
    s.setInt("Music", 0);
    // The default 7 tells a stored 0 from an absent key; with the usual default of 0 the two would
    // look alike.
    EXPECT_EQ(SettingsStore(std::make_unique<MemoryMedium>(held)).getInt("Music", 7), 0);
}

// Restores one environment variable when the test ends.
class EnvVar {
public:
    // The value is copied, because a later setenv may invalidate the pointer that getenv returned.
    // The name is kept as a bare pointer and must outlive the object, as a string literal does.
    explicit EnvVar(const char* name) : name_(name) {
        if (const char* v = std::getenv(name))
            old_ = v;
    }
    // A variable that was not set before is removed again rather than set to an empty text; the
    // optional keeps the two states apart.
    ~EnvVar() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly over a value set in between.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsStorePath, UserDataFolder) {
    // Both objects must exist before the first setenv, since their constructors record the values
    // to restore.
    EnvVar xdg("XDG_DATA_HOME"), home("HOME");
    ::setenv("XDG_DATA_HOME", "/data/x", 1);
    ::setenv("HOME", "/home/p", 1);
    EXPECT_EQ(SettingsStore::defaultPath(), fs::path("/data/x/kingsward/settings.json"));
    ::setenv("XDG_DATA_HOME", "", 1);
    // An empty XDG_DATA_HOME counts as unset, so the path falls back to the folder under HOME,
    // exactly as it does below once the variable is removed.
    EXPECT_EQ(SettingsStore::defaultPath(),
              fs::path("/home/p/.local/share/kingsward/settings.json"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SettingsStore::defaultPath(),
              fs::path("/home/p/.local/share/kingsward/settings.json"));
}

}  // namespace
}  // namespace kw
