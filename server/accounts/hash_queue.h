// The queue in front of the password-hash pool. It runs on the request loop and hands the pool
// at most one job per pool thread, taking the waiting jobs in turn by source address and, within
// an address, from the connection that has had the fewest hashes so far, so that a flood of
// logins from other addresses delays an honest login by one job per busy address at most, and
// one from the same address by about one job. It is bounded: a connection holds only so many jobs,
// and when the whole queue is full a newcomer takes the place of the newest job of the sender with
// the most waiting (within an address, the connection holding the most jobs, running ones
// counted), or is turned away when it is that sender itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace kw::server {

class HashQueue {
public:
    struct Job {
        // Starts the hash; `finished` must be called on the loop once it is done.
        std::function<void(std::function<void()> finished)> run;
        // Answers the request with "busy, try again".
        std::function<void()> refuse;
    };

    HashQueue(std::size_t slots, std::size_t limit, std::size_t perConnection);
    ~HashQueue();
    HashQueue(const HashQueue&) = delete;
    HashQueue& operator=(const HashQueue&) = delete;

    // Runs the job when its turn comes, or refuses it at once (possibly another one instead).
    void submit(uint64_t connection, const std::string& source, Job job);
    // The connection is gone: its waiting jobs are dropped unanswered.
    void forget(uint64_t connection);

    std::size_t waiting() const { return waiting_; }
    std::size_t running() const { return running_; }

private:
    struct Connection {
        std::string source;
        std::deque<Job> jobs;
        std::size_t running = 0;
    };
    struct Source {
        std::list<uint64_t> turn;  // connections with waiting jobs, next one first
        std::size_t waiting = 0;
    };

    void enqueue(uint64_t connection, Connection& c, Job job);
    // Drops the newest job of the heaviest sender when it outweighs the newcomer.
    bool makeRoomFor(const std::string& source, std::size_t connectionHolds);
    void pump();
    void finished(uint64_t connection);
    void dropConnectionIfIdle(uint64_t connection);

    std::size_t slots_;
    std::size_t limit_;
    std::size_t perConnection_;
    std::size_t waiting_ = 0;
    std::size_t running_ = 0;
    bool pumping_ = false;
    std::unordered_map<uint64_t, Connection> connections_;
    // Hashes each open connection has been handed, kept while it is open.
    std::unordered_map<uint64_t, uint64_t> served_;
    std::unordered_map<std::string, Source> sources_;
    std::list<std::string> turn_;  // sources with waiting jobs, next one first
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kw::server
