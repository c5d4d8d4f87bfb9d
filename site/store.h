#pragma once
// The site's storage: accounts, sign-in sessions, uploaded scores and the
// feedback book. Two stores keep the same schema and give the same answers:
// SQLite in one file (the default) and PostgreSQL for several site instances
// that share one database. Every value is bound, never spliced into SQL; names
// and texts are kept as their raw Windows-1251 bytes. Safe to use from several
// threads: each call takes a connection of its own from the store's pool.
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

struct StoredScore {
    std::string name; // raw bytes as uploaded
    long long points = 0;
    long long words = 0;
    long long receivedAt = 0; // seconds since 1970, UTC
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
inline constexpr int kSchemaVersion = 3;

class Store {
public:
    virtual ~Store() = default;

    // The new account's id, or std::nullopt when the folded name is taken.
    virtual std::optional<long long> createAccount(std::string_view name, std::string_view nameKey,
                                                   std::string_view passwordHash,
                                                   long long now) = 0;
    virtual std::optional<AccountRecord> findAccount(std::string_view nameKey) = 0;
    virtual void setPasswordHash(long long accountId, std::string_view passwordHash) = 0;

    // Sessions are found by the SHA-256 of their token. Adding one also drops
    // the sessions created before `expiredBefore`.
    virtual void addSession(std::string_view tokenDigest, long long accountId, long long now,
                            long long expiredBefore) = 0;
    virtual std::optional<std::string> sessionName(std::string_view tokenDigest,
                                                   long long createdSince) = 0;
    virtual void endSession(std::string_view tokenDigest) = 0;

    virtual void addScore(std::string_view name, long long points, long long words,
                          long long now) = 0;
    // Best first: points, then words, then the earlier upload.
    virtual std::vector<StoredScore> topScores(int limit) = 0;
    // Every score in the order of arrival.
    virtual std::vector<StoredScore> allScores() = 0;

    virtual void addBookEntry(std::string_view name, std::string_view text, long long now) = 0;
    // Newest first.
    virtual std::vector<BookEntry> bookEntries(int limit) = 0;

    // Failed tries per key (the sign-in and feedback throttles), kept where every
    // instance sees them. Times are milliseconds since 1970.
    // One more failure of `key` at `nowMs`; a count whose last failure came
    // before `forgetBeforeMs` starts again from one. Returns the new count.
    // Counts forgotten by then are dropped on the way.
    virtual int addFailure(std::string_view key, long long nowMs, long long forgetBeforeMs) = 0;
    // The count and the time of the last failure; std::nullopt when none is kept.
    virtual std::optional<std::pair<int, long long>> failures(std::string_view key) = 0;
    virtual void clearFailures(std::string_view key) = 0;

    // The database's own consistency check; an empty text when all is well.
    virtual std::string integrityProblems() = 0;
    virtual int schemaVersion() = 0;
};

enum class OpenMode { CreateIfMissing, ExistingOnly };

// "postgresql://..." or "postgres://..." opens PostgreSQL (libpq's connection
// URI); anything else is the file name of an SQLite database. `connections` is
// the size of the connection pool. Throws StoreError.
std::unique_ptr<Store> openStore(const std::string& location, int connections,
                                 OpenMode mode = OpenMode::CreateIfMissing);

std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections, OpenMode mode);
std::unique_ptr<Store> openPostgresStore(const std::string& uri, int connections);

} // namespace zunt::site
