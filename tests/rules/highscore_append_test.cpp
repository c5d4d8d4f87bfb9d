// SPDX-License-Identifier: MIT
// Appends to the high-score file when the disk fills up or an earlier write
// was cut off: the file only ever holds whole lines, and a game reported as
// recorded is in it.
#include "rules/highscore.h"

#include "core/file_io.h"
#include "core/line_scramble.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zunt;

namespace {

std::string g_noNamespace; // why the real small disk cannot be had, if so

GameSession Session(float points, float words, Bytes name) {
    GameSession s;
    s.PlayerName = std::move(name);
    s.Points = points;
    s.GuessedWords = words;
    return s;
}

// The line one game adds to the file.
Bytes LineOf(const GameSession& s) {
    return ScrambleLine(PlainEntryLine(s)) + "\r\n";
}

void WriteRaw(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

Bytes Contents(const fs::path& file) {
    return ReadWholeFile(file).value_or("<missing>");
}

class HighScoreAppend : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("zunt-append-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path file() const { return folder / HighScoreFileName(Language::English); }
    fs::path folder;
};

const GameSession Ann = Session(25, 3, "Ann");
const GameSession Bob = Session(40, 2, "Bob");

} // namespace

// A file whose last line lost its line break (a write cut off by a kill)
// gets one before the new line, so the new game is not glued onto it.
TEST_F(HighScoreAppend, LastLineWithoutBreakGetsOneFirst) {
    const Bytes ann = ScrambleLine(PlainEntryLine(Ann));
    struct Case {
        const char* what;
        Bytes before;
        Bytes separator; // what goes between the old text and the new line
    };
    const Case cases[] = {
        {"no file", "", ""},
        {"whole last line", ann + "\r\n", ""},
        {"last line without break", ann, "\r\n"},
        {"torn last line", ann.substr(0, 11), "\r\n"},
        {"CR LF cut after its CR", ann + "\r", ""},
        {"LF only", ann + "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file());
        if (!c.before.empty())
            WriteRaw(file(), c.before);
        ASSERT_EQ(AppendHighScore(folder, Language::English, Bob).Status, AppendStatus::Written);
        EXPECT_EQ(Contents(file()), c.before + c.separator + LineOf(Bob));
    }
}

// A write the disk cuts short, a write refused at once, and a flush that
// fails: the file goes back to what it held, the game is reported not
// recorded, and the next append adds a whole line.
TEST_F(HighScoreAppend, FailedWriteLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        std::size_t accepted; // bytes the disk takes before it is full
        int writeError;       // errno once it is full
        int flushError;       // errno of the flush, 0 when it succeeds
    };
    const Case cases[] = {
        {"cut short, then full", 7, ENOSPC, 0},
        {"full at once", 0, ENOSPC, 0},
        {"quota", 20, EDQUOT, 0},
        {"all written, flush fails", 1 << 20, 0, EIO},
    };
    const Bytes before = LineOf(Ann);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw(file(), before);
        std::size_t left = c.accepted;
        AppendCalls disk;
        disk.Write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
            if (left == 0) {
                errno = c.writeError;
                return -1;
            }
            const std::size_t n = std::min(size, left);
            left -= n;
            return ::write(fd, data, n);
        };
        disk.Datasync = [&](int) {
            errno = c.flushError;
            return c.flushError == 0 ? 0 : -1;
        };
        const AppendResult r = AppendHighScore(folder, Language::English, Bob, '.', disk);
        EXPECT_EQ(r.Status, AppendStatus::Failed);
        EXPECT_NE(r.Error.find(std::strerror(c.writeError ? c.writeError : c.flushError)),
                  std::string::npos)
            << r.Error;
        EXPECT_EQ(Contents(file()), before);
        ASSERT_EQ(AppendHighScore(folder, Language::English, Bob).Status, AppendStatus::Written);
        EXPECT_EQ(Contents(file()), before + LineOf(Bob));
    }
}

// Written means flushed: the flush comes after the last byte of the line.
TEST_F(HighScoreAppend, WrittenLineIsFlushedBeforeItIsReported) {
    std::vector<std::string> calls;
    AppendCalls disk;
    disk.Write = [&](int fd, const void* data, std::size_t size) {
        calls.push_back("write");
        return ::write(fd, data, size);
    };
    disk.Datasync = [&](int) {
        calls.push_back("flush");
        return 0;
    };
    ASSERT_EQ(AppendHighScore(folder, Language::English, Ann, '.', disk).Status,
              AppendStatus::Written);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "flush");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "flush"), 1);
}

// A real disk of four pages: the line straddles the last free page, the
// write is cut after its first bytes and the disk is full. Nothing of the
// line stays behind, and once there is room again both games load whole.
TEST(HighScoreAppendOnFullDisk, CutWriteLeavesOnlyWholeLines) {
    if (!g_noNamespace.empty())
        GTEST_SKIP() << g_noNamespace;
    zunt::testing::SmallDisk disk(4);
    ASSERT_TRUE(disk.ok()) << disk.error();
    const fs::path file = disk.path() / HighScoreFileName(Language::English);
    // Whole lines up to 10 bytes below the end of the first page.
    Bytes before;
    while (before.size() + LineOf(Ann).size() <= 4096 - 10)
        before += LineOf(Ann);
    before += Bytes(4096 - 10 - before.size() - 2, '0') + "\r\n"; // one more whole line
    ASSERT_EQ(before.size(), 4096u - 10);
    WriteRaw(file, before);
    disk.Fill();

    const AppendResult full = AppendHighScore(disk.path(), Language::English, Bob);
    EXPECT_EQ(full.Status, AppendStatus::Failed);
    EXPECT_NE(full.Error.find(std::strerror(ENOSPC)), std::string::npos) << full.Error;
    EXPECT_EQ(Contents(file), before);

    disk.Free();
    ASSERT_EQ(AppendHighScore(disk.path(), Language::English, Bob).Status, AppendStatus::Written);
    EXPECT_EQ(Contents(file), before + LineOf(Bob));
    const HighScoreTable table = LoadHighScores(disk.path(), Language::English);
    ASSERT_EQ(table.Status, LoadStatus::Loaded);
    EXPECT_EQ(table.LineCount, before.size() / LineOf(Ann).size() + 2);
    EXPECT_NE(
        std::find(table.Entries.begin(), table.Entries.end(), SplitEntry(PlainEntryLine(Bob))),
        table.Entries.end());
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    g_noNamespace = zunt::testing::EnterOwnMountNamespace();
    return RUN_ALL_TESTS();
}
