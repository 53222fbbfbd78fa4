// SQLite implementation of SqlDatabase: one connection in WAL mode with full fsync on commit.
#pragma once

#include <map>
#include <string>

#include "server/db/sql_database.h"

// Declares a single SQLite connection and its cache of prepared statements, naming the SQLite
// types without including their header. Copying is disabled because the destructor releases both.
struct sqlite3;
struct sqlite3_stmt;

namespace kw::server {

class SqliteDatabase : public SqlDatabase {
public:
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlParam>& params) override;
    void execScript(std::string_view sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    sqlite3_stmt* prepare(std::string_view sql);

    sqlite3* db_ = nullptr;
    // Owns the statements by SQL text; std::less<> allows lookup by string_view without building a
    // string.
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace kw::server
