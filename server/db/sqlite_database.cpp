// SQLite connection with a prepared-statement cache.
#include "server/db/sqlite_database.h"

#include <sqlite3.h>

#include <fmt/format.h>

namespace kw::server {

SqliteDatabase::SqliteDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite leaves the handle null when it cannot allocate one. The message belongs to the
        // handle, so it is copied before the close.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw SqlError(fmt::format("cannot open database {}: {}", path, message));
    }
    // Waits up to 5000 ms for another connection's lock before reporting busy.
    sqlite3_busy_timeout(db_, 5000);
    // WAL keeps readers off the writer's back; synchronous=FULL fsyncs the log at every commit,
    // which is what makes an acknowledged write survive a power cut (NORMAL would not).
    execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

SqliteDatabase::~SqliteDatabase() {
    // sqlite3_close refuses to close while prepared statements remain.
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// Entries stay until destruction, so varying values belong in the parameters, not in the SQL text.
sqlite3_stmt* SqliteDatabase::prepare(std::string_view sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        throw SqlError(fmt::format("prepare failed: {} in {}", sqlite3_errmsg(db_), sql));
    }
    statements_.emplace(std::string(sql), stmt);
    return stmt;
}

std::vector<SqlRow> SqliteDatabase::query(std::string_view sql,
                                          const std::vector<SqlParam>& params) {
    sqlite3_stmt* stmt = prepare(sql);
    sqlite3_reset(stmt);
    // Otherwise a parameter missing from this call would keep its previous value.
    sqlite3_clear_bindings(stmt);
    for (std::size_t i = 0; i < params.size(); ++i) {
        int index = static_cast<int>(i + 1);
        if (const auto* n = std::get_if<int64_t>(&params[i])) {
            sqlite3_bind_int64(stmt, index, *n);
        } else if (const auto* s = std::get_if<std::string>(&params[i])) {
            // SQLITE_TRANSIENT makes SQLite take its own copy.
            sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, index);
        }
    }
    std::vector<SqlRow> rows;
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            // Copied first, as the reset may change the connection's error.
            std::string message = sqlite3_errmsg(db_);
            sqlite3_reset(stmt);
            throw SqlError(fmt::format("query failed: {} in {}", message, sql));
        }
        int columns = sqlite3_column_count(stmt);
        SqlRow row(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL)
                continue;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            // The byte count is read after the text conversion, so an integer 42 yields "42" with
            // length 2.
            row[static_cast<std::size_t>(c)] =
                std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        }
        rows.push_back(std::move(row));
    }
    // An unreset statement could hold its read lock.
    sqlite3_reset(stmt);
    return rows;
}

void SqliteDatabase::execScript(std::string_view sql) {
    char* error = nullptr;
    std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw SqlError(fmt::format("script failed: {}", message));
    }
}

void SqliteDatabase::begin() {
    // Takes the write lock up front instead of at the first write.
    execScript("BEGIN IMMEDIATE");
}
void SqliteDatabase::commit() {
    execScript("COMMIT");
}
void SqliteDatabase::rollback() {
    execScript("ROLLBACK");
}

}  // namespace kw::server
