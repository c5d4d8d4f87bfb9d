// SPDX-License-Identifier: MIT
#include "rules/settings_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace zunt;
namespace fs = std::filesystem;

namespace {

const std::vector<Bytes> SavedLines = {
    "Language :", "1", "", "Letters :", "1", "", "Password Char :", "*", "", MarkerRunning,
};

// Written out byte by byte so that it tests OptionsSaveText independently. The marker ends the
// text with no line break after it.
const Bytes SavedText =
    Bytes("Language :\r\n1\r\n\r\nLetters :\r\n1\r\n\r\nPassword Char :\r\n*\r\n"
          "\r\n") +
    MarkerRunning;

class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zunt-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir / SettingsFileName;
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps the line breaks as given. The temporary stream is closed at the end of the
    // statement, so the bytes are in the file before a test reads it.
    void Put(const Bytes& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
    fs::path dir;
    fs::path file;
};

// The ten lines with line n (from 1) replaced.
std::vector<Bytes> With(std::size_t n, const Bytes& text) {
    std::vector<Bytes> lines = SavedLines;
    // n must lie between 1 and 10; With(10, ...) replaces the marker.
    lines[n - 1] = text;
    return lines;
}

} // namespace

TEST(SettingsText, OptionsSaveIsTheDocumentedFile) {
    const auto lines = OptionsSaveLines(Language::English, EdgeLetterRule::ShowRepeats, '*');
    EXPECT_EQ(lines, SavedLines);
    EXPECT_EQ(OptionsSaveText(lines), SavedText);

    const auto bg = OptionsSaveLines(Language::Bulgarian, EdgeLetterRule::HideRepeats, '#');
    EXPECT_EQ(bg[1], "2");
    EXPECT_EQ(bg[4], "3");
    EXPECT_EQ(bg[7], "#");
    EXPECT_EQ(OptionsSaveLines(Language::English, std::nullopt, '*')[4], "");
    EXPECT_EQ(OptionsSaveLines(Language::English, EdgeLetterRule::HideRepeatsNoMistake, '*')[4],
              "2");
}

TEST(SettingsText, RewriteEndsEveryLineWithCrLf) {
    EXPECT_EQ(RewriteSettingsText(SavedLines), SavedText + "\r\n");
    // An empty last line gets its own break, so two lines give two breaks.
    EXPECT_EQ(RewriteSettingsText({"a", ""}), "a\r\n\r\n");
}

TEST_F(SettingsFolder, ReadsEveryLineBreakTheSame) {
    // Must come before the first Put: the folder is still empty, and a missing file has to give no
    // value rather than an empty list.
    EXPECT_FALSE(ReadSettingsLines(file).has_value());
    const Bytes forms[] = {
        SavedText,          // options save: no final break
        SavedText + "\r\n", // rewrite: CR LF after every line
        OptionsSaveText(SavedLines) + "\n",
    };
    for (const Bytes& text : forms) {
        Put(text);
        EXPECT_EQ(ReadSettingsLines(file), SavedLines);
    }
    Bytes lf = SavedText;
    Bytes cr = SavedText;
    // Searching from the start again ends, because each replacement removes one CR LF pair and
    // creates no new one.
    for (std::size_t p; (p = lf.find("\r\n")) != Bytes::npos;) {
        lf.replace(p, 2, "\n");
    }
    for (std::size_t p; (p = cr.find("\r\n")) != Bytes::npos;) {
        cr.replace(p, 2, "\r");
    }
    Put(lf);
    EXPECT_EQ(ReadSettingsLines(file), SavedLines);
    Put(cr + "\r");
    EXPECT_EQ(ReadSettingsLines(file), SavedLines);
}

TEST_F(SettingsFolder, RewriteSetsTheMarkerAndKeepsTheRest) {
    Put(SavedText);
    auto lines = *ReadSettingsLines(file);
    ASSERT_TRUE(RewriteSettings(file, lines, MarkerIdle).Ok);
    // RewriteSettings changes the caller's lines as well as the file, so both stay in step.
    EXPECT_EQ(lines[9], MarkerIdle);
    std::ifstream in(file, std::ios::binary);
    const Bytes written{std::istreambuf_iterator<char>(in), {}};
    // The file was stored without a final break but comes back in the rewrite form, with CR LF
    // after the marker too.
    EXPECT_EQ(written, RewriteSettingsText(With(10, MarkerIdle)));
    EXPECT_EQ(ReadSettingsLines(file), With(10, MarkerIdle));
}

TEST_F(SettingsFolder, RewriteLeavesAFileOfAnotherLineCountAlone) {
    const Bytes eleven = SavedText + "\r\nextra";
    Put(eleven);
    auto lines = *ReadSettingsLines(file);
    ASSERT_EQ(lines.size(), 11u);
    // Another line count is not an error: the call reports Ok, and the comparison below shows that
    // not one byte was written.
    EXPECT_TRUE(RewriteSettings(file, lines, MarkerIdle).Ok);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), eleven);
}

TEST(SettingsMarker, ExactTextOnly) {
    EXPECT_EQ(ReadMarker(MarkerIdle), MarkerState::Idle);
    EXPECT_EQ(ReadMarker(MarkerRunning), MarkerState::Running);
    EXPECT_EQ(ReadMarker(Bytes(MarkerIdle).substr(0, Bytes(MarkerIdle).size() - 1)),
              MarkerState::Other);
    EXPECT_EQ(ReadMarker(Bytes(MarkerRunning) + " "), MarkerState::Other);
    EXPECT_EQ(ReadMarker(""), MarkerState::Other);
}

TEST(SettingsCheck, AcceptedFiles) {
    const struct {
        std::vector<Bytes> lines;
        Language language;
        EdgeLetterRule rule;
        std::uint8_t passwordChar;
    } cases[] = {
        {SavedLines, Language::English, EdgeLetterRule::ShowRepeats, '*'},
        {With(2, "2"), Language::Bulgarian, EdgeLetterRule::ShowRepeats, '*'},
        {With(5, "2"), Language::English, EdgeLetterRule::HideRepeatsNoMistake, '*'},
        {With(5, "3"), Language::English, EdgeLetterRule::HideRepeats, '*'},
        {With(8, "#x"), Language::English, EdgeLetterRule::ShowRepeats, '#'},
        {With(8, "#"), Language::English, EdgeLetterRule::ShowRepeats, '#'},
        {With(8, " "), Language::English, EdgeLetterRule::ShowRepeats, ' '},
        {With(8, "\xB8"), Language::English, EdgeLetterRule::ShowRepeats, 0xB8}, // ё
        {With(3, "x"), Language::English, EdgeLetterRule::ShowRepeats, '*'},
        {With(1, "Other label"), Language::English, EdgeLetterRule::ShowRepeats, '*'},
        {std::vector<Bytes>(SavedLines.begin(), SavedLines.begin() + 8), Language::English,
         EdgeLetterRule::ShowRepeats, '*'}, // the activation reads no further than line 8
    };
    for (const auto& c : cases) {
        const SettingsCheck check = CheckSettingsLines(c.lines);
        SCOPED_TRACE(::testing::PrintToString(c.lines));
        EXPECT_TRUE(check.Usable);
        EXPECT_FALSE(check.RuleInvalid);
        EXPECT_EQ(check.Settings.Language, c.language);
        EXPECT_EQ(check.Settings.EdgeLetterRule, c.rule);
        EXPECT_EQ(check.Settings.PasswordChar, c.passwordChar);
    }
}

TEST(SettingsCheck, UnusableFiles) {
    const std::vector<Bytes> cases[] = {
        With(2, ""),
        With(5, ""),
        With(8, ""),
        With(2, "1 "),
        With(2, " 1"),
        With(2, "3"),
        With(2, "0"),
        With(2, "12"),
        With(8, "A"),
        With(8, "z"),
        With(8, "5"),
        With(8, "\xDF"), // Я
        With(8, "\xC0"),
        With(8, "\xFF"),
        With(8, "a#"),
        {},
        std::vector<Bytes>(SavedLines.begin(), SavedLines.begin() + 7), // no line 8
        std::vector<Bytes>(SavedLines.begin(), SavedLines.begin() + 4), // no line 5
    };
    for (const auto& lines : cases) {
        EXPECT_FALSE(CheckSettingsLines(lines).Usable) << ::testing::PrintToString(lines);
    }
}

// A wrong language or password character makes the file unusable, but a non-empty wrong rule just
// sets RuleInvalid and keeps the other settings. The text must match exactly, so "01" is not read
// as 1.
TEST(SettingsCheck, BadRuleGoesOnWithTheOtherValues) {
    for (const Bytes rule : {"4", "0", "1 ", "01", "x"}) {
        const SettingsCheck check = CheckSettingsLines(With(5, rule) /* English, '*' */);
        EXPECT_TRUE(check.Usable) << rule;
        EXPECT_TRUE(check.RuleInvalid) << rule;
        EXPECT_EQ(check.Settings.PasswordChar, '*');
    }
    // The password character is checked before the rule.
    auto lines = With(5, "4");
    lines[7] = "A";
    EXPECT_FALSE(CheckSettingsLines(lines).Usable);
}
