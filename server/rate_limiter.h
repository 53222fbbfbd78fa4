// Token bucket that bounds how fast one connection may send.
#pragma once

#include <algorithm>
#include <chrono>

namespace kw::server {

// Each call credits the time since the previous one, capped at burst_, then spends one token or
// refuses. At rate 40 and burst 80, 80 calls pass at once, then one every 25 ms.
class RateLimiter {
public:
    RateLimiter(double perSecond, double burst) : rate_(perSecond), burst_(burst), tokens_(burst) {}

    bool allow() { return allow(std::chrono::steady_clock::now()); }
    bool allow(std::chrono::steady_clock::time_point now) {
        if (started_) {
            double elapsed = std::chrono::duration<double>(now - last_).count();
            tokens_ = std::min(burst_, tokens_ + elapsed * rate_);
        }
        started_ = true;
        // Moves on refusal too, or the same time would be credited twice.
        last_ = now;
        if (tokens_ < 1)
            return false;
        tokens_ -= 1;
        return true;
    }

private:
    double rate_;
    double burst_;
    double tokens_;
    bool started_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace kw::server
