// The PostgreSQL store (libpq): the same tables as the SQLite store, for several
// site instances that share one database. Values go as parameters, names and
// texts as bytea; answers come back in binary form.
#include "pool.h"
#include "store.h"

#include <libpq-fe.h>

#include <cstdint>
#include <cstring>

namespace zunt::site {
namespace {

constexpr const char* kCreateSchema =
    "CREATE TABLE accounts ("
    " id bigserial PRIMARY KEY,"
    " name bytea NOT NULL,"
    " name_key bytea NOT NULL UNIQUE,"
    " password text NOT NULL,"
    " created bigint NOT NULL);"
    "CREATE TABLE sessions ("
    " token_hash bytea PRIMARY KEY,"
    " account_id bigint NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " created bigint NOT NULL);"
    "CREATE INDEX sessions_created ON sessions(created);"
    "CREATE TABLE scores ("
    " id bigserial PRIMARY KEY,"
    " name bytea NOT NULL,"
    " points bigint NOT NULL,"
    " words bigint NOT NULL,"
    " received bigint NOT NULL);"
    "CREATE INDEX scores_rank ON scores(points DESC, words DESC, id);"
    "CREATE TABLE book ("
    " id bigserial PRIMARY KEY,"
    " name bytea NOT NULL,"
    " text bytea NOT NULL,"
    " written bigint NOT NULL);";

// What the second schema lacks.
constexpr const char* kCreateFailures =
    "CREATE TABLE IF NOT EXISTS failures ("
    " key bytea PRIMARY KEY,"
    " count integer NOT NULL,"
    " last bigint NOT NULL);"
    "CREATE INDEX IF NOT EXISTS failures_last ON failures(last);";

// Any number that identifies the schema set-up among advisory locks.
constexpr long long kSchemaLock = 0x5a554e54;

class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(Result&& other) noexcept : r_(other.r_) { other.r_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const { return PQntuples(r_); }
    std::string bytes(int row, int column) const {
        return std::string(PQgetvalue(r_, row, column), PQgetlength(r_, row, column));
    }
    long long integer(int row, int column) const {
        const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, column));
        const int length = PQgetlength(r_, row, column);
        std::uint64_t v = 0;
        for (int i = 0; i < length; ++i) {
            v = (v << 8) | p[i];
        }
        if (length == 4) {
            return static_cast<std::int32_t>(v);
        }
        return static_cast<long long>(v);
    }
    const char* sqlState() const { return PQresultErrorField(r_, PG_DIAG_SQLSTATE); }
    PGresult* raw() const { return r_; }

private:
    PGresult* r_;
};

// Parameters of one statement: integers as text, everything else as binary.
class Params {
public:
    Params& bytes(std::string_view b) {
        values_.emplace_back(b);
        binary_.push_back(1);
        return *this;
    }
    Params& integer(long long v) {
        values_.push_back(std::to_string(v));
        binary_.push_back(0);
        return *this;
    }
    int count() const { return static_cast<int>(values_.size()); }
    void pointers(std::vector<const char*>& v, std::vector<int>& l, std::vector<int>& f) const {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            v.push_back(values_[i].data());
            l.push_back(static_cast<int>(values_[i].size()));
            f.push_back(binary_[i]);
        }
    }

private:
    std::vector<std::string> values_;
    std::vector<int> binary_;
};

class Connection {
public:
    explicit Connection(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw StoreError("cannot connect to PostgreSQL: " + message);
        }
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement; throws StoreError unless it succeeds or, with
    // `allowUnique`, fails on a unique constraint (then the result is empty).
    std::optional<Result> run(const char* sql, const Params& params = {},
                              bool allowUnique = false) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        params.pointers(values, lengths, formats);
        Result r(PQexecParams(conn_, sql, params.count(), nullptr, values.data(), lengths.data(),
                              formats.data(), 1));
        const ExecStatusType status = PQresultStatus(r.raw());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return r;
        }
        const char* state = r.sqlState();
        if (allowUnique && state && std::strcmp(state, "23505") == 0) {
            return std::nullopt;
        }
        std::string message = PQerrorMessage(conn_);
        if (PQstatus(conn_) != CONNECTION_OK) {
            PQreset(conn_);
        }
        throw StoreError("PostgreSQL statement failed: " + message);
    }
    void exec(const char* sql) {
        Result r(PQexec(conn_, sql));
        const ExecStatusType status = PQresultStatus(r.raw());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string message = PQerrorMessage(conn_);
            if (PQstatus(conn_) != CONNECTION_OK) {
                PQreset(conn_);
            }
            throw StoreError("PostgreSQL statement failed: " + message);
        }
    }

private:
    PGconn* conn_;
};

class PostgresStore final : public Store {
public:
    PostgresStore(const std::string& uri, int connections)
        : pool_([uri] { return std::make_unique<Connection>(uri); }) {
        auto first = std::make_unique<Connection>(uri);
        prepareSchema(*first);
        pool_.add(std::move(first));
        for (int i = 1; i < connections; ++i) {
            pool_.add(std::make_unique<Connection>(uri));
        }
    }

    std::optional<long long> createAccount(std::string_view name, std::string_view nameKey,
                                           std::string_view passwordHash, long long now) override {
        auto c = pool_.acquire();
        auto r = c->run("INSERT INTO accounts(name, name_key, password, created)"
                        " VALUES($1, $2, $3, $4) RETURNING id",
                        Params().bytes(name).bytes(nameKey).bytes(passwordHash).integer(now), true);
        if (!r) {
            return std::nullopt;
        }
        return r->integer(0, 0);
    }

    std::optional<AccountRecord> findAccount(std::string_view nameKey) override {
        auto c = pool_.acquire();
        auto r = c->run("SELECT id, name, password FROM accounts WHERE name_key = $1",
                        Params().bytes(nameKey));
        if (r->rows() == 0) {
            return std::nullopt;
        }
        return AccountRecord{r->integer(0, 0), r->bytes(0, 1), r->bytes(0, 2)};
    }

    void setPasswordHash(long long accountId, std::string_view passwordHash) override {
        auto c = pool_.acquire();
        c->run("UPDATE accounts SET password = $1 WHERE id = $2",
               Params().bytes(passwordHash).integer(accountId));
    }

    void addSession(std::string_view tokenDigest, long long accountId, long long now,
                    long long expiredBefore) override {
        auto c = pool_.acquire();
        c->run("DELETE FROM sessions WHERE created < $1", Params().integer(expiredBefore));
        c->run("INSERT INTO sessions(token_hash, account_id, created) VALUES($1, $2, $3)",
               Params().bytes(tokenDigest).integer(accountId).integer(now));
    }

    std::optional<std::string> sessionName(std::string_view tokenDigest,
                                           long long createdSince) override {
        auto c = pool_.acquire();
        auto r = c->run("SELECT accounts.name FROM sessions"
                        " JOIN accounts ON accounts.id = sessions.account_id"
                        " WHERE sessions.token_hash = $1 AND sessions.created >= $2",
                        Params().bytes(tokenDigest).integer(createdSince));
        if (r->rows() == 0) {
            return std::nullopt;
        }
        return r->bytes(0, 0);
    }

    void endSession(std::string_view tokenDigest) override {
        auto c = pool_.acquire();
        c->run("DELETE FROM sessions WHERE token_hash = $1", Params().bytes(tokenDigest));
    }

    void addScore(std::string_view name, long long points, long long words,
                  long long now) override {
        auto c = pool_.acquire();
        c->run("INSERT INTO scores(name, points, words, received) VALUES($1, $2, $3, $4)",
               Params().bytes(name).integer(points).integer(words).integer(now));
    }

    std::vector<StoredScore> topScores(int limit) override {
        return scores("SELECT name, points, words, received FROM scores"
                      " ORDER BY points DESC, words DESC, id LIMIT $1",
                      limit);
    }

    std::vector<StoredScore> allScores() override {
        return scores("SELECT name, points, words, received FROM scores ORDER BY id", -1);
    }

    void addBookEntry(std::string_view name, std::string_view text, long long now) override {
        auto c = pool_.acquire();
        c->run("INSERT INTO book(name, text, written) VALUES($1, $2, $3)",
               Params().bytes(name).bytes(text).integer(now));
    }

    std::vector<BookEntry> bookEntries(int limit) override {
        auto c = pool_.acquire();
        auto r = c->run("SELECT name, text, written FROM book ORDER BY id DESC LIMIT $1",
                        Params().integer(limit));
        std::vector<BookEntry> out;
        for (int i = 0; i < r->rows(); ++i) {
            out.push_back({r->bytes(i, 0), r->bytes(i, 1), r->integer(i, 2)});
        }
        return out;
    }

    int addFailure(std::string_view key, long long nowMs, long long forgetBeforeMs) override {
        auto c = pool_.acquire();
        c->run("DELETE FROM failures WHERE last < $1 AND key <> $2",
               Params().integer(forgetBeforeMs).bytes(key));
        auto r = c->run("INSERT INTO failures(key, count, last) VALUES($1, 1, $2)"
                        " ON CONFLICT(key) DO UPDATE SET"
                        " count = CASE WHEN failures.last < $3 THEN 1 ELSE failures.count + 1 END,"
                        " last = excluded.last"
                        " RETURNING count",
                        Params().bytes(key).integer(nowMs).integer(forgetBeforeMs));
        return static_cast<int>(r->integer(0, 0));
    }

    std::optional<std::pair<int, long long>> failures(std::string_view key) override {
        auto c = pool_.acquire();
        auto r = c->run("SELECT count, last FROM failures WHERE key = $1", Params().bytes(key));
        if (r->rows() == 0) {
            return std::nullopt;
        }
        return std::make_pair(static_cast<int>(r->integer(0, 0)), r->integer(0, 1));
    }

    void clearFailures(std::string_view key) override {
        auto c = pool_.acquire();
        c->run("DELETE FROM failures WHERE key = $1", Params().bytes(key));
    }

    std::string integrityProblems() override {
        auto c = pool_.acquire();
        auto r = c->run("SELECT (SELECT count(*) FROM sessions s"
                        "  WHERE NOT EXISTS (SELECT 1 FROM accounts a WHERE a.id = s.account_id)),"
                        " (SELECT count(*) - count(DISTINCT id) FROM scores)");
        std::string problems;
        if (r->integer(0, 0) != 0) {
            problems += "sessions without an account\n";
        }
        if (r->integer(0, 1) != 0) {
            problems += "scores with the same id\n";
        }
        return problems;
    }

    int schemaVersion() override {
        auto c = pool_.acquire();
        auto r = c->run("SELECT version FROM schema_version");
        return r->rows() == 0 ? 0 : static_cast<int>(r->integer(0, 0));
    }

private:
    // Several instances may start at once: one of them creates the tables while
    // the others wait on the advisory lock.
    static void prepareSchema(Connection& c) {
        c.exec("SET client_min_messages = warning");
        c.exec("BEGIN");
        try {
            c.run("SELECT pg_advisory_xact_lock($1)", Params().integer(kSchemaLock));
            c.exec("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
            auto r = c.run("SELECT version FROM schema_version");
            const int version = r->rows() == 0 ? 0 : static_cast<int>(r->integer(0, 0));
            if (version > kSchemaVersion) {
                throw StoreError("the database has schema version " + std::to_string(version) +
                                 ", newer than this program's " + std::to_string(kSchemaVersion));
            }
            if (version == 0) {
                c.exec(kCreateSchema);
            }
            if (version < kSchemaVersion) {
                c.exec(kCreateFailures);
                c.exec("DELETE FROM schema_version");
                c.run("INSERT INTO schema_version(version) VALUES($1)",
                      Params().integer(kSchemaVersion));
            }
            c.exec("COMMIT");
        } catch (...) {
            try {
                c.exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }

    std::vector<StoredScore> scores(const char* sql, int limit) {
        auto c = pool_.acquire();
        auto r = limit >= 0 ? c->run(sql, Params().integer(limit)) : c->run(sql);
        std::vector<StoredScore> out;
        out.reserve(r->rows());
        for (int i = 0; i < r->rows(); ++i) {
            out.push_back({r->bytes(i, 0), r->integer(i, 1), r->integer(i, 2), r->integer(i, 3)});
        }
        return out;
    }

    ConnectionPool<Connection> pool_;
};

} // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& uri, int connections) {
    return std::make_unique<PostgresStore>(uri, connections < 1 ? 1 : connections);
}

} // namespace zunt::site
