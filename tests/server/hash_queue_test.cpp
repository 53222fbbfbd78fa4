// The password-hash queue on its own: turns by address then by connection, its bounds, and what a
// newcomer does to a full queue. Jobs finish when the test says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/accounts/hash_queue.h"

namespace kw::server {
namespace {

class HashQueueTest : public ::testing::Test {
protected:
    // A job named `name`: its start and its refusal are logged, and it finishes on finish().
    HashQueue::Job job(const std::string& name) {
        return {[this, name](std::function<void()> finished) {
                    started.push_back(name);
                    running.push_back(std::move(finished));
                },
                [this, name] { refused.push_back(name); }};
    }
    // The oldest running job finishes.
    void finish() {
        ASSERT_FALSE(running.empty());
        auto done = std::move(running.front());
        running.erase(running.begin());
        done();
    }
    void finishAll() {
        while (!running.empty())
            finish();
    }
    std::vector<std::string> started;
    std::vector<std::string> refused;
    std::vector<std::function<void()>> running;
};

TEST_F(HashQueueTest, WithinAnAddressTheConnectionServedLeastGoesFirst) {
    HashQueue q(1, 100, 10);
    for (int i = 0; i < 5; ++i)
        q.submit(1, "10.0.0.1", job("flood" + std::to_string(i)));
    finish();
    finish();  // the flood has had two hashes when the honest login comes
    q.submit(2, "10.0.0.1", job("honest"));
    finish();
    ASSERT_EQ(started.size(), 4u);
    EXPECT_EQ(started[3], "honest") << "next after the running job, not after the flood";

    // It keeps the turn until it has had as many hashes as the flood; then they alternate,
    // the one that waited longer first.
    for (int i = 2; i <= 4; ++i)
        q.submit(2, "10.0.0.1", job("honest" + std::to_string(i)));
    while (!running.empty())
        finish();
    EXPECT_EQ(started, (std::vector<std::string>{"flood0", "flood1", "flood2", "honest", "honest2",
                                                 "honest3", "flood3", "honest4", "flood4"}));
}

TEST_F(HashQueueTest, AddressesTakeTurnsBeforeConnections) {
    HashQueue q(1, 100, 10);
    // Four connections from one address, each with two jobs waiting, then one elsewhere.
    for (uint64_t c = 1; c <= 4; ++c) {
        q.submit(c, "10.0.0.1", job("storm" + std::to_string(c) + "a"));
        q.submit(c, "10.0.0.1", job("storm" + std::to_string(c) + "b"));
    }
    q.submit(9, "10.0.0.2", job("honest"));
    // The first storm job was running already and its address had the next turn, which goes
    // to a connection not served yet; then the other address, ahead of the storm jobs still
    // waiting.
    finish();
    finish();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[1], "storm2a");
    EXPECT_EQ(started[2], "honest");
    finishAll();
    finishAll();
    EXPECT_EQ(started.size(), 9u);
    EXPECT_TRUE(refused.empty());
}

TEST_F(HashQueueTest, NoMoreThanTheSlotsRunAtOnce) {
    HashQueue q(2, 100, 10);
    for (int i = 0; i < 6; ++i)
        q.submit(static_cast<uint64_t>(i), "a", job(std::to_string(i)));
    EXPECT_EQ(q.running(), 2u);
    EXPECT_EQ(q.waiting(), 4u);
    finish();
    EXPECT_EQ(q.running(), 2u);
    EXPECT_EQ(started.size(), 3u);
}

TEST_F(HashQueueTest, AConnectionOverItsShareIsRefusedAtOnce) {
    HashQueue q(1, 100, 2);
    q.submit(1, "a", job("first"));   // runs
    q.submit(1, "a", job("second"));  // waits
    q.submit(1, "a", job("third"));
    EXPECT_EQ(refused, std::vector<std::string>{"third"});
    finish();
    q.submit(1, "a", job("fourth"));  // room again: one ran out
    EXPECT_EQ(refused.size(), 1u);
}

struct FullQueueCase {
    const char* name;
    uint64_t connection;
    const char* source;
    const char* refused;  // which job is turned away
};

void PrintTo(const FullQueueCase& c, std::ostream* os) {
    *os << c.name;
}

class FullQueue : public HashQueueTest, public ::testing::WithParamInterface<FullQueueCase> {};

// One job running; connection 1 of address "a" holds the three waiting places of a full queue.
TEST_P(FullQueue, TheHeaviestSenderGivesWay) {
    HashQueue q(1, 3, 10);
    q.submit(5, "b", job("running"));
    for (int i = 0; i < 3; ++i)
        q.submit(1, "a", job("a1-" + std::to_string(i)));
    ASSERT_TRUE(refused.empty());
    q.submit(GetParam().connection, GetParam().source, job("newcomer"));
    EXPECT_EQ(refused, std::vector<std::string>{GetParam().refused});
    EXPECT_EQ(q.waiting(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullQueue,
    ::testing::Values(FullQueueCase{"anotherAddress", 7, "c", "a1-2"},
                      FullQueueCase{"anotherConnectionOfTheSameAddress", 2, "a", "a1-2"},
                      FullQueueCase{"theHeaviestConnectionItself", 1, "a", "newcomer"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(HashQueueTest, WithinAnAddressTheJobsRunningCountAgainstTheirConnection) {
    // Two places; connection 1 has one job running and one waiting, connection 2 one waiting.
    HashQueue q(1, 2, 2);
    q.submit(1, "a", job("first"));
    q.submit(1, "a", job("second"));
    q.submit(2, "a", job("other"));
    ASSERT_EQ(q.waiting(), 2u);
    // A newcomer of the same address, holding nothing, takes the place of the waiting job of
    // the connection holding two, not that of the one holding one, and is not turned away.
    q.submit(3, "a", job("newcomer"));
    EXPECT_EQ(refused, std::vector<std::string>{"second"});
    finishAll();
    finishAll();
    EXPECT_EQ(started, (std::vector<std::string>{"first", "other", "newcomer"}));
}

TEST_F(HashQueueTest, AForgottenConnectionLeavesNoWork) {
    HashQueue q(1, 100, 10);
    q.submit(1, "a", job("running"));
    q.submit(1, "a", job("waiting"));
    q.submit(2, "a", job("other"));
    q.forget(1);
    finish();
    EXPECT_EQ(started, (std::vector<std::string>{"running", "other"}));
    EXPECT_TRUE(refused.empty()) << "a closed connection is not answered";
    finishAll();
    EXPECT_EQ(q.running(), 0u);
    EXPECT_EQ(q.waiting(), 0u);
}

}  // namespace
}  // namespace kw::server
