// A server out of file descriptors: it keeps serving the connections it has, does not spin on the
// connections it cannot take, and takes them once descriptors are free again. A program of its
// own, because it lowers the descriptor limit of the whole process.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <filesystem>

#include "server_fixture.h"

namespace kw::test {
namespace {

class DescriptorTest : public ServerTest {
protected:
    // Every connection of the test comes from one address.
    void configure(server::ServerConfig& c) override { c.maxConnectionsPerAddress = 0; }

    void TearDown() override {
        release();
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        ServerTest::TearDown();
    }

    // Takes every descriptor the process may still open, so that the server's next accept fails.
    void exhaust() {
        // The child's signal that it has connected, made while descriptors are still there.
        ASSERT_EQ(::pipe(ready_), 0);
        fillers_.push_back(ready_[0]);
        fillers_.push_back(ready_[1]);
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_), 0);
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(highest + 1);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        limited_ = true;
        for (int i = 0; i < 4096; ++i) {
            int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            fillers_.push_back(fd);
        }
        ASSERT_LT(::open("/dev/null", O_RDONLY | O_CLOEXEC), 0);
    }

    void release() {
        for (int fd : fillers_)
            ::close(fd);
        fillers_.clear();
        if (limited_)
            ::setrlimit(RLIMIT_NOFILE, &saved_);
        limited_ = false;
    }

    // A client in another process, whose descriptors do not count here: it connects and waits.
    void connectFromAnotherProcess() {
        int ready[2] = {ready_[0], ready_[1]};
        uint16_t port = server_->port();
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            for (int fd : fillers_) {
                if (fd != ready[1])
                    ::close(fd);
            }
            int s = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(port);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            char done = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            (void)!::write(ready[1], &done, 1);
            ::pause();
            ::_exit(0);
        }
        char connected = 0;
        ASSERT_EQ(::read(ready[0], &connected, 1), 1);
        ASSERT_TRUE(connected);
    }

    std::vector<int> fillers_;
    rlimit saved_{};
    bool limited_ = false;
    int ready_[2] = {-1, -1};
    pid_t child_ = -1;
};

TEST_F(DescriptorTest, OutOfDescriptorsTheServerKeepsServingAndRecoversWithoutSpinning) {
    Player bob = player("Bob");
    exhaust();
    connectFromAnotherProcess();

    // The connection that waits in the backlog cannot be taken: the request loop must wait for
    // descriptors rather than retry the accept over and over.
    double before = server_->requestThreadCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    double busy = (server_->requestThreadCpuSeconds() - before) /
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(busy, 0.25) << "the request loop spins on the failing accept";
    EXPECT_FALSE(bob->call("accountDetails", Json::object()).contains("error"))
        << "the connections already open are still served";

    release();
    auto later = connect();
    EXPECT_EQ(later->call("event", Json{{"eventKey", "checkVersion"}})["error"]["authentication"],
              "NOTAUTHORIZED")
        << "new connections are taken again once descriptors are free";
}

}  // namespace
}  // namespace kw::test
