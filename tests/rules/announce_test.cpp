// SPDX-License-Identifier: MIT
// What a screen reader is told after a guess, at a round's start and at its
// end, in both languages, on rounds played by the real rules.
#include "rules/announce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zunt;

namespace {

// UTF-8 test text -> Windows-1251 (ASCII and А-я).
Bytes W(const std::string& utf8) {
    Bytes out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        // The lead byte holds the upper five bits and the next byte the lower six. К is D0 9A:
        // 0x400 | 0x1A = 0x41A, less 0x410 is 0x0A, which gives 0xCA. The ++i steps over the
        // second byte.
        const auto b2 = static_cast<unsigned char>(utf8[++i]);
        out.push_back(static_cast<char>(0xC0 + ((((b & 0x1F) << 6) | (b2 & 0x3F)) - 0x410)));
    }
    return out;
}

// The rules need an observer to report to, but the announcements are built from the RoundState, so
// every callback is empty.
class Quiet : public RoundObserver {
public:
    void ResetKeyboards() override {}
    void ShowPattern(const Bytes&) override {}
    void ShowGallows(int) override {}
    void RoundWon() override {}
    void RoundLost() override {}
};

// A round of word played with the guesses, under ShowRepeats.
RoundState Play(const std::string& word, Language language, const std::string& guesses) {
    // The session only serves the calls below and is dropped on return; the callers get the round
    // alone.
    RoundState s;
    GameSession session{"Tester", 0.0f, 0.0f};
    Quiet quiet;
    StartRound(s, W(word), language, EdgeLetterRule::ShowRepeats, quiet);
    // After the conversion one letter is one byte, so the loop plays one guess per step, Cyrillic
    // included.
    const Bytes letters = W(guesses);
    for (char c : letters)
        EvaluateGuess(s, static_cast<std::uint8_t>(c), EdgeLetterRule::ShowRepeats, session, quiet);
    return s;
}

// The word, guesses and told text are UTF-8 here and go through W before they meet the rules.
struct GuessCase {
    const char* what;
    Language language;
    const char* word;
    const char* guesses; // the last is the one told
    const char* told;
};

class GuessTold : public testing::TestWithParam<GuessCase> {};

TEST_P(GuessTold, SaysTheLetterWhetherItIsInTheWordTheWordAndTheMistakesLeft) {
    const GuessCase& c = GetParam();
    const RoundState s = Play(c.word, c.language, c.guesses);
    // Play has already evaluated this last letter, so the announcement describes the round after
    // the guess, with its mistake counted.
    const Bytes letters = W(c.guesses);
    EXPECT_EQ(GuessAnnouncement(s, static_cast<std::uint8_t>(letters.back())), W(c.told));
}

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, GuessTold,
    testing::Values(GuessCase{"wrong", Language::English, "VISIT", "IE",
                              "E: not in the word. V I _ I T. 9 mistakes left."},
                    GuessCase{"right", Language::English, "VISIT", "S",
                              "S: in the word. V _ S _ T. 10 mistakes left."},
                    GuessCase{"one left", Language::English, "VISIT", "ABCDEFGHJ",
                              "J: not in the word. V _ _ _ T. 1 mistake left."},
                    GuessCase{"Bulgarian wrong", Language::Bulgarian, "КОТКА", "Ж",
                              "Ж: няма я в думата. К _ _ К А. Остават 9 грешки."},
                    GuessCase{"Bulgarian right", Language::Bulgarian, "КОТКА", "О",
                              "О: има я в думата. К О _ К А. Остават 10 грешки."},
                    GuessCase{"Bulgarian one left", Language::Bulgarian, "КОТКА", "БВГДЕЖЗИЛ",
                              "Л: няма я в думата. К _ _ К А. Остава 1 грешка."}),
    [](const testing::TestParamInfo<GuessCase>& info) {
        // GoogleTest does not accept blanks in parameter names, so "one left" becomes "one_left".
        // The names must also stay distinct within the suite.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(RoundStartTold, SaysTheLettersTheWordAsItShowsAndTheMistakesLeft) {
    EXPECT_EQ(RoundStartAnnouncement(Play("PLANET", Language::English, "")),
              "A new word of 6 letters: P _ _ _ _ T. 10 mistakes left.");
    // The first letter К is also shown in fourth place, because Play starts the round under
    // ShowRepeats.
    EXPECT_EQ(RoundStartAnnouncement(Play("КОТКА", Language::Bulgarian, "")),
              W("Нова дума от 5 букви: К _ _ К А. Остават 10 грешки."));
    // Blanks and hyphens are no letters; the words of a phrase stand apart.
    const RoundState phrase = Play("ICE-COLD TEA", Language::English, "");
    // 3 + 4 + 3 letters make 10. Only the outer letters of the whole phrase are open, not those of
    // each word, and the blank is told as "/".
    EXPECT_EQ(RoundStartAnnouncement(phrase),
              "A new word of 10 letters: I _ _ - _ _ _ _ / _ _ A. 10 mistakes left.");
}

TEST(RoundEndTold, SaysTheOutcomeTheWholeWordAndThePointsOfAWordAgainstTheComputer) {
    // The outcome already ends in "!", so no full stop is added to it.
    EXPECT_EQ(RoundEndAnnouncement(Language::English, "You Win!", "PLANET", 18),
              "You Win! The word was: PLANET. +18 points.");
    // An outcome ending in ":P" gets a full stop to part it from the next sentence. Without points
    // the last sentence is left out altogether, not told as +0.
    EXPECT_EQ(RoundEndAnnouncement(Language::English, "You Lose! :P", "PLANET", std::nullopt),
              "You Lose! :P. The word was: PLANET.");
    // Bulgarian follows the same two rules: no full stop after "!", and the points told last.
    EXPECT_EQ(RoundEndAnnouncement(Language::Bulgarian, W("Позна!"), W("КОТКА"), 12),
              W("Позна! Думата беше: КОТКА. +12 точки."));
    EXPECT_EQ(RoundEndAnnouncement(Language::Bulgarian, W("Губиш :P"), W("КОТКА"), std::nullopt),
              W("Губиш :P. Думата беше: КОТКА."));
}

} // namespace
