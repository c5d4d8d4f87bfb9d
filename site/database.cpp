/*
 * Keeps accounts, sessions and scores in one SQLite connection that all threads share. The public
 * methods take the mutex before they touch the connection, and each Statement is declared after
 * the lock, so it is finalised before the lock is released. Password derivation, the slow part,
 * runs outside the lock so that other requests can go on. SQLite failures come out as
 * DatabaseError, except a constraint hit in createAccount, which means that the name is taken.
 */
#include "database.h"

#include "crypto.h"
#include "text.h"

#include <chrono>
#include <sqlite3.h>

namespace zunt::site {
namespace {

long long nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// createSession, sessionName and endSession must all derive the key this way, or stored sessions
// would no longer be found.
std::string tokenDigest(std::string_view token) {
    const Digest d = sha256(token);
    return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

constexpr std::size_t kSaltBytes = 16;
// Stored hashes have this length, and constantTimeEqual refuses unequal sizes, so a change would
// lock out existing accounts.
constexpr std::size_t kHashBytes = 32;

} // namespace

// One prepared statement with bound values; finalised on destruction.
class Database::Statement {
public:
    // Compiles only the first statement in the text, so each call passes just one. After a failure
    // stmt_ is null and there is nothing to finalise.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            throw DatabaseError(std::string("cannot prepare statement: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Bind indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such
    // as foldCase(name) may be gone before step runs.
    Statement& blob(int index, std::string_view bytes) {
        // A zero-length BLOB still binds as a BLOB, not as NULL.
        check(sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(),
                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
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
        throw DatabaseError(std::string("statement failed: ") + sqlite3_errmsg(db_));
    }
    // Runs a statement that may fail on a UNIQUE constraint; false then.
    bool stepUnlessConstraint() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
            return true;
        }
        // The low byte holds the primary code even in an extended one: 2067 (UNIQUE) & 0xFF is 19,
        // SQLITE_CONSTRAINT. Other kinds of constraint give false as well.
        if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
            return false;
        }
        throw DatabaseError(std::string("statement failed: ") + sqlite3_errmsg(db_));
    }
    // Column indexes start at 0, unlike bind indexes. NULL and a zero-length BLOB both come back
    // as an empty string. The bytes are copied because SQLite's pointer does not outlive the row.
    std::string columnBlob(int index) {
        const void* data = sqlite3_column_blob(stmt_, index);
        const int size = sqlite3_column_bytes(stmt_, index);
        return data ? std::string(static_cast<const char*>(data), size) : std::string();
    }
    long long columnInt(int index) { return sqlite3_column_int64(stmt_, index); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) {
            throw DatabaseError(std::string("cannot bind value: ") + sqlite3_errmsg(db_));
        }
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The mode decides only whether a missing file may be created; missing tables are made in both
// modes.
Database::Database(const std::string& path, Open mode) {
    const int flags =
        SQLITE_OPEN_READWRITE | (mode == Open::CreateIfMissing ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle that must be closed. The message is copied
        // first because it belongs to that handle.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open " + path + ": " + message);
    }
    // Waits up to 5 seconds for a lock held by another connection; the mutex covers only users of
    // this object.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // SQLite sets this per connection, and ON DELETE CASCADE depends on it.
        exec("PRAGMA foreign_keys = ON");
        exec("CREATE TABLE IF NOT EXISTS accounts ("
             " id INTEGER PRIMARY KEY,"
             " name BLOB NOT NULL,"
             " name_key BLOB NOT NULL UNIQUE,"
             " salt BLOB NOT NULL,"
             " iterations INTEGER NOT NULL,"
             " hash BLOB NOT NULL,"
             " created INTEGER NOT NULL)");
        exec("CREATE TABLE IF NOT EXISTS sessions ("
             " token_hash BLOB PRIMARY KEY,"
             " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
             " created INTEGER NOT NULL)");
        exec("CREATE TABLE IF NOT EXISTS scores ("
             " id INTEGER PRIMARY KEY,"
             " name BLOB NOT NULL,"
             " points INTEGER NOT NULL,"
             " words INTEGER NOT NULL,"
             " received INTEGER NOT NULL)");
        // Same order as in topScores, so that its LIMIT can stop early without sorting the table.
        exec("CREATE INDEX IF NOT EXISTS scores_rank ON scores(points DESC, words DESC, id)");
    } catch (...) {
        // The destructor does not run when a constructor throws.
        sqlite3_close(db_);
        throw;
    }
}

Database::~Database() {
    sqlite3_close(db_);
}

// Takes no lock: it is called only from the constructor, before another thread can have the
// object.
void Database::exec(const char* sql) {
    Statement stmt(db_, sql);
    while (stmt.step()) {
    }
}

std::optional<long long> Database::createAccount(std::string_view name, std::string_view password) {
    const std::string salt = randomBytes(kSaltBytes);
    // Derived before the lock is taken, even if the name turns out to be taken. The UNIQUE
    // name_key decides that at the insert, so two sign-ups at once cannot both succeed.
    const std::string hash = pbkdf2HmacSha256(password, salt, kPasswordIterations, kHashBytes);
    std::lock_guard lock(mutex_);
    Statement stmt(db_, "INSERT INTO accounts(name, name_key, salt, iterations, hash, created)"
                        " VALUES(?, ?, ?, ?, ?, ?)");
    stmt.blob(1, name)
        .blob(2, foldCase(name))
        .blob(3, salt)
        .integer(4, kPasswordIterations)
        .blob(5, hash)
        .integer(6, nowSeconds());
    if (!stmt.stepUnlessConstraint()) {
        return std::nullopt;
    }
    // The row id belongs to the connection, so the lock must still be held here.
    return sqlite3_last_insert_rowid(db_);
}

std::optional<long long> Database::checkPassword(std::string_view name, std::string_view password) {
    // Stays 0 when no row is found; SQLite numbers the accounts from 1.
    long long id = 0;
    std::string salt;
    std::string hash;
    long long iterations = kPasswordIterations;
    {
        std::lock_guard lock(mutex_);
        Statement stmt(db_, "SELECT id, salt, iterations, hash FROM accounts WHERE name_key = ?");
        stmt.blob(1, foldCase(name));
        if (stmt.step()) {
            id = stmt.columnInt(0);
            salt = stmt.columnBlob(1);
            iterations = stmt.columnInt(2);
            hash = stmt.columnBlob(3);
        }
    }
    // Bounds the work for a damaged row and makes the cast below fit: 0 or 20,000,000 becomes
    // 100,000.
    if (iterations < 1 || iterations > 10'000'000) {
        iterations = kPasswordIterations;
    }
    // An unknown name costs the same work as a wrong password.
    const std::string computed =
        pbkdf2HmacSha256(password, salt.empty() ? std::string(kSaltBytes, '\0') : salt,
                         static_cast<std::uint32_t>(iterations), kHashBytes);
    if (id == 0 || !constantTimeEqual(computed, hash)) {
        return std::nullopt;
    }
    return id;
}

std::string Database::createSession(long long accountId) {
    const std::string token = toHex(randomBytes(16));
    std::lock_guard lock(mutex_);
    const long long now = nowSeconds();
    Statement purge(db_, "DELETE FROM sessions WHERE created < ?");
    // With now at 10,000,000, rows created before 7,408,000 go. One made exactly then stays, and
    // sessionName still accepts it.
    purge.integer(1, now - kSessionSeconds);
    purge.step();
    Statement stmt(db_, "INSERT INTO sessions(token_hash, account_id, created) VALUES(?, ?, ?)");
    stmt.blob(1, tokenDigest(token)).integer(2, accountId).integer(3, now);
    stmt.step();
    return token;
}

std::optional<std::string> Database::sessionName(std::string_view token) {
    if (token.empty()) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    Statement stmt(db_, "SELECT accounts.name FROM sessions"
                        " JOIN accounts ON accounts.id = sessions.account_id"
                        " WHERE sessions.token_hash = ? AND sessions.created >= ?");
    // The age is tested here too, because old rows are purged only when a new session is made. Use
    // does not renew a session.
    stmt.blob(1, tokenDigest(token)).integer(2, nowSeconds() - kSessionSeconds);
    if (!stmt.step()) {
        return std::nullopt;
    }
    return stmt.columnBlob(0);
}

// An unknown token deletes nothing and is no error.
void Database::endSession(std::string_view token) {
    std::lock_guard lock(mutex_);
    Statement stmt(db_, "DELETE FROM sessions WHERE token_hash = ?");
    stmt.blob(1, tokenDigest(token));
    stmt.step();
}

void Database::addScore(std::string_view name, long long points, long long words) {
    std::lock_guard lock(mutex_);
    Statement stmt(db_, "INSERT INTO scores(name, points, words, received) VALUES(?, ?, ?, ?)");
    stmt.blob(1, name).integer(2, points).integer(3, words).integer(4, nowSeconds());
    stmt.step();
}

// A limit of 0 or more is bound to the query's one parameter; a negative one means that the query
// has none. Columns are read by position, so each query must select name, points, words and
// received in that order.
std::vector<StoredScore> Database::readScores(const char* sql, int limit) {
    std::lock_guard lock(mutex_);
    Statement stmt(db_, sql);
    if (limit >= 0) {
        stmt.integer(1, limit);
    }
    std::vector<StoredScore> out;
    while (stmt.step()) {
        out.push_back(
            {stmt.columnBlob(0), stmt.columnInt(1), stmt.columnInt(2), stmt.columnInt(3)});
    }
    return out;
}

// With equal points and words the lower id wins: (50, 3, id 7), (50, 5, id 9) and (50, 5, id 12)
// come out as 9, 12, 7.
std::vector<StoredScore> Database::topScores(int limit) {
    return readScores("SELECT name, points, words, received FROM scores"
                      " ORDER BY points DESC, words DESC, id LIMIT ?",
                      limit);
}

std::vector<StoredScore> Database::allScores() {
    return readScores("SELECT name, points, words, received FROM scores ORDER BY id", -1);
}

} // namespace zunt::site
