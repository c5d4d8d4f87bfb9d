// SPDX-License-Identifier: MIT
#include "rules/round.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zunt;

namespace {

// Plays rounds through StartRound and EvaluateGuess and checks the resulting state together with
// the calls the observer receives. StartRound opens hyphens, blanks and the edge letters; each
// guess then goes through the chosen edge-letter rule, which decides whether a repeated letter is
// ignored, accepted or counted as a mistake. The fixture shares one state, session and recorder
// between both calls, so a round must be started before letters are guessed. An evaluated guess
// reports the pattern first, then a gallows frame on a mistake, and the win or loss last.
constexpr EdgeLetterRule Show = EdgeLetterRule::ShowRepeats;
constexpr EdgeLetterRule NoMistake = EdgeLetterRule::HideRepeatsNoMistake;
constexpr EdgeLetterRule Hide = EdgeLetterRule::HideRepeats;
constexpr EdgeLetterRule AllRules[] = {Show, NoMistake, Hide};

// Labels failure traces. Whatever is not one of the first two rules is printed as HideRepeats, so
// a further enumerator needs its own branch here.
const char* RuleName(EdgeLetterRule r) {
    return r == Show ? "ShowRepeats" : r == NoMistake ? "HideRepeatsNoMistake" : "HideRepeats";
}

// Records what the engine reports, and the state at the moment of a win or loss.
class Recorder : public RoundObserver {
public:
    // Keeps references, not copies, so the callbacks see the state exactly as the engine has left
    // it when it calls them.
    Recorder(const RoundState& s, const GameSession& g) : state(s), session(g) {}
    void ResetKeyboards() override { events.push_back("reset"); }
    void ShowPattern(const Bytes& text) override { events.push_back("pattern[" + text + "]"); }
    void ShowGallows(int frame) override { events.push_back("gallows " + std::to_string(frame)); }
    void RoundWon() override {
        events.push_back("won");
        // A copy taken inside the callback. Checking s after the guess could not tell whether the
        // outcome and clock were updated before or after the observer was called.
        atEnd = state;
        wordsAtEnd = session.GuessedWords;
    }
    void RoundLost() override {
        events.push_back("lost");
        atEnd = state;
        wordsAtEnd = session.GuessedWords;
    }
    std::vector<std::string> events;
    RoundState atEnd;
    // No round can report -1 guessed words, so the value stands for "no end reported yet".
    float wordsAtEnd = -1;

private:
    const RoundState& state;
    const GameSession& session;
};

class Round : public ::testing::Test {
protected:
    // Remembers the rule, so that later Guess calls judge letters by the same rule the round was
    // opened with.
    void Start(const Bytes& word, EdgeLetterRule r, Language language = Language::English) {
        rule = r;
        StartRound(s, word, language, rule, observer);
    }
    // Plays each byte as one guess, without key mapping, so the letters must already be capitals.
    // It does not stop when the round ends. The cast keeps Cyrillic bytes such as 0xCA positive
    // where char is signed.
    void Guess(const Bytes& letters) {
        for (char c : letters) {
            s.CurrentLetter = static_cast<std::uint8_t>(c);
            EvaluateGuess(s, s.CurrentLetter, rule, session, observer);
        }
    }
    Bytes Tried() const { return Bytes(s.TriedLetters.begin(), s.TriedLetters.end()); }

    RoundState s;
    GameSession session;
    // Bound to the two members above. Tests may assign a new GameSession to session, because
    // assignment keeps the same object and the references stay valid.
    Recorder observer{s, session};
    EdgeLetterRule rule = Show;
};

} // namespace

// Words of up to three letters have no edges, a four-letter word has just its first letter, and
// from five letters on both ends count. Lengths 3, 4 and 5 cover the two places where the rule
// changes.
TEST(RoundEdges, PositionsByLength) {
    EXPECT_FALSE(IsEdgePosition(3, 0));
    EXPECT_FALSE(IsEdgePosition(3, 2));
    EXPECT_TRUE(IsEdgePosition(4, 0));
    EXPECT_FALSE(IsEdgePosition(4, 3));
    EXPECT_TRUE(IsEdgePosition(5, 0));
    EXPECT_TRUE(IsEdgePosition(5, 4));
    EXPECT_FALSE(IsEdgePosition(5, 2));
}

// The revealed count is in positions and includes hyphens and blanks: NEW-YORK starts at 3 for N,
// the hyphen and K. The tried list instead gets one entry per edge, even when both are the same
// letter: ABACA under ShowRepeats has 3 open positions but "AA" as tried letters, while ANNA, with
// a single edge, has "A".
TEST_F(Round, StartShowsBlanksHyphensAndEdges) {
    const struct {
        Bytes word;
        EdgeLetterRule rule;
        Bytes pattern; // rendered
        int revealed;
        Bytes tried;
    } cases[] = {
        {"HELLO", Show, "H _ _ _ O ", 2, "HO"},
        {"HELLO", NoMistake, "H _ _ _ O ", 2, "HO"},
        {"HELLO", Hide, "H _ _ _ O ", 2, "HO"},
        {"hello", Hide, "H _ _ _ O ", 2, "HO"},
        {"ANNA", Show, "A _ _ A ", 2, "A"},
        {"ANNA", NoMistake, "A _ _ _ ", 1, "A"},
        {"ANNA", Hide, "A _ _ _ ", 1, "A"},
        {"CAT", Show, "_ _ _ ", 0, ""},
        {"CAT", NoMistake, "_ _ _ ", 0, ""},
        {"CAT", Hide, "_ _ _ ", 0, ""},
        {"ALPHA", Show, "A _ _ _ A ", 2, "AA"},
        {"ALPHA", Hide, "A _ _ _ A ", 2, "AA"},
        {"ABACA", Show, "A _ A _ A ", 3, "AA"},
        {"ABACA", NoMistake, "A _ _ _ A ", 2, "AA"},
        {"KAYAK", Show, "K _ _ _ K ", 2, "KK"},
        {"LEVEL", Show, "L _ _ _ L ", 2, "LL"},
        {"TENET", Show, "T _ _ _ T ", 2, "TT"},
        {"TOAST", Show, "T _ _ _ T ", 2, "TT"},
        {"TASTE", Show, "T _ _ T E ", 3, "TE"}, // the first letter's repeat
        {"SEEDS", NoMistake, "S _ _ _ S ", 2, "SS"},
        {"NEW-YORK", Show, "N _ _ - _ _ _ K ", 3, "NK"},
        {"NEW-YORK", Hide, "N _ _ - _ _ _ K ", 3, "NK"},
        {"NEW YORK", Show, "N _ _    _ _ _ K ", 3, "NK"},
        {"AAAAA", Show, "A A A A A ", 5, "AA"},
        {"AAAAA", Hide, "A _ _ _ A ", 2, "AA"},
        {"A-B", Show, "_ - _ ", 1, ""},
        {"", Show, "", 0, ""},
        {"", Hide, "", 0, ""},
        {"\xEA\xEE\xF2\xEA\xE0", Show, "\xCA _ _ \xCA \xC0 ", 3, "\xCA\xC0"}, // котка
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + " / " + RuleName(c.rule));
        observer.events.clear();
        // Values a fresh state would not hold, so the checks below notice if StartRound resets the
        // clock.
        s.ElapsedSeconds = 77;
        s.ClockStarted = true;
        Start(c.word, c.rule);
        EXPECT_EQ(RenderPattern(s), c.pattern);
        EXPECT_EQ(s.RevealedCount, c.revealed);
        EXPECT_EQ(Tried(), c.tried);
        EXPECT_EQ(s.TriedCount, static_cast<int>(c.tried.size()));
        EXPECT_EQ(s.WordLength, static_cast<int>(c.word.size()));
        EXPECT_EQ(s.Mistakes, 0);
        EXPECT_EQ(s.Outcome, Outcome::None);
        // The clock is the play screen's.
        EXPECT_EQ(s.ElapsedSeconds, 77);
        EXPECT_TRUE(s.ClockStarted);
        EXPECT_EQ(observer.events,
                  (std::vector<std::string>{"reset", "pattern[" + c.pattern + "]"}));
    }
}

TEST_F(Round, StartOverwritesThePreviousRound) {
    Start("HELLO", Hide);
    // Leaves two mistakes, an opened L and three more tried letters behind, so a field that
    // StartRound forgot to reset would show its old value below.
    Guess("QXL");
    s.Outcome = Outcome::Lost;
    Start("CAT", Hide, Language::Bulgarian);
    EXPECT_EQ(s.SecretWord, "CAT");
    // The stored pattern has one byte per position; the separating blanks appear only in the
    // rendered form.
    EXPECT_EQ(s.RevealedPattern, "___");
    EXPECT_EQ(s.TriedCount, 0);
    EXPECT_EQ(s.Mistakes, 0);
    EXPECT_EQ(s.Outcome, Outcome::None);
    EXPECT_EQ(s.Language, Language::Bulgarian);
}

// The rules differ when a guess repeats an edge letter. For H in HELLO, ShowRepeats ignores it,
// since H is tried from the start; HideRepeatsNoMistake counts the open edge as a hit; HideRepeats
// skips the edge, finds no other H and adds a mistake.
TEST_F(Round, GuessesUnderEachRule) {
    const struct {
        Bytes word;
        EdgeLetterRule rule;
        Bytes guesses;
        int hits; // GuessHits of the last guess
        // Rises only by newly opened positions, so it can differ from the hits. For A in ABACA the
        // hits are 3 with the edges counted and 1 without, yet both rules go from 2 open positions
        // to 3.
        int revealed;
        int mistakes;
        Bytes tried;
        Bytes pattern;
    } cases[] = {
        // Guessing the edge letter of HELLO.
        {"HELLO", Show, "H", 0, 2, 0, "HO", "H _ _ _ O "}, // ignored
        {"HELLO", NoMistake, "H", 1, 2, 0, "HOH", "H _ _ _ O "},
        {"HELLO", Hide, "H", 0, 2, 1, "HOH", "H _ _ _ O "},
        {"HELLO", Show, "L", 2, 4, 0, "HOL", "H _ L L O "},
        {"HELLO", NoMistake, "L", 2, 4, 0, "HOL", "H _ L L O "},
        {"HELLO", Hide, "L", 2, 4, 0, "HOL", "H _ L L O "},
        {"HELLO", Hide, "LX", 0, 4, 1, "HOLX", "H _ L L O "},
        // Under ShowRepeats only, a letter tried before is ignored.
        {"HELLO", Show, "XX", 0, 2, 1, "HOX", "H _ _ _ O "},
        {"HELLO", Hide, "XX", 0, 2, 2, "HOXX", "H _ _ _ O "},
        // Short words have no edges: every match counts.
        {"CAT", Show, "C", 1, 1, 0, "C", "C _ _ "},
        {"CAT", NoMistake, "C", 1, 1, 0, "C", "C _ _ "},
        {"CAT", Hide, "C", 1, 1, 0, "C", "C _ _ "},
        {"CAT", Hide, "CT", 1, 2, 0, "CT", "C _ T "},
        // ALPHA: A stands only on the two edges.
        {"ALPHA", Show, "A", 0, 2, 0, "AA", "A _ _ _ A "},
        {"ALPHA", NoMistake, "A", 2, 2, 0, "AAA", "A _ _ _ A "},
        {"ALPHA", Hide, "A", 0, 2, 1, "AAA", "A _ _ _ A "},
        // ANNA: the last A of a four-letter word is an ordinary position.
        {"ANNA", Show, "A", 0, 2, 0, "A", "A _ _ A "},
        {"ANNA", NoMistake, "A", 2, 2, 0, "AA", "A _ _ A "},
        {"ANNA", Hide, "A", 1, 2, 0, "AA", "A _ _ A "},
        {"ANNA", Hide, "N", 2, 3, 0, "AN", "A N N _ "},
        // ABACA: the first letter also stands inside the word.
        {"ABACA", NoMistake, "A", 3, 3, 0, "AAA", "A _ A _ A "},
        {"ABACA", Hide, "A", 1, 3, 0, "AAA", "A _ A _ A "},
        // The hyphen and blank are no letters to guess.
        {"NEW-YORK", Hide, "EW", 1, 5, 0, "NKEW", "N E W - _ _ _ K "},
        {"NEW YORK", Show, "O", 1, 4, 0, "NKO", "N _ _    _ O _ K "},
        // A letter no key produces stays hidden.
        {"R2D2", Show, "RD", 1, 2, 0, "RD", "R _ D _ "},
        // Cyrillic capitals are compared as bytes.
        {"\xEA\xEE\xF2\xEA\xE0", Hide, "\xCE\xCA", 1, 4, 0, "\xCA\xC0\xCE\xCA",
         "\xCA \xCE _ \xCA \xC0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + " / " + RuleName(c.rule) + " / " + c.guesses);
        Start(c.word, c.rule);
        Guess(c.guesses);
        // Zero hits can mean an ignored guess or a miss; the mistakes column tells them apart.
        EXPECT_EQ(s.GuessHits, c.hits);
        EXPECT_EQ(s.RevealedCount, c.revealed);
        EXPECT_EQ(s.Mistakes, c.mistakes);
        EXPECT_EQ(Tried(), c.tried);
        EXPECT_EQ(s.TriedCount, static_cast<int>(c.tried.size()));
        EXPECT_EQ(RenderPattern(s), c.pattern);
        EXPECT_EQ(s.Outcome, Outcome::None);
    }
}

// H and O enter the tried list when the round starts, so both guesses are repeats under
// ShowRepeats. An ignored guess does not even redraw the pattern.
TEST_F(Round, IgnoredGuessReportsNothing) {
    Start("HELLO", Show);
    observer.events.clear();
    Guess("HO");
    EXPECT_TRUE(observer.events.empty());
}

TEST_F(Round, MistakeShowsTheNextGallowsFrameAfterThePattern) {
    Start("HELLO", Hide);
    observer.events.clear();
    Guess("Z");
    // Frames count from 0, so mistake n shows frame n - 1. The pattern is reported on a miss too,
    // although nothing in it has changed.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"pattern[H _ _ _ O ]", "gallows 0"}));
}

TEST_F(Round, CompletingTheWordWins) {
    for (EdgeLetterRule r : AllRules) {
        SCOPED_TRACE(RuleName(r));
        session = GameSession{"Ann", 40.0f, 2.0f};
        s.ElapsedSeconds = 95;
        s.ClockStarted = true;
        Start("HELLO", r);
        // L opens two positions beside H and O, making 4 of 5, and Q adds the one mistake; the E
        // below then completes the word.
        Guess("LQ");
        observer.events.clear();
        Guess("E");
        EXPECT_EQ(observer.events, (std::vector<std::string>{"pattern[H E L L O ]", "won"}));
        // The state is complete when the screens are told.
        EXPECT_EQ(observer.atEnd.Outcome, Outcome::Won);
        EXPECT_FALSE(observer.atEnd.ClockStarted);
        // Already raised from 2 when RoundWon runs, so the observer can read the new total there.
        EXPECT_EQ(observer.wordsAtEnd, 3.0f);
        EXPECT_EQ(s.ElapsedSeconds, 95);
        EXPECT_EQ(s.Mistakes, 1);
        EXPECT_EQ(session.Points, 40.0f); // points are the end screen's
        EXPECT_EQ(session.PlayerName, "Ann");
        EXPECT_EQ(RenderPattern(s), "H E L L O ");
    }
}

// The win is tested after an evaluated guess, not at the start. AAAAA opens with 5 of 5 positions,
// the ignored A leaves the round running, and B wins it while still costing a mistake and a
// gallows frame.
TEST_F(Round, WordCompleteAtTheStartWinsAtTheNextEvaluatedGuess) {
    Start("AAAAA", Show);
    observer.events.clear();
    Guess("A"); // ignored: A is tried
    EXPECT_TRUE(observer.events.empty());
    Guess("B");
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"pattern[A A A A A ]", "gallows 0", "won"}));
    EXPECT_EQ(s.Mistakes, 1);
    EXPECT_EQ(session.GuessedWords, 1.0f);
    EXPECT_EQ(s.Outcome, Outcome::Won);
}

// With no letters, 0 open positions already equal the word length of 0, so the first evaluated
// guess wins under each rule; X matches nothing and is counted as a mistake first.
TEST_F(Round, EmptyWordIsWonByTheFirstGuessWithAMistake) {
    for (EdgeLetterRule r : AllRules) {
        SCOPED_TRACE(RuleName(r));
        session.GuessedWords = 0;
        Start("", r);
        observer.events.clear();
        Guess("X");
        EXPECT_EQ(observer.events, (std::vector<std::string>{"pattern[]", "gallows 0", "won"}));
        EXPECT_EQ(s.Mistakes, 1);
        EXPECT_EQ(session.GuessedWords, 1.0f);
    }
}

TEST_F(Round, TenthMistakeLoses) {
    for (EdgeLetterRule r : AllRules) {
        SCOPED_TRACE(RuleName(r));
        session = GameSession{"Ann", 12.0f, 1.0f};
        s.ElapsedSeconds = 300;
        s.ClockStarted = true;
        Start("HELLO", r);
        Guess("L");
        // The nine letters must differ from each other and from those in HELLO, because
        // ShowRepeats would ignore a repeat and the count would stop short of nine.
        Guess("QWRTYUIPS"); // nine misses
        EXPECT_EQ(s.Mistakes, 9);
        EXPECT_EQ(observer.events.back(), "gallows 8");
        EXPECT_EQ(s.Outcome, Outcome::None);
        EXPECT_TRUE(s.ClockStarted);

        observer.events.clear();
        Guess("Z");
        EXPECT_EQ(observer.events,
                  (std::vector<std::string>{"pattern[H _ L L O ]", "gallows 9", "lost"}));
        EXPECT_EQ(observer.atEnd.Outcome, Outcome::Lost);
        EXPECT_FALSE(observer.atEnd.ClockStarted);
        // A loss leaves the number of guessed words as it was.
        EXPECT_EQ(observer.wordsAtEnd, 1.0f);
        EXPECT_EQ(session.GuessedWords, 1.0f);
        EXPECT_EQ(session.Points, 12.0f);
        EXPECT_EQ(s.ElapsedSeconds, 300);
    }
}

TEST_F(Round, TriedLettersKeepEveryEntry) {
    // Under the hiding rules the edge letter can be entered again and again;
    // no entry is lost, however long the list grows.
    Start("ABCDEFGHIJKLMNOPQRSTUVWXYZ", NoMistake);
    Guess(Bytes(40, 'A'));
    Guess("M");
    // The start enters the edges A and Z, then come 40 times A and one M: 2 + 40 + 1 = 43. Under
    // this rule the repeated A is a hit on the open edge, so no mistakes build up.
    EXPECT_EQ(s.TriedCount, 43);
    EXPECT_EQ(s.TriedLetters.size(), 43u);
    EXPECT_EQ(s.TriedLetters.back(), 'M');
    EXPECT_TRUE(WasTried(s, 'M'));
    EXPECT_TRUE(WasTried(s, 'Z'));
    EXPECT_FALSE(WasTried(s, 'N'));
    EXPECT_EQ(s.Mistakes, 0);
}

TEST(RenderPattern, Forms) {
    RoundState s;
    s.RevealedPattern = "A_- B";
    s.WordLength = 5;
    // Each position is followed by a blank, and a blank inside the word is drawn three columns
    // wide instead of two, which gives the four blanks between "-" and "B".
    EXPECT_EQ(RenderPattern(s), "A _ -    B ");
    s.RevealedPattern.clear();
    s.WordLength = 0;
    EXPECT_EQ(RenderPattern(s), "");
}
