// PostgreSQL implementation of SqlDatabase over libpq, for a shared database server.
#pragma once

#include <map>
#include <string>

#include "server/db/sql_database.h"

// Describes a database that owns one libpq connection and a cache of translated statements;
// pg_conn is only declared, so users of the class need not include libpq's header.
struct pg_conn;

namespace kw::server {

class PgDatabase : public SqlDatabase {
public:
    explicit PgDatabase(const std::string& url);
    ~PgDatabase() override;
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlParam>& params) override;
    void execScript(std::string_view sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    const std::string& translated(std::string_view sql);

    pg_conn* conn_ = nullptr;
    // Keyed by the statement text before translation; the transparent comparator lets a
    // string_view be looked up without building a string.
    std::map<std::string, std::string, std::less<>> translations_;
};

}  // namespace kw::server
