// SPDX-License-Identifier: MIT
// The PostgreSQL store (libpq): the same tables as the SQLite store, for several
// site instances that share one database. Values go as parameters, names and
// texts as bytea; answers come back in binary form.
#include "names.h"
#include "pool.h"
#include "store.h"

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <unordered_map>

#include <poll.h>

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

// What the third schema lacks: scores marked verified, the ranking that keeps
// the two kinds apart, per-name upload counts (unlogged: a count lost in a
// crash costs nothing, and the upload pays no second log write), the forms'
// secret, and the sessions found by their account.
constexpr const char* kUpgradeTo4 =
    "ALTER TABLE scores ADD COLUMN IF NOT EXISTS verified integer NOT NULL DEFAULT 0;"
    "DROP INDEX IF EXISTS scores_rank;"
    "CREATE INDEX IF NOT EXISTS scores_top ON scores(verified, points DESC, words DESC, id);"
    "CREATE INDEX IF NOT EXISTS sessions_account ON sessions(account_id, created);"
    "CREATE UNLOGGED TABLE IF NOT EXISTS upload_counts ("
    " name_key bytea PRIMARY KEY,"
    " minute bigint NOT NULL,"
    " count integer NOT NULL);"
    "CREATE TABLE IF NOT EXISTS site_secret ("
    " id integer PRIMARY KEY CHECK (id = 1),"
    " secret bytea NOT NULL);";

// What the fourth schema lacks: the skeleton of each account's name, by which
// a new name too like an existing one is found.
constexpr const char* kUpgradeTo5 =
    "ALTER TABLE accounts ADD COLUMN IF NOT EXISTS skeleton bytea;"
    "CREATE INDEX IF NOT EXISTS accounts_skeleton ON accounts(skeleton);";

// The channel on which instances tell each other of a score that may change
// the top list.
constexpr const char* kTopListChannel = "zunt_top";

// Tries of any throttle are forgotten after a day at the latest.
constexpr long long kForgetAllMs = 24LL * 3600 * 1000;

using Clock = std::chrono::steady_clock;

// Any number that identifies the schema set-up among advisory locks.
constexpr long long kSchemaLock = 0x5a554e54;
// The same for the creation of accounts: one at a time, so that two names
// alike cannot both be taken at once.
constexpr long long kAccountsLock = 0x5a554e55;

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

// A failed statement whose cause is the server being away, busy or too slow
// (SQLSTATE classes 08, 53, 57 and 55P03, lock_not_available) is a passing
// fault; any other is not.
bool passingFault(const char* state) {
    if (!state) {
        return true;
    }
    return std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "53", 2) == 0 ||
           std::strncmp(state, "57", 2) == 0 || std::strcmp(state, "55P03") == 0;
}

// libpq's connection, with every wait bounded: connecting by connect_timeout,
// a statement and a lock by the server's statement_timeout and lock_timeout,
// and the answer itself, should the server not even get to those, by a
// deadline of our own, after which the connection counts as broken.
PGconn* connectWithin(const std::string& uri, const StoreTimeouts& timeouts) {
    const auto seconds = [](std::chrono::milliseconds ms) {
        return std::to_string(std::max<long long>(1, (ms.count() + 999) / 1000));
    };
    const std::string connectTimeout = seconds(timeouts.connect);
    const std::string options =
        "-c statement_timeout=" + std::to_string(timeouts.statement.count()) +
        " -c lock_timeout=" + std::to_string(timeouts.lock.count()) +
        " -c idle_in_transaction_session_timeout=" + std::to_string(timeouts.statement.count() * 4);
    const char* keys[] = {"dbname", "connect_timeout", "options", nullptr};
    const char* values[] = {uri.c_str(), connectTimeout.c_str(), options.c_str(), nullptr};
    return PQconnectdbParams(keys, values, 1);
}

class Connection {
public:
    Connection(const std::string& uri, const StoreTimeouts& timeouts)
        : conn_(connectWithin(uri, timeouts)),
          answerWithin_(timeouts.statement + std::chrono::seconds(1)) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw StoreUnavailable("cannot connect to PostgreSQL: " + message);
        }
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // An idle connection has nothing to read: anything there (most likely the
    // server's farewell and the end of the stream) means it is no longer good.
    bool healthy() const {
        if (!usable()) {
            return false;
        }
        pollfd fd{PQsocket(conn_), POLLIN, 0};
        return poll(&fd, 1, 0) == 0;
    }
    bool usable() const { return !broken_ && PQstatus(conn_) == CONNECTION_OK; }

    // Runs one statement; throws StoreError unless it succeeds or, with
    // `allowUnique`, fails on a unique constraint (then the result is empty).
    std::optional<Result> run(const char* sql, const Params& params = {},
                              bool allowUnique = false) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        params.pointers(values, lengths, formats);
        // A statement with values is parsed and planned once per connection.
        const std::string* name = params.count() > 0 ? prepared(sql) : nullptr;
        const int sent = name
                             ? PQsendQueryPrepared(conn_, name->c_str(), params.count(),
                                                   values.data(), lengths.data(), formats.data(), 1)
                             : PQsendQueryParams(conn_, sql, params.count(), nullptr, values.data(),
                                                 lengths.data(), formats.data(), 1);
        if (!sent) {
            broken_ = PQstatus(conn_) != CONNECTION_OK;
            throw StoreUnavailable(std::string("PostgreSQL statement failed: ") +
                                   PQerrorMessage(conn_));
        }
        Result r(awaitResult());
        const ExecStatusType status = PQresultStatus(r.raw());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return r;
        }
        const char* state = r.sqlState();
        if (allowUnique && state && std::strcmp(state, "23505") == 0) {
            return std::nullopt;
        }
        const std::string message = PQerrorMessage(conn_);
        if (PQstatus(conn_) != CONNECTION_OK) {
            broken_ = true;
        }
        if (broken_ || passingFault(state)) {
            throw StoreUnavailable("PostgreSQL statement failed: " + message);
        }
        throw StoreError("PostgreSQL statement failed: " + message);
    }
    // Several statements in one text; only while the schema is set up.
    void exec(const char* sql) {
        Result r(PQexec(conn_, sql));
        const ExecStatusType status = PQresultStatus(r.raw());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string message = PQerrorMessage(conn_);
            broken_ = PQstatus(conn_) != CONNECTION_OK;
            throw StoreError("PostgreSQL statement failed: " + message);
        }
    }
    PGconn* get() const { return conn_; }

private:
    // The name under which `sql` is prepared on this connection; prepared now
    // when it is not yet. Null when it cannot be prepared (it then runs
    // unprepared, and reports its own failure).
    const std::string* prepared(const char* sql) {
        if (const auto it = statements_.find(sql); it != statements_.end()) {
            return &it->second;
        }
        const std::string name = "s" + std::to_string(statements_.size());
        if (!PQsendPrepare(conn_, name.c_str(), sql, 0, nullptr)) {
            return nullptr;
        }
        Result r(awaitResult());
        if (PQresultStatus(r.raw()) != PGRES_COMMAND_OK) {
            return nullptr;
        }
        return &statements_.emplace(sql, name).first->second;
    }

    // The last result of the statement sent, read without ever blocking past
    // the deadline.
    PGresult* awaitResult() {
        const auto deadline = Clock::now() + answerWithin_;
        PGresult* out = nullptr;
        for (;;) {
            while (PQisBusy(conn_)) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                pollfd fd{PQsocket(conn_), POLLIN, 0};
                const int ready =
                    left.count() > 0 ? poll(&fd, 1, static_cast<int>(left.count())) : 0;
                if (ready == 0 || !PQconsumeInput(conn_)) {
                    broken_ = true;
                    PQclear(out);
                    throw StoreUnavailable(ready == 0 ? "PostgreSQL did not answer in time"
                                                      : "PostgreSQL connection lost");
                }
            }
            PGresult* r = PQgetResult(conn_);
            if (!r) {
                break;
            }
            // The first failure is the one to report.
            const bool failed =
                PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK;
            if (!out || (failed && PQresultStatus(out) == PGRES_COMMAND_OK) ||
                (failed && PQresultStatus(out) == PGRES_TUPLES_OK)) {
                PQclear(out);
                out = r;
            } else {
                PQclear(r);
            }
        }
        if (!out) {
            broken_ = true;
            throw StoreUnavailable("PostgreSQL connection lost");
        }
        return out;
    }

    PGconn* conn_;
    std::chrono::milliseconds answerWithin_;
    bool broken_ = false;
    std::unordered_map<std::string, std::string> statements_; // text -> prepared name
};

// BEGIN ... COMMIT, rolled back when left by an exception.
class Transaction {
public:
    explicit Transaction(Connection& c) : c_(c) { c_.run("BEGIN"); }
    ~Transaction() {
        if (!done_ && c_.usable()) {
            try {
                c_.run("ROLLBACK");
            } catch (...) {
            }
        }
    }
    void commit() {
        c_.run("COMMIT");
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

class PostgresStore final : public Store {
public:
    PostgresStore(const std::string& uri, int connections, StoreTimeouts timeouts)
        : uri_(uri), timeouts_(timeouts),
          pool_([uri, timeouts] { return std::make_unique<Connection>(uri, timeouts); }) {
        auto first = std::make_unique<Connection>(uri, timeouts);
        prepareSchema(*first);
        pool_.add(std::move(first));
        for (int i = 1; i < connections; ++i) {
            pool_.add(std::make_unique<Connection>(uri, timeouts));
        }
        listener_ = std::thread([this] { listen(); });
        // Once the listener has tried to listen, the generation moves only
        // with scores: a list read from here on is known current or old.
        listenTried_.wait(false);
    }
    ~PostgresStore() override {
        stopping_ = true;
        listener_.join();
    }

    std::optional<long long> createAccount(std::string_view name, std::string_view nameKey,
                                           std::string_view passwordHash, long long now) override {
        auto c = pool_.acquire();
        const std::string skeleton = nameSkeleton(name);
        Transaction tx(*c);
        c->run("SELECT pg_advisory_xact_lock($1)", Params().integer(kAccountsLock));
        if (c->run("SELECT 1 FROM accounts WHERE skeleton = $1", Params().bytes(skeleton))->rows() >
            0) {
            return std::nullopt;
        }
        auto r = c->run(
            "INSERT INTO accounts(name, name_key, password, created, skeleton)"
            " VALUES($1, $2, $3, $4, $5) RETURNING id",
            Params().bytes(name).bytes(nameKey).bytes(passwordHash).integer(now).bytes(skeleton),
            true);
        if (!r) {
            return std::nullopt;
        }
        const long long id = r->integer(0, 0);
        tx.commit();
        return id;
    }

    std::vector<std::string> accountNamesLike(std::string_view name) override {
        auto c = pool_.acquire();
        auto r = c->run("SELECT name FROM accounts WHERE skeleton = $1",
                        Params().bytes(nameSkeleton(name)));
        std::vector<std::string> out;
        for (int i = 0; i < r->rows(); ++i) {
            out.push_back(r->bytes(i, 0));
        }
        return out;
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
        c->run("DELETE FROM sessions WHERE account_id = $1 AND token_hash NOT IN"
               " (SELECT token_hash FROM sessions WHERE account_id = $1"
               "  ORDER BY created DESC, token_hash LIMIT $2)",
               Params().integer(accountId).integer(kSessionsPerAccount - 1));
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

    // The name's count for this minute and the score go in one statement, so
    // that one commit holds both.
    bool addScore(const NewScore& score, int perMinute) override {
        auto c = pool_.acquire();
        const long long minute = score.now / 60;
        if (long long seen = purgedMinute_.load();
            minute > seen && purgedMinute_.compare_exchange_strong(seen, minute)) {
            // Counts of earlier minutes no longer limit anyone.
            c->run("DELETE FROM upload_counts WHERE minute < $1", Params().integer(minute));
        }
        // An account's skeleton is never empty: an empty one takes every name.
        auto r = c->run(
            "WITH c AS (INSERT INTO upload_counts(name_key, minute, count)"
            " SELECT $1, $2, 1 WHERE NOT EXISTS"
            " (SELECT 1 FROM accounts WHERE skeleton = $9::bytea)"
            " ON CONFLICT(name_key) DO UPDATE SET count = CASE WHEN upload_counts.minute ="
            " excluded.minute THEN upload_counts.count + 1 ELSE 1 END, minute = excluded.minute"
            " RETURNING count)"
            " INSERT INTO scores(name, points, words, received, verified)"
            " SELECT $3::bytea, $4::bigint, $5::bigint, $6::bigint, $7::integer FROM c"
            " WHERE $8::integer = 0 OR c.count <= $8::integer RETURNING id",
            Params()
                .bytes(score.nameKey)
                .integer(minute)
                .bytes(score.name)
                .integer(score.points)
                .integer(score.words)
                .integer(score.now)
                .integer(score.verified ? 1 : 0)
                .integer(perMinute)
                .bytes(score.freeSkeleton));
        const bool stored = r->rows() == 1;
        // Refused: over the limit, or (told apart only now) the name is taken.
        if (!stored && !score.freeSkeleton.empty() &&
            c->run("SELECT 1 FROM accounts WHERE skeleton = $1", Params().bytes(score.freeSkeleton))
                    ->rows() > 0) {
            *score.nameTaken = true;
        }
        if (stored && score.mayChangeTopList) {
            ++generation_;
            c->run("SELECT pg_notify($1, '')", Params().bytes(kTopListChannel));
        }
        return stored;
    }

    std::vector<StoredScore> topScores(int limit, bool verified) override {
        auto c = pool_.acquire();
        return scores(c->run("SELECT name, points, words, received, verified FROM scores"
                             " WHERE verified = $1 ORDER BY points DESC, words DESC, id LIMIT $2",
                             Params().integer(verified ? 1 : 0).integer(limit)));
    }

    std::vector<StoredScore> allScores() override {
        auto c = pool_.acquire();
        return scores(
            c->run("SELECT name, points, words, received, verified FROM scores ORDER BY id"));
    }

    std::uint64_t topListGeneration() override { return generation_.load(); }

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

    // The key's row, locked FOR UPDATE, makes the check and the count one step.
    long long takeTry(std::string_view key, long long nowMs, const TryRule& rule) override {
        auto c = pool_.acquire();
        // A refused try counts nothing, so a key within its wait is refused on
        // one plain read: no row lock, no write, no transaction of its own. The
        // read sees the store at one moment, as exact as the locked check below.
        {
            auto r = c->run("SELECT count, last FROM failures WHERE key = $1", Params().bytes(key));
            if (r->rows() > 0) {
                const long long wait =
                    TryWaitMs(static_cast<int>(r->integer(0, 0)), r->integer(0, 1), nowMs, rule);
                if (wait > 0) {
                    return wait;
                }
            }
        }
        c->run("DELETE FROM failures WHERE last < $1 AND key <> $2",
               Params().integer(nowMs - kForgetAllMs).bytes(key));
        Transaction tx(*c);
        c->run("INSERT INTO failures(key, count, last) VALUES($1, 0, 0) ON CONFLICT DO NOTHING",
               Params().bytes(key));
        auto r = c->run("SELECT count, last FROM failures WHERE key = $1 FOR UPDATE",
                        Params().bytes(key));
        const int count = static_cast<int>(r->integer(0, 0));
        const long long last = r->integer(0, 1);
        const long long wait = TryWaitMs(count, last, nowMs, rule);
        if (wait == 0) {
            c->run("UPDATE failures SET count = $2, last = $3 WHERE key = $1",
                   Params()
                       .bytes(key)
                       .integer(CountAfterTry(count, last, nowMs, rule))
                       .integer(nowMs));
        }
        tx.commit();
        return wait;
    }

    void refundTry(std::string_view key) override {
        auto c = pool_.acquire();
        c->run("UPDATE failures SET count = count - 1 WHERE key = $1 AND count > 0",
               Params().bytes(key));
    }

    std::optional<std::pair<int, long long>> failures(std::string_view key) override {
        auto c = pool_.acquire();
        auto r = c->run("SELECT count, last FROM failures WHERE key = $1 AND count > 0",
                        Params().bytes(key));
        if (r->rows() == 0) {
            return std::nullopt;
        }
        return std::make_pair(static_cast<int>(r->integer(0, 0)), r->integer(0, 1));
    }

    void clearFailures(std::string_view key) override {
        auto c = pool_.acquire();
        c->run("DELETE FROM failures WHERE key = $1", Params().bytes(key));
    }

    std::string sharedSecret(std::string_view candidate) override {
        auto c = pool_.acquire();
        c->run("INSERT INTO site_secret(id, secret) VALUES(1, $1) ON CONFLICT DO NOTHING",
               Params().bytes(candidate));
        auto r = c->run("SELECT secret FROM site_secret WHERE id = 1");
        return r->rows() == 1 ? r->bytes(0, 0) : std::string(candidate);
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
                c.exec(kUpgradeTo4);
                c.exec(kUpgradeTo5);
                auto names = c.run("SELECT id, name FROM accounts WHERE skeleton IS NULL");
                for (int i = 0; i < names->rows(); ++i) {
                    c.run("UPDATE accounts SET skeleton = $1 WHERE id = $2",
                          Params()
                              .bytes(nameSkeleton(names->bytes(i, 1)))
                              .integer(names->integer(i, 0)));
                }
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

    static std::vector<StoredScore> scores(const std::optional<Result>& r) {
        std::vector<StoredScore> out;
        out.reserve(r->rows());
        for (int i = 0; i < r->rows(); ++i) {
            out.push_back({r->bytes(i, 0), r->integer(i, 1), r->integer(i, 2), r->integer(i, 3),
                           r->integer(i, 4) != 0});
        }
        return out;
    }

    // Hears the other instances' word of a score that may change the top list.
    // While it cannot hear (the database is away), it counts the generation up
    // every second: a kept list is then never older than that.
    void listen() {
        PGconn* conn = nullptr;
        while (!stopping_) {
            if (!conn || PQstatus(conn) != CONNECTION_OK) {
                PQfinish(conn);
                conn = connectWithin(uri_, timeouts_);
                PGresult* r = PQstatus(conn) == CONNECTION_OK
                                  ? PQexec(conn, (std::string("LISTEN ") + kTopListChannel).c_str())
                                  : nullptr;
                const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
                ++generation_; // what came while no one listened is not known
                listenTried_ = true;
                listenTried_.notify_all();
                if (!ok) {
                    PQfinish(conn);
                    conn = nullptr;
                    for (int i = 0; i < 10 && !stopping_; ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                    continue;
                }
            }
            pollfd fd{PQsocket(conn), POLLIN, 0};
            if (poll(&fd, 1, 100) > 0) {
                if (!PQconsumeInput(conn)) {
                    PQfinish(conn);
                    conn = nullptr;
                    continue;
                }
                while (PGnotify* n = PQnotifies(conn)) {
                    ++generation_;
                    PQfreemem(n);
                }
            }
        }
        PQfinish(conn);
    }

    std::string uri_;
    StoreTimeouts timeouts_;
    ConnectionPool<Connection> pool_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<long long> purgedMinute_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> listenTried_{false};
    std::thread listener_;
};

} // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& uri, int connections,
                                         StoreTimeouts timeouts) {
    return std::make_unique<PostgresStore>(uri, connections < 1 ? 1 : connections, timeouts);
}

} // namespace zunt::site
