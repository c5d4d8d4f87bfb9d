// SPDX-License-Identifier: MIT
// The SQLite store: one file in write-ahead-log mode, a connection per worker.
// Readers never wait for a writer; writers wait for each other in SQLite's own
// busy handler, not behind a lock of this program.
#include "names.h"
#include "pool.h"
#include "store.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace zunt::site {
namespace {

using Clock = std::chrono::steady_clock;

// What a connection waits for: a lock another connection holds, and one
// statement's own work.
struct Limits {
    // The longest one wait for another connection's lock may take before busyWait gives up.
    std::chrono::milliseconds lock;
    std::chrono::milliseconds statement;
    Clock::time_point deadline = Clock::time_point::max();
};

// Waits for another connection's write lock in short naps: SQLite's own busy
// timeout sleeps up to 100 ms at a time, which a waiting upload would feel.
int busyWait(void* limits, int count) {
    // SQLite passes only the number of earlier naps, so the start of the wait is kept here. One
    // wait stays inside one SQLite call on one thread, and count 0 marks a new wait.
    thread_local Clock::time_point since;
    const auto now = Clock::now();
    if (count == 0) {
        since = now;
    }
    // Returning 0 makes SQLite give up, and the statement then ends with SQLITE_BUSY, which fail()
    // turns into StoreUnavailable.
    if (now - since > static_cast<Limits*>(limits)->lock) {
        return 0;
    }
    // The first 20 naps ask for 50 microseconds each, about 1 ms in all, for locks that are soon
    // released; after that, naps of 500 microseconds spare the processor.
    std::this_thread::sleep_for(std::chrono::microseconds(count < 20 ? 50 : 500));
    return 1;
}

// Ends a statement that runs past its deadline.
int pastDeadline(void* limits) {
    // A nonzero answer makes SQLite stop the statement with SQLITE_INTERRUPT, so running out of
    // time also reaches the caller as StoreUnavailable.
    return Clock::now() > static_cast<Limits*>(limits)->deadline ? 1 : 0;
}

// A statement that failed because the database was busy, locked or too slow
// is a passing fault; any other failure is not.
[[noreturn]] void fail(sqlite3* db, int rc, const std::string& what) {
    // The low byte of a result code is its primary code, and the bits above it give detail: 517
    // (SQLITE_BUSY_SNAPSHOT) & 0xFF is 5, SQLITE_BUSY.
    const int primary = rc & 0xFF;
    // The text belongs to SQLite and the next call on the connection may overwrite it, so it is
    // copied before anything else runs.
    const std::string message = what + ": " + sqlite3_errmsg(db);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_INTERRUPT) {
        throw StoreUnavailable(message);
    }
    throw StoreError(message);
}

class Connection;

// One prepared statement with bound values; finalised on destruction.
class Statement {
public:
    // The connection must outlive the statement. If preparing fails, the constructor throws with
    // stmt_ still null, so nothing is left to finalise.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); rc != SQLITE_OK) {
            fail(db, rc, "cannot prepare statement");
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_TRANSIENT makes SQLite take its own copy at once, so a temporary string may be
    // passed, as prepareSchema does with nameSkeleton's result.
    Statement& blob(int index, std::string_view bytes) {
        // A zero-length BLOB still binds as a BLOB, not as NULL.
        check(sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(),
                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // SQLite never finds a TEXT value equal to a BLOB with the same bytes. A column filled through
    // blob() must therefore be searched through blob() too, or the lookup silently finds nothing.
    Statement& text(int index, std::string_view value) {
        check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& integer(int index, long long value) {
        check(sqlite3_bind_int64(stmt_, index, value));
        return *this;
    }
    // True while a row is available.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        // fail() never returns, so this path needs no value.
        fail(db_, rc, "statement failed");
    }
    // Runs a statement that may fail on a UNIQUE constraint; false then.
    bool stepUnlessConstraint() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
            return true;
        }
        // The code covers every kind of constraint, not only UNIQUE. Only the failed statement is
        // undone; a surrounding transaction stays open, and the caller decides whether to commit
        // it.
        if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
            return false;
        }
        fail(db_, rc, "statement failed");
    }
    // Serves TEXT columns as well, giving their bytes. SQLite returns a null pointer both for NULL
    // and for a zero-length BLOB, so both come out as an empty string.
    std::string columnBlob(int index) {
        const void* data = sqlite3_column_blob(stmt_, index);
        const int size = sqlite3_column_bytes(stmt_, index);
        return data ? std::string(static_cast<const char*>(data), size) : std::string();
    }
    long long columnInt(int index) { return sqlite3_column_int64(stmt_, index); }
    // A statement that has been stepped refuses new values until it is reset. Resetting alone
    // keeps the old values, so they are cleared too, and a parameter left out next time is NULL
    // rather than stale.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) {
            throw StoreError(std::string("cannot bind value: ") + sqlite3_errmsg(db_));
        }
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One open database handle with its time limits. SQLite holds a pointer to limits_, so the object
// must stay at one address; copying is deleted, which also rules out moving.
class Connection {
public:
    Connection(const std::string& path, int flags, const StoreTimeouts& timeouts)
        : limits_{timeouts.lock, timeouts.statement} {
        // With SQLITE_OPEN_NOMUTEX SQLite does no locking for the handle, so only one thread at a
        // time may use a connection; the store gets this by leasing connections from the pool.
        if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            // A failed open usually still yields a handle that has to be closed; closing a null
            // one does nothing.
            sqlite3_close(db_);
            throw StoreError("cannot open " + path + ": " + message);
        }
        sqlite3_busy_handler(db_, busyWait, &limits_);
        // The deadline is looked at about every 1000 steps of SQLite's virtual machine, so a
        // statement can overrun it slightly.
        sqlite3_progress_handler(db_, 1000, pastDeadline, &limits_);
        try {
            // A crash of the program loses nothing committed; a power cut may
            // lose the last commits, never the file's consistency.
            exec("PRAGMA journal_mode = WAL");
            // Unlike WAL mode, which is recorded in the file, this setting and foreign_keys belong
            // to the connection and must be set on each one. Without foreign_keys the sessions'
            // reference to accounts would not be enforced.
            exec("PRAGMA synchronous = NORMAL");
            exec("PRAGMA foreign_keys = ON");
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the handle is
            // closed by hand.
            sqlite3_close(db_);
            throw;
        }
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }
    // Runs all statements in the string, one after another, and stops at the first that fails;
    // kCreateSchema relies on this.
    void exec(const char* sql) {
        if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            fail(db_, rc, "statement failed");
        }
    }
    // The statements of one store call have this long, all together.
    void arm() { limits_.deadline = Clock::now() + limits_.statement; }
    // A file connection does not break while it waits.
    bool healthy() const { return true; }
    // The constructor either opens the file or throws, so a connection that exists is an open one.
    bool usable() const { return true; }

private:
    sqlite3* db_ = nullptr;
    Limits limits_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so what the transaction reads cannot be changed
    // by another writer before it writes. If BEGIN fails, the constructor throws and no ROLLBACK
    // is sent.
    explicit Transaction(Connection& c) : c_(c) { c_.exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) {
            // Calls SQLite directly and ignores the result, because exec() could throw out of a
            // destructor, and SQLite may already have rolled back by itself after some errors.
            sqlite3_exec(c_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    void commit() {
        c_.exec("COMMIT");
        // Set only once COMMIT has succeeded; if it throws, the destructor still rolls back and
        // frees the write lock.
        done_ = true;
    }

private:
    // Declare the lease before the transaction: locals are destroyed in reverse order, so the
    // rollback then happens before the connection goes back to the pool.
    Connection& c_;
    bool done_ = false;
};

// Run for new and older files alike, so each statement must do no harm when its object is already
// there. The scores_top index has the filter and order of topScores, which can then read its rows
// without sorting. The CHECK on site_secret allows a single row. There is no index on skeleton
// here, since an older accounts table has no such column yet.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS accounts ("
    " id INTEGER PRIMARY KEY,"
    " name BLOB NOT NULL,"
    " name_key BLOB NOT NULL UNIQUE,"
    " password TEXT NOT NULL,"
    " created INTEGER NOT NULL,"
    " skeleton BLOB);"
    "CREATE TABLE IF NOT EXISTS sessions ("
    " token_hash BLOB PRIMARY KEY,"
    " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " created INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS sessions_created ON sessions(created);"
    "CREATE INDEX IF NOT EXISTS sessions_account ON sessions(account_id, created);"
    "CREATE TABLE IF NOT EXISTS scores ("
    " id INTEGER PRIMARY KEY,"
    " name BLOB NOT NULL,"
    " points INTEGER NOT NULL,"
    " words INTEGER NOT NULL,"
    " received INTEGER NOT NULL,"
    " verified INTEGER NOT NULL DEFAULT 0);"
    "DROP INDEX IF EXISTS scores_rank;"
    "CREATE INDEX IF NOT EXISTS scores_top ON scores(verified, points DESC, words DESC, id);"
    "CREATE TABLE IF NOT EXISTS site_secret ("
    " id INTEGER PRIMARY KEY CHECK (id = 1),"
    " secret BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS book ("
    " id INTEGER PRIMARY KEY,"
    " name BLOB NOT NULL,"
    " text BLOB NOT NULL,"
    " written INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS failures ("
    " key BLOB PRIMARY KEY,"
    " count INTEGER NOT NULL,"
    " last INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS failures_last ON failures(last);";

bool hasTable(Connection& c, const char* name) {
    Statement stmt(c.get(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    stmt.text(1, name);
    return stmt.step();
}

bool hasColumn(Connection& c, const char* table, const char* column) {
    Statement stmt(c.get(), "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    stmt.text(1, table).text(2, column);
    return stmt.step();
}

int userVersion(Connection& c) {
    // SQLite reports 0 for a file in which the number was never set, so 0 means either a new file
    // or the first layout; prepareSchema tells them apart by the accounts table.
    Statement stmt(c.get(), "PRAGMA user_version");
    return stmt.step() ? static_cast<int>(stmt.columnInt(0)) : 0;
}

// Creates the schema in an empty file, or brings an older one up to today's:
// the first (user_version 0; accounts with a separate salt and PBKDF2 hash, no
// book), the second (no table of failures) and the third (scores not marked
// verified: they stay unverified), the fourth (accounts without the skeleton
// of their name).
void prepareSchema(Connection& c) {
    // The old accounts table is renamed away without the sessions' reference
    // following it, so that the reference names the new table.
    c.exec("PRAGMA foreign_keys = OFF");
    c.exec("PRAGMA legacy_alter_table = ON");
    Transaction tx(c);
    // Read under the write lock, so when two programs open the same file together, the second sees
    // the version the first has written and skips the upgrade.
    const int version = userVersion(c);
    if (version > kSchemaVersion) {
        throw StoreError("the database has schema version " + std::to_string(version) +
                         ", newer than this program's " + std::to_string(kSchemaVersion));
    }
    if (version < kSchemaVersion) {
        // This must precede kCreateSchema, whose scores_top index names the verified column and
        // would fail on a table without it.
        if (hasTable(c, "scores") && !hasColumn(c, "scores", "verified")) {
            c.exec("ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0");
        }
        if (version == 0 && hasTable(c, "accounts")) {
            // The rename frees the name, so that CREATE TABLE IF NOT EXISTS really makes the new
            // table.
            c.exec("ALTER TABLE accounts RENAME TO accounts_v1");
            c.exec(kCreateSchema);
            // Ids are kept, so existing sessions still point at their accounts. Iterations, salt
            // and hash are joined into one string with $ between them, the latter two in
            // lower-case hex. The skeleton stays NULL and is filled in below.
            c.exec("INSERT INTO accounts(id, name, name_key, password, created)"
                   " SELECT id, name, name_key, 'pbkdf2-sha256$' || iterations || '$' ||"
                   " lower(hex(salt)) || '$' || lower(hex(hash)), created FROM accounts_v1");
            c.exec("DROP TABLE accounts_v1");
        } else {
            c.exec(kCreateSchema);
        }
        // CREATE TABLE IF NOT EXISTS leaves an existing accounts table as it is, so versions
        // before the skeleton get the column here; new and rebuilt tables already have it.
        if (!hasColumn(c, "accounts", "skeleton")) {
            c.exec("ALTER TABLE accounts ADD COLUMN skeleton BLOB");
        }
        {
            Statement names(c.get(), "SELECT id, name FROM accounts WHERE skeleton IS NULL");
            Statement set(c.get(), "UPDATE accounts SET skeleton = ? WHERE id = ?");
            while (names.step()) {
                set.blob(1, nameSkeleton(names.columnBlob(1))).integer(2, names.columnInt(0));
                set.step();
                set.reset();
            }
        }
        // Not UNIQUE, as older accounts may already share a skeleton and the upgrade would then
        // fail. New clashes are kept out by the check in createAccount.
        c.exec("CREATE INDEX IF NOT EXISTS accounts_skeleton ON accounts(skeleton)");
        c.exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    }
    tx.commit();
    c.exec("PRAGMA legacy_alter_table = OFF");
    c.exec("PRAGMA foreign_keys = ON");
}

class SqliteStore final : public Store {
public:
    SqliteStore(const std::string& path, int connections, OpenMode mode, StoreTimeouts timeouts)
        : pool_([path, timeouts] {
              // The pool's own connections are opened without SQLITE_OPEN_CREATE, so a file that
              // has gone missing gives an error instead of a new empty database without tables.
              return std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE, timeouts);
          }) {
        int flags = SQLITE_OPEN_READWRITE;
        if (mode == OpenMode::CreateIfMissing) {
            flags |= SQLITE_OPEN_CREATE;
        }
        auto first = std::make_unique<Connection>(path, flags, timeouts);
        // The schema is finished before a second connection opens, so no call meets a
        // half-upgraded file.
        prepareSchema(*first);
        pool_.add(std::move(first));
        // Starts at 1 because the first connection counts: with connections = 4, three more are
        // opened.
        for (int i = 1; i < connections; ++i) {
            pool_.add(std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE, timeouts));
        }
    }

    std::optional<long long> createAccount(std::string_view name, std::string_view nameKey,
                                           std::string_view passwordHash, long long now) override {
        auto c = lease();
        const std::string skeleton = nameSkeleton(name);
        // The look-up and the insert share one write transaction, so of two similar names
        // registered at the same moment only one gets in. The early returns leave by rollback.
        Transaction tx(*c);
        Statement like(c->get(), "SELECT 1 FROM accounts WHERE skeleton = ?");
        like.blob(1, skeleton);
        if (like.step()) {
            return std::nullopt;
        }
        Statement stmt(c->get(), "INSERT INTO accounts(name, name_key, password, created, skeleton)"
                                 " VALUES(?, ?, ?, ?, ?)");
        stmt.blob(1, name).blob(2, nameKey).text(3, passwordHash).integer(4, now).blob(5, skeleton);
        // The skeleton check does not replace the UNIQUE name_key; a clash there gives the same
        // empty answer.
        if (!stmt.stepUnlessConstraint()) {
            return std::nullopt;
        }
        // The value is kept per connection, so inserts made through other connections cannot
        // change it.
        const long long id = sqlite3_last_insert_rowid(c->get());
        tx.commit();
        return id;
    }

    std::vector<std::string> accountNamesLike(std::string_view name) override {
        auto c = lease();
        Statement stmt(c->get(), "SELECT name FROM accounts WHERE skeleton = ?");
        stmt.blob(1, nameSkeleton(name));
        std::vector<std::string> out;
        while (stmt.step()) {
            out.push_back(stmt.columnBlob(0));
        }
        return out;
    }

    std::optional<AccountRecord> findAccount(std::string_view nameKey) override {
        auto c = lease();
        Statement stmt(c->get(), "SELECT id, name, password FROM accounts WHERE name_key = ?");
        stmt.blob(1, nameKey);
        if (!stmt.step()) {
            return std::nullopt;
        }
        return AccountRecord{stmt.columnInt(0), stmt.columnBlob(1), stmt.columnBlob(2)};
    }

    void setPasswordHash(long long accountId, std::string_view passwordHash) override {
        auto c = lease();
        Statement stmt(c->get(), "UPDATE accounts SET password = ? WHERE id = ?");
        stmt.text(1, passwordHash).integer(2, accountId);
        stmt.step();
    }

    void addSession(std::string_view tokenDigest, long long accountId, long long now,
                    long long expiredBefore) override {
        auto c = lease();
        Transaction tx(*c);
        // A session created exactly at expiredBefore stays, which matches the >= in sessionName.
        Statement purge(c->get(), "DELETE FROM sessions WHERE created < ?");
        purge.integer(1, expiredBefore);
        purge.step();
        Statement oldest(c->get(), "DELETE FROM sessions WHERE account_id = ? AND token_hash NOT IN"
                                   " (SELECT token_hash FROM sessions WHERE account_id = ?"
                                   "  ORDER BY created DESC, rowid DESC LIMIT ?)");
        // One place is left for the session added next: were the limit 10, the newest nine would
        // stay and the insert would make ten. rowid settles the order among sessions of the same
        // second.
        oldest.integer(1, accountId).integer(2, accountId).integer(3, kSessionsPerAccount - 1);
        oldest.step();
        Statement stmt(c->get(),
                       "INSERT INTO sessions(token_hash, account_id, created) VALUES(?, ?, ?)");
        stmt.blob(1, tokenDigest).integer(2, accountId).integer(3, now);
        stmt.step();
        tx.commit();
    }

    std::optional<std::string> sessionName(std::string_view tokenDigest,
                                           long long createdSince) override {
        auto c = lease();
        // Age is tested here as well, because expired rows are deleted only when someone signs in
        // and may still be in the table.
        Statement stmt(c->get(), "SELECT accounts.name FROM sessions"
                                 " JOIN accounts ON accounts.id = sessions.account_id"
                                 " WHERE sessions.token_hash = ? AND sessions.created >= ?");
        stmt.blob(1, tokenDigest).integer(2, createdSince);
        if (!stmt.step()) {
            return std::nullopt;
        }
        return stmt.columnBlob(0);
    }

    void endSession(std::string_view tokenDigest) override {
        auto c = lease();
        Statement stmt(c->get(), "DELETE FROM sessions WHERE token_hash = ?");
        stmt.blob(1, tokenDigest);
        stmt.step();
    }

    // Uploads that arrive while another batch is being written wait and go in
    // the next one: one transaction, one commit for all of them. Each call
    // returns only once its own row is committed.
    bool addScore(const NewScore& score, int perMinute) override {
        // Lives on this thread's stack while the queue and the writing thread hold a pointer to
        // it, so the function must not return before done is set.
        PendingScore mine{score, perMinute, false, false, nullptr};
        std::unique_lock lock(batchMutex_);
        pending_.push_back(&mine);
        while (!mine.done) {
            // Whoever finds no batch under way becomes the writer. If A is writing while B, C and
            // D arrive, the first of them to wake writes all three rows, and the other two wake to
            // find theirs done.
            if (writingBatch_) {
                batchDone_.wait(lock);
                continue;
            }
            writingBatch_ = true;
            std::vector<PendingScore*> batch;
            // Taking the whole queue under the lock means this thread's own entry is in the batch;
            // the lock is then released so that others can queue during the commit.
            batch.swap(pending_);
            lock.unlock();
            std::exception_ptr error;
            try {
                writeScores(batch);
            } catch (...) {
                // Kept rather than let through, since leaving here would keep writingBatch_ set
                // and the waiting threads would never wake.
                error = std::current_exception();
            }
            lock.lock();
            for (PendingScore* p : batch) {
                // The batch is a single transaction, so a failure concerns each of its rows, and
                // each caller rethrows it on its own thread.
                p->error = error;
                p->done = true;
            }
            writingBatch_ = false;
            batchDone_.notify_all();
        }
        if (mine.error) {
            std::rethrow_exception(mine.error);
        }
        // False means the row was refused, by the limit per minute or because the name belongs to
        // an account, while the rest of the batch went in.
        return mine.stored;
    }

    std::vector<StoredScore> topScores(int limit, bool verified) override {
        return scores("SELECT name, points, words, received, verified FROM scores"
                      " WHERE verified = ? ORDER BY points DESC, words DESC, id LIMIT ?",
                      verified ? 1 : 0, limit);
    }

    std::vector<StoredScore> allScores() override {
        // The first -1 tells scores() that there is no verified parameter to bind; the second is
        // SQLite's way of saying no limit.
        return scores(
            "SELECT name, points, words, received, verified FROM scores ORDER BY id LIMIT ?", -1,
            -1);
    }

    std::uint64_t topListGeneration() override { return generation_.load(); }

    void addBookEntry(std::string_view name, std::string_view text, long long now) override {
        auto c = lease();
        Statement stmt(c->get(), "INSERT INTO book(name, text, written) VALUES(?, ?, ?)");
        stmt.blob(1, name).blob(2, text).integer(3, now);
        stmt.step();
    }

    std::vector<BookEntry> bookEntries(int limit) override {
        auto c = lease();
        Statement stmt(c->get(), "SELECT name, text, written FROM book ORDER BY id DESC LIMIT ?");
        stmt.integer(1, limit);
        std::vector<BookEntry> out;
        while (stmt.step()) {
            out.push_back({stmt.columnBlob(0), stmt.columnBlob(1), stmt.columnInt(2)});
        }
        return out;
    }

    // The write lock of BEGIN IMMEDIATE makes the check and the count one step.
    long long takeTry(std::string_view key, long long nowMs, const TryRule& rule) override {
        auto c = lease();
        // A refused try counts nothing, so a key within its wait is refused on
        // a read, which takes no write lock: a flood of refused tries never
        // queues behind the writers nor holds them up. What the read sees is
        // the store at one moment, as exact as the check made under the lock.
        {
            // The block ends this read before the transaction begins. A read left open would hold
            // on to its older snapshot, and in WAL mode SQLite refuses to write from one once
            // another connection has committed.
            Statement peek(c->get(), "SELECT count, last FROM failures WHERE key = ?");
            peek.blob(1, key);
            if (peek.step()) {
                const long long wait =
                    TryWaitMs(static_cast<int>(peek.columnInt(0)), peek.columnInt(1), nowMs, rule);
                if (wait > 0) {
                    return wait;
                }
            }
        }
        Transaction tx(*c);
        // The key's own row is spared, however old, because its count and time are still to be
        // judged by the rule below.
        Statement purge(c->get(), "DELETE FROM failures WHERE last < ? AND key <> ?");
        purge.integer(1, nowMs - kForgetAllMs).blob(2, key);
        purge.step();
        Statement read(c->get(), "SELECT count, last FROM failures WHERE key = ?");
        read.blob(1, key);
        int count = 0;
        long long last = 0;
        if (read.step()) {
            count = static_cast<int>(read.columnInt(0));
            last = read.columnInt(1);
        }
        // Asked again under the lock, because several tries may have passed the peek together. The
        // first one commits its count, and the next one reads that count here and may have to
        // wait.
        const long long wait = TryWaitMs(count, last, nowMs, rule);
        if (wait == 0) {
            Statement write(c->get(), "INSERT INTO failures(key, count, last) VALUES(?, ?, ?)"
                                      " ON CONFLICT(key) DO UPDATE SET"
                                      " count = excluded.count, last = excluded.last");
            write.blob(1, key)
                .integer(2, CountAfterTry(count, last, nowMs, rule))
                .integer(3, nowMs);
            write.step();
        }
        // Committed for a refused try too, which keeps the purge.
        tx.commit();
        return wait;
    }

    void refundTry(std::string_view key) override {
        auto c = lease();
        // The condition keeps the count from going below zero. The time of the last try stays, and
        // a key without a row gets none.
        Statement stmt(c->get(),
                       "UPDATE failures SET count = count - 1 WHERE key = ? AND count > 0");
        stmt.blob(1, key);
        stmt.step();
    }

    std::optional<std::pair<int, long long>> failures(std::string_view key) override {
        auto c = lease();
        Statement stmt(c->get(), "SELECT count, last FROM failures WHERE key = ?");
        stmt.blob(1, key);
        if (!stmt.step()) {
            return std::nullopt;
        }
        return std::make_pair(static_cast<int>(stmt.columnInt(0)), stmt.columnInt(1));
    }

    void clearFailures(std::string_view key) override {
        auto c = lease();
        Statement stmt(c->get(), "DELETE FROM failures WHERE key = ?");
        stmt.blob(1, key);
        stmt.step();
    }

    std::string sharedSecret(std::string_view candidate) override {
        auto c = lease();
        // Only the first candidate ever offered is stored; later ones are ignored and the stored
        // one is read back, so all programs that use this file end up with the same secret.
        Statement put(c->get(), "INSERT OR IGNORE INTO site_secret(id, secret) VALUES(1, ?)");
        put.blob(1, candidate);
        put.step();
        Statement get(c->get(), "SELECT secret FROM site_secret WHERE id = 1");
        return get.step() ? get.columnBlob(0) : std::string(candidate);
    }

    std::string integrityProblems() override {
        auto c = lease();
        std::string problems;
        for (const char* sql : {"PRAGMA integrity_check", "PRAGMA foreign_key_check"}) {
            Statement stmt(c->get(), sql);
            while (stmt.step()) {
                const std::string row = stmt.columnBlob(0);
                if (row != "ok") {
                    problems += row + "\n";
                }
            }
        }
        return problems;
    }

    int schemaVersion() override {
        auto c = lease();
        return userVersion(*c);
    }

private:
    struct PendingScore {
        NewScore score;
        int perMinute = 0;
        bool stored = false;
        bool done = false;
        std::exception_ptr error;
    };

    ConnectionPool<Connection>::Lease lease() {
        auto c = pool_.acquire();
        // Armed after the connection is obtained, so time spent waiting for the pool is not
        // charged to the call, and the deadline of the previous user is replaced.
        c->arm();
        return c;
    }

    // The per-name counts of this minute live in memory: one program writes
    // an SQLite file, and the batch writer is one thread at a time, so the
    // count is exact without a write of its own (a restart forgets at most a
    // minute's worth).
    bool allowUpload(const NewScore& s, int perMinute) {
        if (perMinute <= 0) {
            return true;
        }
        // Minutes of the clock, not a sliding window: 119 / 60 is 1 and 120 / 60 is 2, so with a
        // limit of 5 a name may send five at second 119 and five more at 120.
        const long long minute = s.now / 60;
        if (minute != countsMinute_) {
            uploadCounts_.clear();
            countsMinute_ = minute;
        }
        // A name not seen this minute starts at 0. With perMinute 5 the counts 0 to 4 let an
        // upload through, and the sixth finds 5 and is refused without being counted.
        int& count = uploadCounts_[std::string(s.nameKey)];
        if (count >= perMinute) {
            return false;
        }
        ++count;
        return true;
    }

    void writeScores(const std::vector<PendingScore*>& batch) {
        auto c = lease();
        Transaction tx(*c);
        Statement insert(c->get(), "INSERT INTO scores(name, points, words, received, verified)"
                                   " VALUES(?, ?, ?, ?, ?)");
        Statement taken(c->get(), "SELECT 1 FROM accounts WHERE skeleton = ?");
        bool changesTopList = false;
        std::vector<std::pair<std::string, long long>> counted;
        try {
            for (PendingScore* p : batch) {
                const NewScore& s = p->score;
                if (!s.freeSkeleton.empty()) {
                    // Checked inside the write transaction, so no account can take the name
                    // between this look and the insert.
                    taken.blob(1, s.freeSkeleton);
                    const bool isTaken = taken.step();
                    taken.reset();
                    if (isTaken) {
                        *s.nameTaken = true;
                        p->stored = false;
                        continue;
                    }
                }
                p->stored = allowUpload(s, p->perMinute);
                if (p->stored) {
                    if (p->perMinute > 0) {
                        // Remembers what was counted, so that it can be taken back if the
                        // transaction fails; uploads without a limit were never counted.
                        counted.emplace_back(s.nameKey, s.now / 60);
                    }
                    insert.blob(1, s.name).integer(2, s.points).integer(3, s.words);
                    insert.integer(4, s.now).integer(5, s.verified ? 1 : 0);
                    insert.step();
                    insert.reset();
                    changesTopList = changesTopList || s.mayChangeTopList;
                }
            }
            // Inside the try block, so that a failed COMMIT gives the counts back as well.
            tx.commit();
        } catch (...) {
            // Nothing was stored: the counts go back.
            for (const auto& [name, minute] : counted) {
                // Counts of an earlier minute have already been cleared; subtracting there would
                // create an entry at -1 and grant the name one upload too many.
                if (minute == countsMinute_) {
                    --uploadCounts_[name];
                }
            }
            throw;
        }
        // Raised only after the commit, so whoever sees the new number can also read the new rows.
        if (changesTopList) {
            ++generation_;
        }
    }

    std::vector<StoredScore> scores(const char* sql, int verified, int limit) {
        auto c = lease();
        Statement stmt(c->get(), sql);
        int index = 1;
        // The statement from allScores has no verified placeholder, so its limit is parameter 1;
        // in the one from topScores it is parameter 2.
        if (verified >= 0) {
            stmt.integer(index++, verified);
        }
        stmt.integer(index, limit);
        std::vector<StoredScore> out;
        while (stmt.step()) {
            out.push_back({stmt.columnBlob(0), stmt.columnInt(1), stmt.columnInt(2),
                           stmt.columnInt(3), stmt.columnInt(4) != 0});
        }
        return out;
    }

    // Tries of any throttle are forgotten after a day at the latest.
    static constexpr long long kForgetAllMs = 24LL * 3600 * 1000;

    ConnectionPool<Connection> pool_;
    // Guards pending_ and writingBatch_, and the done and error marks of the queued entries.
    std::mutex batchMutex_;
    std::condition_variable batchDone_;
    std::vector<PendingScore*> pending_;
    bool writingBatch_ = false;
    // Written by the batch writer only.
    long long countsMinute_ = 0;
    // Has no lock of its own: writingBatch_ admits one writer at a time, and passing batchMutex_
    // between writers shows each the changes of the one before.
    std::unordered_map<std::string, int> uploadCounts_;
    std::atomic<std::uint64_t> generation_{0};
};

} // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections, OpenMode mode,
                                       StoreTimeouts timeouts) {
    // At least one connection is always asked for, so zero or a negative number still gives a
    // working store.
    return std::make_unique<SqliteStore>(path, connections < 1 ? 1 : connections, mode, timeouts);
}

std::unique_ptr<Store> openStore(const std::string& location, int connections, OpenMode mode,
                                 StoreTimeouts timeouts) {
    // rfind with position 0 matches only at the very start, so this is a prefix test. Any other
    // location is taken as a file path. The open mode is not passed on to the PostgreSQL store.
    if (location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0) {
        return openPostgresStore(location, connections, timeouts);
    }
    return openSqliteStore(location, connections, mode, timeouts);
}

} // namespace zunt::site
