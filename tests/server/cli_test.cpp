// The kingsward-server program itself: options, --port 0, and serving a first request.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "server/accounts/password_hasher.h"
#include "test_client.h"

namespace kw::test {
namespace {

// Owns the server process and the read end of its output pipe. The destructor stops the process
// and waits for it, so an ASSERT that returns early leaves neither a running server nor a zombie.
// A pid of -1 means that there is nothing to stop.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        if (out)
            fclose(out);
    }
};

// Forks and runs the server with its standard output sent into a pipe that child.out reads. It
// fills in a reference and returns void because ASSERT needs a void function.
void spawn(Child& child, std::vector<std::string> args) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KW_SERVER_BINARY));
        for (auto& a : args)
            argv.push_back(a.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(KW_SERVER_BINARY, argv.data());
        // Reached only if execv fails. _exit leaves at once, so the forked copy doesn't go on
        // running tests or flush buffers inherited from the parent.
        _exit(127);
    }
    // The parent must close its write end; otherwise fgets would wait forever instead of seeing
    // end of file when the server exits without printing.
    close(fds[1]);
    child.out = fdopen(fds[0], "r");
}

TEST(Cli, PortZeroPicksAFreePortAndPrintsIt) {
    auto dir = std::filesystem::temp_directory_path() / ("kw-cli-" + server::randomHex(6));
    std::filesystem::create_directories(dir);
    Child child;
    // Both ports are left to the system, and the lowered hashing cost keeps the registration below
    // quick.
    spawn(child, {"--port", "0", "--relay-port", "0", "--database", (dir / "db").string(),
                  "--hash-ops", "1", "--hash-memory-kib", "8"});
    char line[256] = {};
    // Blocks until the server prints its line, which is how the test learns the port without
    // guessing or sleeping.
    ASSERT_TRUE(fgets(line, sizeof line, child.out));
    std::cmatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex("port=(\\d+) relay-port=(\\d+)"))) << line;
    auto port = static_cast<uint16_t>(std::stoi(m[1]));
    EXPECT_NE(port, 0);
    EXPECT_NE(std::stoi(m[2]), 0);
    JsonClient c(port);
    Json reg = c.call("register", Json{{"userName", "cli"}, {"password", "pw"}});
    EXPECT_EQ(reg["displayName"], "cli");
    std::filesystem::remove_all(dir);
}

TEST(Cli, UnknownOptionFailsWithUsage) {
    Child child;
    spawn(child, {"--frobnicate", "1"});
    int status = 0;
    waitpid(child.pid, &status, 0);
    // The process has already been waited for, so its pid may be reused. Resetting it keeps the
    // destructor from signalling a process that isn't ours.
    child.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    // Status 2 also tells a usage failure apart from the 127 that a failed execv would give.
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace kw::test
