// SPDX-License-Identifier: MIT
// The two stores, SQLite and a real PostgreSQL 15 server, through the same table
// of cases: what one keeps and answers, the other keeps and answers alike.
#include "crypto.h"
#include "names.h"
#include "servers.h"
#include "shared_postgres.h"
#include "store.h"
#include "test_threads.h"
#include "text.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>

namespace zs = zunt::site;
using zunt::site::testing::postgres;
using zunt::site::testing::PostgresServer;
using zunt::site::testing::RecordingThread;
using zunt::site::testing::TempDir;

namespace {

// A verified upload without a per-name limit, as most cases here need.
void Add(zs::Store& store, const std::string& name, long long points, long long words,
         long long now, bool verified = true) {
    store.addScore({name, name, points, words, now, verified, true}, 0);
}

// The same thing done by `threads` threads at once; how many of them `work` said yes to.
int AtOnce(int threads, const std::function<bool(int)>& work) {
    std::atomic<int> yes{0};
    std::atomic<int> ready{0};
    std::vector<std::jthread> all;
    for (int t = 0; t < threads; ++t) {
        all.push_back(RecordingThread([&, t] {
            ++ready;
            while (ready.load() < threads) {
                std::this_thread::yield();
            }
            yes += work(t) ? 1 : 0;
        }));
    }
    for (auto& t : all) {
        t.join();
    }
    return yes.load();
}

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
        Add(*store_, u.name, u.points, u.words, at++);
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
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(RecordingThread([&, t] {
            for (int i = 0; i < kEach; ++i) {
                Add(*store_, "t" + std::to_string(t) + "-" + std::to_string(i), i, i, 1);
                if (i % 50 == 0) {
                    store_->topScores(100); // readers in between
                }
            }
        }));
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

// The check and the count of a try are one step: a hundred tries sent at once
// for a fresh key get exactly the five free ones and the one after them, and
// once the wait is over, exactly one more.
TEST_P(StoreTest, ConcurrentTriesGetExactlyWhatTheRuleAllows) {
    const zs::TryRule rule{5, 1000, 300000, 900000};
    auto burst = [&](long long nowMs) {
        return AtOnce(100, [&](int) { return store_->takeTry("signin:ANN", nowMs, rule) == 0; });
    };
    EXPECT_EQ(burst(1000000), 6);
    EXPECT_EQ(store_->failures("signin:ANN"), std::make_pair(6, 1000000LL));
    EXPECT_EQ(store_->takeTry("signin:ANN", 1000500, rule), 500); // refused: nothing counted
    EXPECT_EQ(burst(1001000), 1);
    EXPECT_EQ(store_->takeTry("signin:ANN", 1001000, rule), 2000);
    // A try taken back, a key cleared, and a key forgotten after its quiet spell.
    store_->refundTry("signin:ANN");
    EXPECT_EQ(store_->failures("signin:ANN")->first, 6);
    EXPECT_EQ(store_->takeTry("signin:ANN", 1001000, rule), 1000);
    EXPECT_EQ(store_->takeTry("signin:ANN", 1002000, rule), 0);
    EXPECT_EQ(store_->takeTry("other", 1001000, rule), 0);
    store_->clearFailures("signin:ANN");
    EXPECT_FALSE(store_->failures("signin:ANN").has_value());
    EXPECT_EQ(store_->failures("other")->first, 1);
    EXPECT_EQ(burst(1001000 + 900000), 6);
    // Counts quiet for a day go when another key is tried.
    EXPECT_EQ(store_->takeTry("new", 1001000 + 2 * 86400000LL, rule), 0);
    EXPECT_FALSE(store_->failures("other").has_value());
}

// One name's uploads in one minute of the clock stop at the limit, even when
// they come at once, however its letters are cased (the folded name counts,
// not the name as sent); the next minute and other names are not held up.
TEST_P(StoreTest, UploadsOfOneNameAreLimitedPerMinute) {
    auto upload = [&](std::string_view name, std::string_view folded, long long now) {
        return store_->addScore({name, folded, 10, 1, now, false, false}, 5);
    };
    // "Ann" and "Иван" as sent in several casings, each with its one folded form.
    const std::vector<std::string> anns = {"Ann", "ann", "ANN", "aNn", "anN"};
    EXPECT_EQ(AtOnce(20, [&](int t) { return upload(anns[t % anns.size()], "ANN", 6000); }), 5);
    EXPECT_FALSE(upload("Ann", "ANN", 6059));
    EXPECT_TRUE(upload("Bo", "BO", 6059));
    EXPECT_TRUE(upload("ann", "ANN", 6060));
    const std::vector<std::string> ivans = {"\xC8\xE2\xE0\xED", "\xE8\xE2\xE0\xED",
                                            "\xC8\xC2\xC0\xCD"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(upload(ivans[i % ivans.size()], "\xC8\xC2\xC0\xCD", 7200)) << i;
    }
    EXPECT_FALSE(upload("\xE8\xC2\xE0\xCD", "\xC8\xC2\xC0\xCD", 7200));
    EXPECT_EQ(store_->allScores().size(), 12u);
    // Unverified scores stay out of the top list, and are kept apart.
    EXPECT_TRUE(store_->topScores(100, true).empty());
    EXPECT_EQ(store_->topScores(100, false).size(), 12u);
    Add(*store_, "Verified", 1, 1, 7000);
    ASSERT_EQ(store_->topScores(100, true).size(), 1u);
    EXPECT_TRUE(store_->topScores(100, true).front().verified);
}

// A player's sessions stop at ten, the oldest going first; the old ones of
// everybody go when any new one opens.
TEST_P(StoreTest, SessionsAreBoundedPerAccountAndInTime) {
    const auto ann = store_->createAccount("Ann", "ANN", "$argon2id$h", 1);
    const auto bo = store_->createAccount("Bo", "BO", "$argon2id$h", 1);
    ASSERT_TRUE(ann && bo);
    store_->addSession("bo-old", *bo, 100, 0);
    for (int i = 0; i < 12; ++i) {
        store_->addSession("ann-" + std::to_string(i), *ann, 1000 + i, 0);
    }
    EXPECT_FALSE(store_->sessionName("ann-0", 0));
    EXPECT_FALSE(store_->sessionName("ann-1", 0));
    EXPECT_EQ(store_->sessionName("ann-2", 0), "Ann");
    EXPECT_EQ(store_->sessionName("ann-11", 0), "Ann");
    EXPECT_EQ(store_->sessionName("bo-old", 0), "Bo");
    store_->addSession("bo-new", *bo, 5000, 500);
    EXPECT_FALSE(store_->sessionName("bo-old", 0));
    EXPECT_EQ(store_->sessionName("ann-11", 0), "Ann");
}

// The generation of the top list moves with a score that may change it, not
// with others; the forms' secret is made once and kept.
TEST_P(StoreTest, TopListGenerationAndTheSharedSecret) {
    const auto before = store_->topListGeneration();
    store_->addScore({"Low", "LOW", 1, 1, 10, true, false}, 0);
    store_->addScore({"Guest", "GUEST", 90, 5, 10, false, false}, 0);
    EXPECT_EQ(store_->topListGeneration(), before);
    Add(*store_, "High", 90, 5, 10);
    EXPECT_NE(store_->topListGeneration(), before);

    const std::string secret = store_->sharedSecret("first");
    EXPECT_EQ(secret, "first");
    EXPECT_EQ(store_->sharedSecret("second"), "first");
    store_.reset();
    EXPECT_EQ(reopen()->sharedSecret("third"), "first");
}

// An account's name is found by the names that look like it, and no name
// that looks like one taken is given, even to registrations sent at once; a
// database of the schema before, whose accounts have no skeleton yet, gets
// theirs on the first start.
TEST_P(StoreTest, NamesThatLookAlikeAreOneAccount) {
    ASSERT_TRUE(store_->createAccount("COP", "COP", "$argon2id$h", 1));
    EXPECT_FALSE(store_->createAccount("\xD1\xCE\xD0", "\xD1\xCE\xD0", "$argon2id$h", 2)); // "СОР"
    EXPECT_EQ(store_->accountNamesLike("c0p"), std::vector<std::string>{"COP"});
    EXPECT_TRUE(store_->accountNamesLike("CAP").empty());
    const std::vector<std::string> alike = {"Tim", "TIM",  "Tirn", "T1m",
                                            "Tlm", "TIRN", "tim",  "T|m"};
    EXPECT_EQ(AtOnce(8,
                     [&](int t) {
                         return store_
                             ->createAccount(alike[t], zs::foldCase(alike[t]), "$argon2id$h", 3)
                             .has_value();
                     }),
              1);
    EXPECT_EQ(store_->accountNamesLike("Tim").size(), 1u);
    // An upload under a name that is taken, or looks like one, stores and
    // counts nothing; one under a free name goes in.
    for (const char* name : {"C0P", "Free"}) {
        const std::string skeleton = zs::nameSkeleton(name);
        bool taken = false;
        zs::NewScore score{name, name, 5, 1, 10, false, false, skeleton, &taken};
        const bool free = std::string(name) == "Free";
        EXPECT_EQ(store_->addScore(score, 5), free) << name;
        EXPECT_EQ(taken, !free) << name;
    }
    EXPECT_EQ(store_->allScores().size(), 1u);

    // The schema before: no skeletons.
    store_.reset();
    if (GetParam() == "sqlite") {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(location_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "DROP INDEX accounts_skeleton;"
                               " ALTER TABLE accounts DROP COLUMN skeleton;"
                               " PRAGMA user_version = 4",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    } else {
        zunt::site::testing::PostgresSession db(location_);
        db.execute("DROP INDEX accounts_skeleton; ALTER TABLE accounts DROP COLUMN skeleton;"
                   " UPDATE schema_version SET version = 4");
    }
    store_ = reopen();
    EXPECT_EQ(store_->schemaVersion(), zs::kSchemaVersion);
    EXPECT_EQ(store_->accountNamesLike("\xD1\xCE\xD0"), std::vector<std::string>{"COP"});
    EXPECT_FALSE(store_->createAccount("C0P", "C0P", "$argon2id$h", 4));
    EXPECT_TRUE(store_->createAccount("Bob", "BOB", "$argon2id$h", 4));
    EXPECT_EQ(store_->integrityProblems(), "");
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// Two instances that start at the same moment on a new database: one makes the
// tables, the other waits for it, and each sees what the other stores.
TEST(PostgresStore, InstancesShareOneDatabase) {
    const std::string uri = postgres->createDatabase("shared");
    std::unique_ptr<zs::Store> first;
    std::unique_ptr<zs::Store> second;
    std::jthread a = RecordingThread([&] { first = zs::openStore(uri, 2); });
    std::jthread b = RecordingThread([&] { second = zs::openStore(uri, 2); });
    a.join();
    b.join();
    ASSERT_TRUE(first && second);
    Add(*first, "from one", 10, 1, 1);
    Add(*second, "from two", 20, 1, 2);
    const auto top = first->topScores(10);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].name, "from two");
    EXPECT_EQ(second->schemaVersion(), zs::kSchemaVersion);
    // A score that may change the top list reaches the other instance's
    // generation within a second.
    const auto seen = first->topListGeneration();
    Add(*second, "from two again", 30, 2, 3);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (first->topListGeneration() == seen && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(first->topListGeneration(), seen);
}

// A database that hangs or goes away: every call ends within its timeouts with
// StoreUnavailable, and once the database is back the pool's broken
// connections are replaced before anyone uses them.
TEST(PostgresStore, StallsAndRestartsEndInTimeAndLeaveNoBrokenConnection) {
    const std::string uri = postgres->createDatabase("faults");
    const zs::StoreTimeouts timeouts{std::chrono::milliseconds(2000),
                                     std::chrono::milliseconds(500),
                                     std::chrono::milliseconds(300)};
    auto store = zs::openStore(uri, 4, zs::OpenMode::CreateIfMissing, timeouts);
    Add(*store, "before", 5, 1, 1);
    auto timed = [](const std::function<void()>& call, int line) {
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_THROW(call(), zs::StoreUnavailable) << line;
        return std::chrono::steady_clock::now() - t0;
    };
    {
        zunt::site::testing::PostgresSession holder(uri);
        holder.execute("BEGIN; LOCK TABLE scores IN ACCESS EXCLUSIVE MODE");
        // Given up after the lock timeout, not before it.
        for (const auto& call : std::vector<std::function<void()>>{
                 [&] { Add(*store, "locked out", 5, 1, 2); }, [&] { store->topScores(10); }}) {
            const auto took = timed(call, __LINE__);
            EXPECT_GE(took, std::chrono::milliseconds(280));
            EXPECT_LT(took, std::chrono::seconds(2));
        }
        holder.execute("COMMIT");
    }
    postgres->pause();
    // A server that does not answer: given up after the statement timeout.
    const auto silent = timed([&] { store->topScores(10); }, __LINE__);
    EXPECT_GE(silent, std::chrono::milliseconds(480));
    EXPECT_LT(silent, std::chrono::seconds(3));
    postgres->resume();
    postgres->restart();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(store->topScores(10).size(), 1u) << i;
    }
    EXPECT_NO_THROW(Add(*store, "after", 6, 1, 3));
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
    Add(*store, "before", 5, 1, 1);
    sqlite3* holder = raw();
    ASSERT_EQ(sqlite3_exec(holder,
                           "BEGIN IMMEDIATE; INSERT INTO scores(name, points, words,"
                           " received) VALUES(x'41', 1, 1, 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::atomic<bool> written{false};
    std::jthread writer = RecordingThread([&] {
        Add(*store, "waiting writer", 7, 1, 2);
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
    EXPECT_EQ(store->takeTry("k", 1, zs::TryRule{}), 0);
    EXPECT_EQ(store->findAccount("ANN")->id, 7);
}

TEST_F(SqliteFile, AMissingFileIsNotMadeWhenItMustExist) {
    EXPECT_THROW(zs::openStore(path(), 1, zs::OpenMode::ExistingOnly), zs::StoreError);
    EXPECT_FALSE(std::filesystem::exists(path()));
}

} // namespace
