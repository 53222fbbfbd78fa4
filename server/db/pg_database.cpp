// libpq connection; '?' placeholders become $1, $2, ... once per statement text.
#include "server/db/pg_database.h"

#include <libpq-fe.h>

#include <fmt/format.h>

namespace kw::server {

// Runs SQL over one libpq connection, opened in the constructor and closed in the destructor.
// query rewrites placeholders through a cache, binds values as text and copies the result into
// rows. execScript sends its text unchanged, and begin, commit and rollback go through it. A
// failed statement becomes an SqlError, its message copied before the result that owns it is
// cleared.
PgDatabase::PgDatabase(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The URL may carry a password, so only the server's message is reported.
        std::string message = PQerrorMessage(conn_);
        // Freed here because a constructor that throws never runs the destructor; the message was
        // copied first, as its buffer belongs to the connection.
        PQfinish(conn_);
        conn_ = nullptr;
        throw SqlError(fmt::format("cannot connect to PostgreSQL: {}", message));
    }
    execScript("SET client_min_messages = warning; SET synchronous_commit = on;");
}

PgDatabase::~PgDatabase() {
    if (conn_)
        PQfinish(conn_);
}

const std::string& PgDatabase::translated(std::string_view sql) {
    auto it = translations_.find(sql);
    if (it != translations_.end())
        return it->second;
    std::string out;
    int n = 0;
    bool quoted = false;
    // A doubled quote inside a literal toggles twice and so changes nothing; "a = ? AND b = '?'"
    // becomes "a = $1 AND b = '?'".
    for (char c : sql) {
        if (c == '\'')
            quoted = !quoted;
        if (c == '?' && !quoted) {
            out += fmt::format("${}", ++n);
        } else {
            out += c;
        }
    }
    // Map nodes do not move, so the returned reference stays valid when later statements are
    // added.
    return translations_.emplace(std::string(sql), std::move(out)).first->second;
}

std::vector<SqlRow> PgDatabase::query(std::string_view sql, const std::vector<SqlParam>& params) {
    const std::string& text = translated(sql);
    // Sized up front so that pointers into its strings stay valid. A parameter that is neither
    // integer nor string keeps its null pointer, which libpq sends as NULL.
    std::vector<std::string> storage(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (const auto* n = std::get_if<int64_t>(&params[i])) {
            storage[i] = std::to_string(*n);
            values[i] = storage[i].c_str();
        } else if (const auto* s = std::get_if<std::string>(&params[i])) {
            values[i] = s->c_str();
        }
    }
    PGresult* result = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0);
    auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw SqlError(fmt::format("query failed: {} in {}", message, sql));
    }
    std::vector<SqlRow> rows;
    int count = PQntuples(result);
    int columns = PQnfields(result);
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        SqlRow row(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // A NULL cell stays an empty optional, distinct from an empty string.
            if (!PQgetisnull(result, r, c))
                row[static_cast<std::size_t>(c)] = PQgetvalue(result, r, c);
        }
        rows.push_back(std::move(row));
    }
    PQclear(result);
    return rows;
}

void PgDatabase::execScript(std::string_view sql) {
    std::string text(sql);
    // Unlike PQexecParams, PQexec accepts several statements separated by semicolons, as the
    // migrations need.
    PGresult* result = PQexec(conn_, text.c_str());
    auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw SqlError(fmt::format("script failed: {}", message));
    }
    PQclear(result);
}

void PgDatabase::begin() {
    execScript("BEGIN");
}
void PgDatabase::commit() {
    execScript("COMMIT");
}
void PgDatabase::rollback() {
    execScript("ROLLBACK");
}

}  // namespace kw::server
