// Turns by address, then by the least served connection, over bounded per-connection queues.
#include "server/accounts/hash_queue.h"

#include <algorithm>

namespace kw::server {

HashQueue::HashQueue(std::size_t slots, std::size_t limit, std::size_t perConnection)
    : slots_(std::max<std::size_t>(slots, 1)),
      limit_(std::max<std::size_t>(limit, 1)),
      perConnection_(std::max<std::size_t>(perConnection, 1)) {}

HashQueue::~HashQueue() {
    *alive_ = false;
}

void HashQueue::submit(uint64_t connection, const std::string& source, Job job) {
    auto [it, added] = connections_.try_emplace(connection);
    Connection& c = it->second;
    if (added)
        c.source = source;
    if (c.jobs.size() + c.running >= perConnection_) {
        job.refuse();
        return;
    }
    if (waiting_ >= limit_ && !makeRoomFor(c.source, c.jobs.size() + c.running + 1)) {
        dropConnectionIfIdle(connection);
        job.refuse();
        return;
    }
    enqueue(connection, c, std::move(job));
    pump();
}

void HashQueue::enqueue(uint64_t connection, Connection& c, Job job) {
    Source& s = sources_[c.source];
    if (s.waiting == 0)
        turn_.push_back(c.source);
    if (c.jobs.empty())
        s.turn.push_back(connection);
    c.jobs.push_back(std::move(job));
    ++s.waiting;
    ++waiting_;
}

bool HashQueue::makeRoomFor(const std::string& source, std::size_t connectionHolds) {
    const std::string* heaviest = nullptr;
    for (const auto& [name, s] : sources_) {
        if (s.waiting > 0 && (!heaviest || s.waiting > sources_.at(*heaviest).waiting))
            heaviest = &name;
    }
    if (!heaviest)
        return false;
    const std::string heavyName = *heaviest;
    Source& s = sources_.at(heavyName);
    auto own = sources_.find(source);
    std::size_t sourceWaiting = (own == sources_.end() ? 0 : own->second.waiting) + 1;
    // The victim is the connection of that address holding the most jobs, waiting or running.
    uint64_t victim = 0;
    std::size_t victimHolds = 0;
    for (uint64_t id : s.turn) {
        const Connection& c = connections_.at(id);
        if (c.jobs.size() + c.running > victimHolds) {
            victim = id;
            victimHolds = c.jobs.size() + c.running;
        }
    }
    // Another address gives way when it has more waiting than this one would; within the same
    // address, the connection holding the most gives way to one that would hold fewer, so that
    // a connection with nothing queued gets in beside a storm's connections that each hold one
    // job running and one waiting.
    bool outweighs =
        heavyName != source ? s.waiting > sourceWaiting : victimHolds > connectionHolds;
    if (!outweighs || victimHolds == 0)
        return false;
    Connection& v = connections_.at(victim);
    Job dropped = std::move(v.jobs.back());
    v.jobs.pop_back();
    --s.waiting;
    --waiting_;
    if (v.jobs.empty())
        s.turn.remove(victim);
    if (s.waiting == 0) {
        turn_.remove(heavyName);
        sources_.erase(heavyName);
    }
    dropConnectionIfIdle(victim);
    dropped.refuse();
    return true;
}

void HashQueue::pump() {
    // A job may finish at once (and call back into here); one loop hands out every free slot.
    if (pumping_)
        return;
    pumping_ = true;
    while (running_ < slots_ && !turn_.empty()) {
        std::string sourceName = turn_.front();
        turn_.pop_front();
        Source& s = sources_.at(sourceName);
        // The connection served least so far, the longest waiting of those on a tie: one that
        // just arrived is not kept behind a round of connections that have had many turns.
        auto pick = s.turn.begin();
        for (auto it = s.turn.begin(); it != s.turn.end(); ++it) {
            if (served_[*it] < served_[*pick])
                pick = it;
        }
        uint64_t id = *pick;
        s.turn.erase(pick);
        ++served_[id];
        Connection& c = connections_.at(id);
        Job job = std::move(c.jobs.front());
        c.jobs.pop_front();
        ++c.running;
        ++running_;
        --waiting_;
        --s.waiting;
        if (!c.jobs.empty())
            s.turn.push_back(id);
        if (s.waiting > 0)
            turn_.push_back(sourceName);
        else
            sources_.erase(sourceName);
        auto alive = alive_;
        job.run([this, alive, id] {
            if (*alive)
                finished(id);
        });
    }
    pumping_ = false;
}

void HashQueue::finished(uint64_t connection) {
    --running_;
    auto it = connections_.find(connection);
    if (it != connections_.end() && it->second.running > 0) {
        --it->second.running;
        dropConnectionIfIdle(connection);
    }
    pump();
}

void HashQueue::forget(uint64_t connection) {
    served_.erase(connection);
    auto it = connections_.find(connection);
    if (it == connections_.end())
        return;
    Connection& c = it->second;
    if (!c.jobs.empty()) {
        auto s = sources_.find(c.source);
        s->second.waiting -= c.jobs.size();
        waiting_ -= c.jobs.size();
        s->second.turn.remove(connection);
        if (s->second.waiting == 0) {
            turn_.remove(c.source);
            sources_.erase(s);
        }
        c.jobs.clear();
    }
    // Its running jobs still free their slots when they finish.
    if (c.running == 0)
        connections_.erase(it);
}

void HashQueue::dropConnectionIfIdle(uint64_t connection) {
    auto it = connections_.find(connection);
    if (it != connections_.end() && it->second.jobs.empty() && it->second.running == 0)
        connections_.erase(it);
}

}  // namespace kw::server
