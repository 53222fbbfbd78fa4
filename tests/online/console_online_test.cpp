// The programs themselves: kingsward-server, and two kingsward-console processes given
// --server, each playing one side of a match from a script of commands.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace kw::test {
namespace {

using Json = nlohmann::json;

// A child process whose standard output the test reads; killed when the test is done with it.
struct Child {
    // Positive only while there is a child to reap, and -1 before spawn() and after lines().
    pid_t pid = -1;
    FILE* out = nullptr;
    Child() = default;
    // A copy would kill and reap the same process and close the same stream a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        // The guard matters: kill() with -1 signals every process the user may signal. The
        // waitpid() after it reaps the child, so no zombie stays behind.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out)
            fclose(out);
    }
    // Forks, sends the child's standard output into a pipe and runs the program at the given path.
    // The arguments are taken by value because execv() wants writable strings, which have to live
    // until the call.
    void spawn(const char* program, std::vector<std::string> args) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            std::vector<char*> argv{const_cast<char*>(program)};
            for (std::string& a : args)
                argv.push_back(a.data());
            // execv() finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execv(program, argv.data());
            // Reached only if execv() fails. _exit() skips the exit handlers and stream buffers
            // copied from the test process.
            _exit(127);
        }
        // The parent has to give up its write end, or fgets() in lines() would never see the end
        // of the output. Closing it here also keeps children spawned later from inheriting it.
        close(fds[1]);
        out = fdopen(fds[0], "r");
    }
    // Every line the program printed until it ended.
    std::vector<std::string> lines() {
        std::vector<std::string> all;
        // A line of 65536 characters or more would come back in several pieces.
        char buffer[1 << 16];
        while (fgets(buffer, sizeof buffer, out)) {
            std::string line = buffer;
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            all.push_back(line);
        }
        waitpid(pid, nullptr, 0);
        // The process is reaped and its number may be reused, so the destructor must not signal
        // it.
        pid = -1;
        return all;
    }
};

// One side's script: an account, a search at Normal, the match, and for the loser a surrender.
std::string script(const std::string& name, bool surrenders) {
    const std::string menu = "/Main UI/StartGameMenu/MenuWindows";
    // Commands run in order, and the wait lines hold the script until a reply or the other player
    // has changed the state it names.
    std::string s = "scene StartScene\nadvance 1\n";
    s += "tap-object \"" + menu + "/LoginMenu/CreateAccountButton\"\n";
    s += "type " + menu + "/CreateAccount/UsernameInput \"" + name + "\"\n";
    s += "type " + menu + "/CreateAccount/PasswordInput \"secret\"\n";
    s += "tap-object \"" + menu + "/CreateAccount/RegisterButton\"\n";
    s += "wait " + menu + "/LoginMenu.GameObject.active true 10\n";
    s += "type " + menu + "/LoginMenu/UsernameInput \"" + name + "\"\n";
    s += "type " + menu + "/LoginMenu/PasswordInput \"secret\"\n";
    s += "tap-object \"" + menu + "/LoginMenu/LoginButton\"\n";
    s += "wait /Main UI/StartGameMenu.UI.offline false 10\n";
    s += "tap-object \"/Main UI/StartGameMenu/Buttons/PlayButton\"\n";
    s += "tap-object \"" + menu + "/PlayGameMenu/MultiplayerButton\"\n";
    s += "tap-object \"" + menu + "/MultiplayerMenu/FindMatchButton\"\n";
    s += "tap-object \"" + menu + "/DifficultyWindow/NormalMatchButton\"\n";
    s += "wait /Main UI/StartGameMenu/TeamChooser/Humans.GameObject.activeInHierarchy true 30\n";
    s += "tap-object \"/Main UI/StartGameMenu/TeamChooser/Humans\"\n";
    s += "wait NetworkManager.DataGatherer.packetReceived true 20\n";
    // Only one side gives up. The other goes straight on to wait for the game-over screen.
    if (surrenders) {
        s += "tap-object \"/Main UI/ResourcePanel/SettingsButton\"\n";
        s += "tap-object \"/Main UI/MultiplayerInGameMenu/InGameMultiplayerMainMenu/Surrender\"\n";
        s += "tap-object \"/Main UI/ConfirmWindowMultiPlayer/Yes\"\n";
    }
    s += "wait /Main UI/GameOverScreen.GameObject.active true 20\n";
    // The last two commands have to stay last, because the test reads their answers from the end
    // of the output.
    s += "get /Main UI/GameOverScreen/VictoryOrDefeatText.Text.text\n";
    s += "pref get matchRecorded\n";
    return s;
}

TEST(ConsoleOnline, TwoConsolesPlayAMatchThroughTheServerProgram) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kw-console-online-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Child server;
    server.spawn(KW_SERVER_BINARY,
                 {"--port", "0", "--relay-port", "0", "--database", (dir / "db").string(),
                  "--hash-ops", "1", "--hash-memory-kib", "8"});
    char line[256] = {};
    ASSERT_TRUE(fgets(line, sizeof line, server.out));
    std::cmatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex("port=(\\d+)"))) << line;
    const std::string address = "127.0.0.1:" + std::string(m[1]);

    // Declared after the server, so both consoles are destroyed before it.
    Child sides[2];
    const char* names[2] = {"alba", "brann"};
    // Both consoles have to be running before either is read, since each waits for the other to
    // join the match.
    for (int i = 0; i < 2; ++i) {
        const auto file = dir / (std::string(names[i]) + ".console");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the console starts. The second player, brann, is the one who surrenders.
        std::ofstream(file) << script(names[i], i == 1);
        sides[i].spawn(KW_CONSOLE_BIN,
                       {file.string(), "--server", address, "--content", KW_TEST_CONTENT_DIR,
                        "--settings", (dir / (std::string(names[i]) + ".json")).string()});
    }
    const char* results[2] = {"Victory!", "Defeat"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        // Blocks until this console ends. The other one's output waits in its own pipe meanwhile.
        std::vector<std::string> answers = sides[i].lines();
        ASSERT_GE(answers.size(), 3u);
        for (const std::string& a : answers)
            EXPECT_EQ(a.find("\"error\""), std::string::npos) << a;
        EXPECT_EQ(Json::parse(answers[answers.size() - 2]), (Json{{"value", results[i]}}));
        EXPECT_EQ(Json::parse(answers.back()), (Json{{"value", 1}})) << "the result is recorded";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kw::test
