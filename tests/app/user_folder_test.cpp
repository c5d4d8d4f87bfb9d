// SPDX-License-Identifier: MIT
#include "app/user_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace zunt;
namespace fs = std::filesystem;

namespace {

// Checks PrepareUserFolder and UserFolderPath, the first on real directories under /tmp. SetUp
// fills a read-only defaults folder but merely names the play folder, so creating that is left to
// the call under test. The tests then read files back and tell their source by content, since a
// default holds "installed " and its own name. The path rules are checked apart from the fixture,
// from a table of strings.
std::string Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void Write(const fs::path& p, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and a
    // following read sees the whole text.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// An installed defaults folder (read-only files, as a package leaves them)
// and a home to play in.
class UserFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zunt-user-folder-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so tmpl has to be a writable array
        // and not a pointer to a literal.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        defaults = root / "share" / "zunt";
        fs::create_directories(defaults);
        for (const std::string& name : DefaultFiles) {
            Write(defaults / name, "installed " + name);
            // The mode changes after the write, because a regular user could not open a read-only
            // file for writing. A copy that kept this mode would fail the owner_write check in the
            // first test.
            fs::permissions(defaults / name,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        folder = root / "home" / ".local" / "share" / "zunt";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root, defaults, folder;
};

TEST_F(UserFolder, FirstStartCreatesTheFolderWithWritableCopiesOfTheDefaults) {
    // "nowhere" is never created: a source folder that does not exist must be passed over, not end
    // the call.
    const UserFolderResult r = PrepareUserFolder(folder, {root / "nowhere", defaults});
    ASSERT_TRUE(r.ok) << r.error;
    for (const std::string& name : DefaultFiles) {
        EXPECT_EQ(Read(folder / name), "installed " + name);
        // The game rewrites Options.ini at every start and end.
        EXPECT_NE(fs::status(folder / name).permissions() & fs::perms::owner_write, fs::perms::none)
            << name;
    }
    // No temporary copy is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              std::ptrdiff_t(DefaultFiles.size()));
}

TEST_F(UserFolder, LaterStartKeepsThePlayersFilesAndRestoresOnlyWhatIsMissing) {
    ASSERT_TRUE(PrepareUserFolder(folder, {defaults}).ok);
    Write(folder / "Options.ini", "the player's settings");
    Write(folder / "Class1.zunt", "the player's high scores");
    fs::remove(folder / "Words2.zunt");

    const UserFolderResult r = PrepareUserFolder(folder, {defaults});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Read(folder / "Options.ini"), "the player's settings");
    EXPECT_EQ(Read(folder / "Class1.zunt"), "the player's high scores");
    EXPECT_EQ(Read(folder / "Words2.zunt"), "installed Words2.zunt");
}

TEST_F(UserFolder, EachFileComesFromTheFirstFolderThatHoldsIt) {
    const fs::path first = root / "first";
    fs::create_directories(first);
    // This folder holds just one of the defaults, so the search has to go file by file. Settling
    // on the first existing folder would leave Words1.zunt without a source.
    Write(first / "Options.ini", "first settings");
    ASSERT_TRUE(PrepareUserFolder(folder, {first, defaults}).ok);
    EXPECT_EQ(Read(folder / "Options.ini"), "first settings");
    EXPECT_EQ(Read(folder / "Words1.zunt"), "installed Words1.zunt");
}

TEST_F(UserFolder, FailuresAreReportedWithTheFolderInQuestion) {
    // Being root, a folder's mode bits would not stop the copy: the play
    // folder is asked for under a regular file instead.
    Write(root / "file", "x");
    const fs::path underFile = root / "file" / "zunt";
    UserFolderResult r = PrepareUserFolder(underFile, {defaults});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(underFile.string()), std::string::npos) << r.error;

    r = PrepareUserFolder(folder, {root / "nowhere"});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("Options.ini"), std::string::npos) << r.error;
}

TEST(UserFolderPath, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data", "/home/ann", "/data/zunt"},
        {nullptr, "/home/ann", "/home/ann/.local/share/zunt"},
        {"", "/home/ann", "/home/ann/.local/share/zunt"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/zunt"}, // not absolute: ignored
        {"/data", nullptr, "/data/zunt"},
        {nullptr, nullptr, ""},
        {"", "", ""},
    };
    // A null pointer stands for an unset variable and "" for one set to nothing; both must give
    // the same result. With neither value usable, the expected path is empty.
    for (const Case& c : cases)
        EXPECT_EQ(UserFolderPath(c.xdg, c.home), fs::path(c.expected))
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
}

} // namespace
