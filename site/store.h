// SPDX-License-Identifier: MIT
#pragma once
// The site's storage: accounts, sign-in sessions, uploaded scores and the
// feedback book. Two stores keep the same schema and give the same answers:
// SQLite in one file (the default) and PostgreSQL for several site instances
// that share one database. Every value is bound, never spliced into SQL; names
// and texts are kept as their raw Windows-1251 bytes. Safe to use from several
// threads: each call takes a connection of its own from the store's pool.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zunt::site {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database did not answer in time, or cannot be reached: a passing fault,
// worth trying again later.
class StoreUnavailable : public StoreError {
public:
    using StoreError::StoreError;
};

// How long the store waits for the database: to connect, for one statement, and
// for a lock another connection holds. Past that the call throws StoreUnavailable.
struct StoreTimeouts {
    std::chrono::milliseconds connect{3000};
    std::chrono::milliseconds statement{3000};
    std::chrono::milliseconds lock{2000};
};

// A growing wait after repeated tries of one key: the first `freeTries` tries
// after a quiet spell cost nothing beyond themselves, the next one may follow
// at once, and each one after it must wait twice as long as the one before,
// from `firstWaitMs` up to `longestWaitMs`. A key quiet for `forgetAfterMs`
// starts afresh.
struct TryRule {
    int freeTries = 5;
    long long firstWaitMs = 1000;
    long long longestWaitMs = 5 * 60 * 1000;
    long long forgetAfterMs = 15 * 60 * 1000;
};

// How long a key that has `count` tries on record, the last at `lastMs`, must
// still wait at `nowMs` before its next try; zero when it may try now.
inline long long TryWaitMs(int count, long long lastMs, long long nowMs, const TryRule& rule) {
    if (count <= 0 || nowMs - lastMs >= rule.forgetAfterMs) {
        return 0;
    }
    const int over = count - rule.freeTries;
    if (over <= 0) {
        return 0;
    }
    long long wait = rule.firstWaitMs;
    for (int i = 1; i < over && wait < rule.longestWaitMs; ++i) {
        wait *= 2;
    }
    return std::max(0LL, lastMs + std::min(wait, rule.longestWaitMs) - nowMs);
}

// The count a key has after one more try at `nowMs`.
inline int CountAfterTry(int count, long long lastMs, long long nowMs, const TryRule& rule) {
    return count > 0 && nowMs - lastMs < rule.forgetAfterMs ? count + 1 : 1;
}

// An upload as it is stored. `verified` when it came with the signed-in
// session of the account of that name.
struct NewScore {
    std::string_view name;
    std::string_view nameKey; // the folded name, for the per-name upload limit
    long long points = 0;
    long long words = 0;
    long long now = 0;
    bool verified = false;
    // True when the score may enter the top list: every instance is told, so
    // that a kept copy of the list is made anew.
    bool mayChangeTopList = true;
    // Not empty: the score is stored only when no account's name has this
    // skeleton (nameSkeleton), checked in the same step as the store; when
    // one has, nothing is stored or counted, and `nameTaken` is set.
    std::string_view freeSkeleton = {};
    bool* nameTaken = nullptr;
};

struct StoredScore {
    std::string name; // raw bytes as uploaded
    long long points = 0;
    long long words = 0;
    long long receivedAt = 0; // seconds since 1970, UTC
    bool verified = false;
};

struct BookEntry {
    std::string name;
    std::string text;
    long long writtenAt = 0;
};

struct AccountRecord {
    long long id = 0;
    std::string name;
    std::string passwordHash;
};

// The schema version this program writes; older databases are brought up to it
// on the first start.
inline constexpr int kSchemaVersion = 5;

// A player keeps at most this many sessions; a new one ends the oldest.
inline constexpr int kSessionsPerAccount = 10;

class Store {
public:
    virtual ~Store() = default;

    // The new account's id, or std::nullopt when the folded name is taken or
    // an account's name has the same skeleton (nameSkeleton): checked and
    // made in one step.
    virtual std::optional<long long> createAccount(std::string_view name, std::string_view nameKey,
                                                   std::string_view passwordHash,
                                                   long long now) = 0;
    // The names of the accounts whose names have the skeleton of `name`.
    virtual std::vector<std::string> accountNamesLike(std::string_view name) = 0;
    virtual std::optional<AccountRecord> findAccount(std::string_view nameKey) = 0;
    virtual void setPasswordHash(long long accountId, std::string_view passwordHash) = 0;

    // Sessions are found by the SHA-256 of their token. Adding one also drops
    // the sessions created before `expiredBefore` and, beyond the newest
    // kSessionsPerAccount of the account, its oldest.
    virtual void addSession(std::string_view tokenDigest, long long accountId, long long now,
                            long long expiredBefore) = 0;
    virtual std::optional<std::string> sessionName(std::string_view tokenDigest,
                                                   long long createdSince) = 0;
    virtual void endSession(std::string_view tokenDigest) = 0;

    // Stores the score unless its name already had `perMinute` uploads in this
    // minute of the clock (no limit when `perMinute` is 0), or its name is
    // taken (NewScore::freeSkeleton); true when stored.
    // The count and the score are one step: concurrent uploads of one name
    // get exactly `perMinute`.
    virtual bool addScore(const NewScore& score, int perMinute) = 0;
    // Best first: points, then words, then the earlier upload; only the
    // verified scores or only the others.
    virtual std::vector<StoredScore> topScores(int limit, bool verified = true) = 0;
    // Changes whenever a score that may change the top list has been stored,
    // by this program or (PostgreSQL) another instance on the same database,
    // within a second; and when the store may have missed such a change.
    virtual std::uint64_t topListGeneration() = 0;
    // Every score in the order of arrival.
    virtual std::vector<StoredScore> allScores() = 0;

    virtual void addBookEntry(std::string_view name, std::string_view text, long long now) = 0;
    // Newest first.
    virtual std::vector<BookEntry> bookEntries(int limit) = 0;

    // Tries per key (the sign-in, registration and feedback throttles), kept
    // where every instance sees them. Times are milliseconds since 1970.
    // One try of `key` at `nowMs`: checked against `rule` and, when it may go
    // ahead, counted, in one atomic step, so that concurrent tries get exactly
    // what the rule allows. Zero when the try may go ahead, else the wait in
    // milliseconds (nothing counted). Counts quiet for a day are dropped.
    virtual long long takeTry(std::string_view key, long long nowMs, const TryRule& rule) = 0;
    // One try fewer on record (a try that went well).
    virtual void refundTry(std::string_view key) = 0;
    // The count and the time of the last try; std::nullopt when none is kept.
    virtual std::optional<std::pair<int, long long>> failures(std::string_view key) = 0;
    virtual void clearFailures(std::string_view key) = 0;

    // The secret that signs the forms' tokens, the same for every instance:
    // the one kept in the database, or `candidate` when none is kept yet.
    virtual std::string sharedSecret(std::string_view candidate) = 0;

    // The database's own consistency check; an empty text when all is well.
    virtual std::string integrityProblems() = 0;
    virtual int schemaVersion() = 0;
};

enum class OpenMode { CreateIfMissing, ExistingOnly };

// "postgresql://..." or "postgres://..." opens PostgreSQL (libpq's connection
// URI); anything else is the file name of an SQLite database. `connections` is
// the size of the connection pool. Throws StoreError.
std::unique_ptr<Store> openStore(const std::string& location, int connections,
                                 OpenMode mode = OpenMode::CreateIfMissing,
                                 StoreTimeouts timeouts = {});

std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections, OpenMode mode,
                                       StoreTimeouts timeouts = {});
std::unique_ptr<Store> openPostgresStore(const std::string& uri, int connections,
                                         StoreTimeouts timeouts = {});

} // namespace zunt::site
