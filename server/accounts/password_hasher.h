// argon2id password hashing on a small thread pool, away from the network event loop.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace kw::server {

struct HashCost {
    // OWASP's minimum for argon2id: two passes over 19 MiB (~28 ms a hash on our machines).
    unsigned long long opsLimit = 2;
    std::size_t memLimitBytes = 19u * 1024u * 1024u;
};

class PasswordHasher {
public:
    PasswordHasher(unsigned threads, HashCost cost);
    ~PasswordHasher();
    PasswordHasher(const PasswordHasher&) = delete;
    PasswordHasher& operator=(const PasswordHasher&) = delete;

    // `done` runs on a pool thread; callers hop back to their own executor.
    void hash(std::string password, std::function<void(std::string hash)> done);
    void verify(std::string hash, std::string password, std::function<void(bool ok)> done);

    // For unknown user names: verifying against this costs what a real verify costs, so the
    // answer time does not tell which names exist.
    const std::string& decoyHash() const { return decoy_; }

    std::string hashNow(const std::string& password) const;
    static bool verifyNow(const std::string& hash, const std::string& password);

private:
    struct Pool;
    HashCost cost_;
    std::unique_ptr<Pool> pool_;
    std::string decoy_;
};

// Random secrets (session tokens, relay tokens, ids) and the digest under which tokens are
// stored, so a copy of the database does not hand out live sessions.
std::string randomHex(std::size_t bytes);
std::string tokenDigest(const std::string& token);

}  // namespace kw::server
