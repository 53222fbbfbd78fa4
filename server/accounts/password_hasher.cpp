// libsodium's argon2id behind a thread pool.
#include "server/accounts/password_hasher.h"

#include <sodium.h>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <stdexcept>

namespace kw::server {

// Hashes and verifies passwords with argon2id, either on the calling thread or as jobs posted to a
// thread pool, and makes random hex strings and token digests. The constructor initialises
// libsodium before it computes the decoy with the same cost as real hashes, so construction takes
// one full hash. Posted hash jobs hold a pointer to the hasher, so the destructor joins the pool
// to let them finish while its members still exist.
struct PasswordHasher::Pool {
    explicit Pool(unsigned threads) : pool(threads) {}
    boost::asio::thread_pool pool;
};

namespace {
void ensureSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to initialise");
}
}  // namespace

PasswordHasher::PasswordHasher(unsigned threads, HashCost cost)
    : cost_(cost), pool_(std::make_unique<Pool>(threads == 0 ? 1 : threads)) {
    ensureSodium();
    decoy_ = hashNow(randomHex(16));
}

PasswordHasher::~PasswordHasher() {
    pool_->pool.join();
}

std::string PasswordHasher::hashNow(const std::string& password) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost_.opsLimit,
                              cost_.memLimitBytes, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("argon2id ran out of memory");
    }
    // The zero-terminated text carries algorithm, salt and cost, so verifyNow needs no cost and
    // older hashes still verify after cost_ changes.
    return out;
}

bool PasswordHasher::verifyNow(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::hash(std::string password, std::function<void(std::string)> done) {
    boost::asio::post(pool_->pool, [this, password = std::move(password), done = std::move(done)] {
        done(hashNow(password));
    });
}

void PasswordHasher::verify(std::string hash, std::string password,
                            std::function<void(bool)> done) {
    boost::asio::post(pool_->pool, [hash = std::move(hash), password = std::move(password),
                                    done = std::move(done)] { done(verifyNow(hash, password)); });
}

std::string randomHex(std::size_t bytes) {
    ensureSodium();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex also writes a terminating zero: 16 bytes need 33 characters, and dropping the
    // last leaves 32.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                   raw.size());
    hex.pop_back();
    return hex;
}

std::string tokenDigest(const std::string& token) {
    unsigned char digest[32];
    // No key or salt is used, so equal tokens give equal digests and a stored digest can be looked
    // up.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace kw::server
