#pragma once
// The site's SQLite store: accounts with salted password hashes, sign-in sessions
// and uploaded scores. Every statement is prepared with bound values; names are
// kept as BLOBs of their Windows-1251 bytes. Safe to use from several threads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace zunt::site {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoredScore {
    std::string name; // raw bytes as uploaded
    long long points = 0;
    long long words = 0;
    long long receivedAt = 0; // seconds since 1970, UTC
};

class Database {
public:
    enum class Open { CreateIfMissing, ExistingOnly };
    // Opens the database file, creating it and its tables when allowed. Throws
    // DatabaseError.
    explicit Database(const std::string& path, Open mode = Open::CreateIfMissing);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The new account's id, or std::nullopt when the name (ignoring letter case)
    // is taken. The name must already be valid.
    std::optional<long long> createAccount(std::string_view name, std::string_view password);
    // The account's id when name and password match.
    std::optional<long long> checkPassword(std::string_view name, std::string_view password);

    // A fresh session for the account; returns the token for the cookie. Only the
    // token's SHA-256 is stored.
    std::string createSession(long long accountId);
    // The account name of a live session.
    std::optional<std::string> sessionName(std::string_view token);
    void endSession(std::string_view token);

    void addScore(std::string_view name, long long points, long long words);
    // Best scores first (points, then words, then the earlier upload).
    std::vector<StoredScore> topScores(int limit);
    // Every score in the order of arrival.
    std::vector<StoredScore> allScores();

    static constexpr std::uint32_t kPasswordIterations = 100000;
    static constexpr long long kSessionSeconds = 30LL * 24 * 3600;

private:
    class Statement;
    void exec(const char* sql);
    std::vector<StoredScore> readScores(const char* sql, int limit);

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

} // namespace zunt::site
