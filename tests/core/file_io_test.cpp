// SPDX-License-Identifier: MIT
#include "core/file_io.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zunt;
namespace fs = std::filesystem;

namespace {

// Each test runs in a fresh folder of its own, so a folder listing shows nothing but what that
// test left there.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zunt-file-io-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, which is why tmpl is a writable
        // array and not a pointer to a literal.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // A test that stops early can leave the folder without write permission, and then its
        // entries could not be removed. The error_code overloads keep a failed cleanup from
        // throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // The temporary stream closes at the end of the statement, so the bytes can be read back on
    // the next line.
    void Put(const fs::path& p, const Bytes& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    // The iteration order is unspecified; no sorting is needed while the tests expect at most one
    // name.
    std::vector<fs::path> Entries() const {
        std::vector<fs::path> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            names.push_back(e.path().filename());
        }
        return names;
    }
    fs::path dir;
};

} // namespace

TEST(SplitLines, BreaksAndFinalBreak) {
    // A break ends a line and does not open a new one, so "a\r\n\r\n" gives "a" and "" but no
    // third line. CR LF counts as one break.
    const struct {
        Bytes text;
        std::vector<Bytes> want;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"\r\n\r\nx", {"", "", "x"}},
        {"a\n\rb", {"a", "", "b"}}, // LF CR is two breaks
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.want) << ::testing::PrintToString(c.text);
    }
}

TEST_F(TempFolder, ReadWholeFile) {
    EXPECT_FALSE(ReadWholeFile(dir / "missing").has_value());
    EXPECT_FALSE(ReadWholeFile(dir).has_value()); // a folder is no file
    // The explicit length keeps the zero byte; without it the text would end after "a".
    const Bytes bytes("a\0\xFF\r\n", 5);
    Put(dir / "f", bytes);
    EXPECT_EQ(ReadWholeFile(dir / "f"), bytes);
    Put(dir / "empty", "");
    // An empty file gives a present but empty value, unlike the missing file above, which gives
    // none.
    EXPECT_EQ(ReadWholeFile(dir / "empty"), Bytes());
}

TEST_F(TempFolder, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    const fs::path f = dir / "Options.ini";
    ASSERT_TRUE(WriteFileAtomically(f, "first").Ok);
    EXPECT_EQ(ReadWholeFile(f), "first");
    ASSERT_TRUE(WriteFileAtomically(f, "second\r\n").Ok);
    EXPECT_EQ(ReadWholeFile(f), "second\r\n");
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Options.ini"});
}

TEST_F(TempFolder, AtomicWriteKeepsOldContentInReadOnlyFolder) {
    const fs::path f = dir / "Options.ini";
    Put(f, "old");
    // Creating or renaming an entry needs write permission on the folder, not on the file. Others
    // keep read and execute so that the child can still reach the file after changing user.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // The write runs in a child; as root the child becomes an ordinary user,
    // for whom the folder is read-only.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user ID is given up, the process may no longer change its
        // group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        // The child reports through its exit code, since a failed expectation there would not
        // reach the parent. _exit skips the exit handlers and buffers inherited from the test
        // program.
        const WriteResult r = WriteFileAtomically(f, "new");
        ::_exit(r.Ok ? 1 : (r.Error.empty() ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: write succeeded, 2: no error text, 3: no user";
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(ReadWholeFile(f), "old");
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Options.ini"});
}

TEST_F(TempFolder, AtomicWriteKeepsOldContentWhenTheFolderIsGone) {
    // "sub" is never created, and the empty listing below checks that the write does not create it
    // either.
    const fs::path f = dir / "sub" / "Options.ini";
    const WriteResult r = WriteFileAtomically(f, "new");
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_TRUE(Entries().empty());
}

TEST_F(TempFolder, AtomicWriteKeepsOldContentWhenTheWriteFails) {
    // A file size limit makes the write fail half way (as a full disk would).
    const fs::path f = dir / "Class1.zunt";
    Put(f, "old");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Crossing the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write call returns an error instead.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit drops; the hard limit stays, so the old value can be restored without
    // privileges.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 4096 bytes against a limit of 1024. The limit covers the whole process, so the result is
    // kept and checked after the limit is lifted.
    const WriteResult r = WriteFileAtomically(f, Bytes(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(ReadWholeFile(f), "old");
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Class1.zunt"});
}

TEST_F(TempFolder, AtomicWriteKeepsPermissions) {
    const fs::path f = dir / "f";
    Put(f, "old");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // replacement with default permissions would show.
    fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(f, "new").Ok);
    EXPECT_EQ(fs::status(f).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(TempFolder, AppendCreatesAndAppends) {
    const fs::path f = dir / "Class1.zunt";
    // The first call has to create the file; the second must add its bytes after the first line
    // without a separator.
    ASSERT_TRUE(AppendToFile(f, "AB\r\n").Ok);
    ASSERT_TRUE(AppendToFile(f, "CD\r\n").Ok);
    EXPECT_EQ(ReadWholeFile(f), "AB\r\nCD\r\n");
    const WriteResult r = AppendToFile(dir / "no" / "such", "x");
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.empty());
}
