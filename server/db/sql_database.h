// The few SQL operations the storage layer needs, so one set of queries serves every engine.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kw::server {

using SqlParam = std::variant<std::nullptr_t, int64_t, std::string>;
using SqlCell = std::optional<std::string>;
using SqlRow = std::vector<SqlCell>;

struct SqlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Statements use '?' placeholders; values are always bound, never spliced into the text.
// A database that cannot make a commit durable reports it as an SqlError, so nothing is
// acknowledged to a client before it would survive a crash.
class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    virtual std::vector<SqlRow> query(std::string_view sql,
                                      const std::vector<SqlParam>& params) = 0;
    virtual void execScript(std::string_view sql) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    void exec(std::string_view sql, const std::vector<SqlParam>& params) { query(sql, params); }

    // Runs `body` atomically: in a transaction of its own, or, inside one already open, in a
    // savepoint, so that a failure undoes `body` alone. Rethrows what `body` throws.
    template <typename F>
    auto transaction(F&& body) -> decltype(body()) {
        bool nested = depth_ > 0;
        if (nested) {
            execScript("SAVEPOINT kw_nested");
        } else {
            begin();
        }
        ++depth_;
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                finish(nested);
            } else {
                auto result = body();
                finish(nested);
                return result;
            }
        } catch (...) {
            --depth_;
            try {
                if (nested) {
                    execScript("ROLLBACK TO SAVEPOINT kw_nested; RELEASE SAVEPOINT kw_nested");
                } else {
                    rollback();
                }
            } catch (...) {
            }
            throw;
        }
    }

    bool inTransaction() const { return depth_ > 0; }

    // A transaction left open across many calls, so that their writes share one durable
    // commit; transaction() inside it uses savepoints.
    void openBatch() {
        begin();
        ++depth_;
    }
    void commitBatch() {
        try {
            commit();
        } catch (...) {
            --depth_;
            try {
                rollback();
            } catch (...) {
            }
            throw;
        }
        --depth_;
    }

private:
    void finish(bool nested) {
        if (nested) {
            execScript("RELEASE SAVEPOINT kw_nested");
            --depth_;
        } else {
            // depth_ drops only once the commit is through: a failed commit is rolled back by
            // the caller's catch like any other failure.
            commit();
            --depth_;
        }
    }

    int depth_ = 0;
};

inline int64_t cellInt(const SqlCell& cell) {
    return cell ? std::stoll(*cell) : 0;
}
inline std::string cellText(const SqlCell& cell) {
    return cell ? *cell : std::string();
}

}  // namespace kw::server
