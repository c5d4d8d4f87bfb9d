// The two stores, SQLite and a real PostgreSQL 15 server, through the same table
// of cases: what one keeps and answers, the other keeps and answers alike.
#include "crypto.h"
#include "servers.h"
#include "store.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace zs = zunt::site;
using zunt::site::testing::PostgresServer;
using zunt::site::testing::TempDir;

namespace {

PostgresServer* postgres = nullptr;

class PostgresEnvironment : public ::testing::Environment {
public:
    void SetUp() override { postgres = new PostgresServer(); }
    void TearDown() override {
        delete postgres;
        postgres = nullptr;
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        if (GetParam() == "sqlite") {
            location_ = (dir_.path() / "site.sqlite").string();
        } else {
            location_ = postgres->createDatabase("store_" + std::to_string(++counter));
        }
        store_ = zs::openStore(location_, 4);
    }
    std::unique_ptr<zs::Store> reopen() { return zs::openStore(location_, 4); }

    TempDir dir_;
    std::string location_;
    std::unique_ptr<zs::Store> store_;
};

TEST_P(StoreTest, AccountsAreUniqueByFoldedNameAndSessionsEnd) {
    const auto id =
        store_->createAccount("\xC8\xE2\xE0\xED", "\xC8\xC2\xC0\xCD", "$argon2id$h1", 10);
    ASSERT_TRUE(id.has_value());
    EXPECT_FALSE(store_->createAccount("\xE8\xE2\xE0\xED", "\xC8\xC2\xC0\xCD", "$argon2id$h2", 11));
    const auto other = store_->createAccount("Bo", "BO", "$argon2id$h3", 12);
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(*other, *id);

    auto found = store_->findAccount("\xC8\xC2\xC0\xCD");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, *id);
    EXPECT_EQ(found->name, "\xC8\xE2\xE0\xED"); // as registered
    EXPECT_EQ(found->passwordHash, "$argon2id$h1");
    store_->setPasswordHash(*id, "$argon2id$new");
    EXPECT_EQ(store_->findAccount("\xC8\xC2\xC0\xCD")->passwordHash, "$argon2id$new");
    EXPECT_FALSE(store_->findAccount("NOBODY").has_value());

    const std::string a = zs::sha256("token a");
    const std::string b = zs::sha256("token b");
    store_->addSession(a, *id, 1000, 0);
    store_->addSession(b, *other, 1000, 0);
    EXPECT_EQ(store_->sessionName(a, 1000), "\xC8\xE2\xE0\xED");
    EXPECT_EQ(store_->sessionName(b, 1000), "Bo");
    EXPECT_FALSE(store_->sessionName(a, 1001).has_value()); // older than allowed
    EXPECT_FALSE(store_->sessionName(zs::sha256("token c"), 0).has_value());
    store_->endSession(a);
    EXPECT_FALSE(store_->sessionName(a, 0).has_value());
    EXPECT_EQ(store_->sessionName(b, 0), "Bo");
    // A new session drops the expired ones.
    store_->addSession(zs::sha256("token d"), *id, 5000, 2000);
    EXPECT_FALSE(store_->sessionName(b, 0).has_value());
    EXPECT_EQ(store_->integrityProblems(), "");
}

TEST_P(StoreTest, ScoresKeepTheirBytesAndRankByPointsWordsThenArrival) {
    struct Upload {
        std::string name;
        long long points;
        long long words;
    };
    const std::string odd("x'); DROP TABLE scores;--\xE8\0\xFF", 28);
    const std::vector<Upload> uploads = {
        {"low", 3, 1},        {odd, 90, 5},          {"", 0, 0},
        {"tie later", 90, 5}, {"more words", 90, 6}, {"most points", 200, 10},
        {"tie last", 90, 5},
    };
    long long at = 100;
    for (const auto& u : uploads) {
        store_->addScore(u.name, u.points, u.words, at++);
    }
    const auto top = store_->topScores(6);
    const std::vector<std::string> order = {"most points", "more words", odd,
                                            "tie later",   "tie last",   "low"};
    ASSERT_EQ(top.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(top[i].name, order[i]) << i;
    }
    EXPECT_EQ(top[0].points, 200);
    EXPECT_EQ(top[0].words, 10);
    EXPECT_EQ(top[0].receivedAt, 105);
    const auto all = store_->allScores();
    ASSERT_EQ(all.size(), uploads.size());
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        EXPECT_EQ(all[i].name, uploads[i].name) << i;
        EXPECT_EQ(all[i].points, uploads[i].points) << i;
    }
    EXPECT_EQ(store_->topScores(100).size(), uploads.size());
}

TEST_P(StoreTest, BookShowsTheNewestFirst) {
    EXPECT_TRUE(store_->bookEntries(10).empty());
    for (int i = 1; i <= 5; ++i) {
        store_->addBookEntry("name " + std::to_string(i), "text\n" + std::to_string(i), 100 + i);
    }
    const auto entries = store_->bookEntries(3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "name 5");
    EXPECT_EQ(entries[0].text, "text\n5");
    EXPECT_EQ(entries[0].writtenAt, 105);
    EXPECT_EQ(entries[2].name, "name 3");
}

TEST_P(StoreTest, ManyWritersLoseNothingAndAReopenedStoreSeesAll) {
    constexpr int kThreads = 8;
    constexpr int kEach = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                store_->addScore("t" + std::to_string(t) + "-" + std::to_string(i), i, i, 1);
                if (i % 50 == 0) {
                    store_->topScores(100); // readers in between
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    store_.reset();
    const auto again = reopen();
    const auto all = again->allScores();
    std::set<std::string> names;
    for (const auto& s : all) {
        names.insert(s.name);
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(names.size(), all.size());
    EXPECT_EQ(again->integrityProblems(), "");
    EXPECT_EQ(again->schemaVersion(), zs::kSchemaVersion);
}

TEST_P(StoreTest, FailureCountsGrowAreForgottenAndCleared) {
    EXPECT_FALSE(store_->failures("name:ANN").has_value());
    EXPECT_EQ(store_->addFailure("name:ANN", 1000, 0), 1);
    EXPECT_EQ(store_->addFailure("name:ANN", 2000, 0), 2);
    EXPECT_EQ(store_->addFailure("addr:127.0.0.1", 2500, 0), 1);
    EXPECT_EQ(store_->failures("name:ANN"), std::make_pair(2, 2000LL));
    // A count last raised before the forgetting time starts again.
    EXPECT_EQ(store_->addFailure("name:ANN", 90000, 5000), 1);
    EXPECT_EQ(store_->failures("name:ANN"), std::make_pair(1, 90000LL));
    // ... and the other forgotten counts are dropped on the way.
    EXPECT_FALSE(store_->failures("addr:127.0.0.1").has_value());
    store_->clearFailures("name:ANN");
    EXPECT_FALSE(store_->failures("name:ANN").has_value());
    // Many at once lose no count.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                store_->addFailure("name:BO", 100000, 0);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(store_->failures("name:BO")->first, 100);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// Two instances that start at the same moment on a new database: one makes the
// tables, the other waits for it, and each sees what the other stores.
TEST(PostgresStore, InstancesShareOneDatabase) {
    const std::string uri = postgres->createDatabase("shared");
    std::unique_ptr<zs::Store> first;
    std::unique_ptr<zs::Store> second;
    std::thread a([&] { first = zs::openStore(uri, 2); });
    std::thread b([&] { second = zs::openStore(uri, 2); });
    a.join();
    b.join();
    ASSERT_TRUE(first && second);
    first->addScore("from one", 10, 1, 1);
    second->addScore("from two", 20, 1, 2);
    const auto top = first->topScores(10);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].name, "from two");
    EXPECT_EQ(second->schemaVersion(), zs::kSchemaVersion);
}

TEST(PostgresStore, AnUnreachableServerIsReported) {
    const int port = zunt::site::testing::freePort();
    EXPECT_THROW(zs::openStore("postgresql://zunt@127.0.0.1:" + std::to_string(port) + "/x", 1),
                 zs::StoreError);
}

class SqliteFile : public ::testing::Test {
protected:
    std::string path() const { return (dir_.path() / "site.sqlite").string(); }
    sqlite3* raw() {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        return db;
    }
    TempDir dir_;
};

// A writer that holds the write lock (here a foreign connection in the middle of
// a transaction) neither stalls readers nor fails the store's writers: they wait
// in SQLite's busy handler and go through once the lock is free.
TEST_F(SqliteFile, AWaitingWriterStallsNoReader) {
    auto store = zs::openStore(path(), 4);
    store->addScore("before", 5, 1, 1);
    sqlite3* holder = raw();
    ASSERT_EQ(sqlite3_exec(holder,
                           "BEGIN IMMEDIATE; INSERT INTO scores(name, points, words,"
                           " received) VALUES(x'41', 1, 1, 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        store->addScore("waiting writer", 7, 1, 2);
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(store->topScores(100).size(), 1u);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(written.load());
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    writer.join();
    sqlite3_close(holder);
    EXPECT_EQ(store->allScores().size(), 3u);
}

// The first schema kept salt, rounds and PBKDF2 hash apart and had no book.
TEST_F(SqliteFile, TheFirstSchemaIsBroughtUpToDate) {
    zs::initCrypto();
    sqlite3* db = raw();
    ASSERT_EQ(
        sqlite3_exec(
            db,
            "CREATE TABLE accounts (id INTEGER PRIMARY KEY, name BLOB NOT NULL,"
            " name_key BLOB NOT NULL UNIQUE, salt BLOB NOT NULL, iterations INTEGER NOT NULL,"
            " hash BLOB NOT NULL, created INTEGER NOT NULL);"
            "CREATE TABLE sessions (token_hash BLOB PRIMARY KEY, account_id INTEGER NOT NULL"
            " REFERENCES accounts(id) ON DELETE CASCADE, created INTEGER NOT NULL);"
            "CREATE TABLE scores (id INTEGER PRIMARY KEY, name BLOB NOT NULL, points INTEGER NOT"
            " NULL, words INTEGER NOT NULL, received INTEGER NOT NULL);"
            "CREATE INDEX scores_rank ON scores(points DESC, words DESC, id);"
            "INSERT INTO accounts VALUES(7, x'416E6E', x'414E4E', x'73616C74', 1,"
            " x'55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc', 5);"
            "INSERT INTO sessions VALUES(x'00', 7, 9);"
            "INSERT INTO scores VALUES(1, x'416E6E', 40, 2, 9);",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    auto store = zs::openStore(path(), 2);
    EXPECT_EQ(store->schemaVersion(), zs::kSchemaVersion);
    const auto ann = store->findAccount("ANN");
    ASSERT_TRUE(ann.has_value());
    EXPECT_EQ(ann->id, 7);
    EXPECT_EQ(ann->name, "Ann");
    EXPECT_TRUE(zs::verifyPassword(ann->passwordHash, "passwd")) << ann->passwordHash;
    EXPECT_FALSE(zs::verifyPassword(ann->passwordHash, "passwe"));
    EXPECT_EQ(store->sessionName(std::string(1, '\0'), 0), "Ann");
    ASSERT_EQ(store->allScores().size(), 1u);
    store->addBookEntry("Ann", "hello", 10);
    EXPECT_EQ(store->bookEntries(5).size(), 1u);
    // New accounts still get ids after the old ones, and sessions still point at them.
    const auto id = store->createAccount("Bo", "BO", "$argon2id$x", 11);
    ASSERT_TRUE(id.has_value());
    EXPECT_GT(*id, 7);
    store->addSession(zs::sha256("bo"), *id, 20, 0);
    EXPECT_EQ(store->sessionName(zs::sha256("bo"), 0), "Bo");
    EXPECT_EQ(store->integrityProblems(), "");
    store.reset();
    EXPECT_EQ(zs::openStore(path(), 1)->schemaVersion(), zs::kSchemaVersion);

    // The second schema had no failure counts.
    db = raw();
    ASSERT_EQ(
        sqlite3_exec(db, "DROP TABLE failures; PRAGMA user_version = 2", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    store = zs::openStore(path(), 1);
    EXPECT_EQ(store->schemaVersion(), zs::kSchemaVersion);
    EXPECT_EQ(store->addFailure("k", 1, 0), 1);
    EXPECT_EQ(store->findAccount("ANN")->id, 7);
}

TEST_F(SqliteFile, AMissingFileIsNotMadeWhenItMustExist) {
    EXPECT_THROW(zs::openStore(path(), 1, zs::OpenMode::ExistingOnly), zs::StoreError);
    EXPECT_FALSE(std::filesystem::exists(path()));
}

} // namespace
