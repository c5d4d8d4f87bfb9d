// SPDX-License-Identifier: MIT
#include "rules/round.h"

#include "core/cp1251.h"

#include <algorithm>

namespace zunt {

// Runs one round on a RoundState that its functions share. StartRound must come first: it sizes
// RevealedPattern to the word, shows the edge letters and counts what is visible. EvaluateGuess
// then handles one letter per call, adding to that count until it equals WordLength (won) or
// Mistakes reaches 10 (lost). Both report through the observer, with RenderPattern making the
// text. IsEdgePosition must agree with the 4 and 5 length branches in StartRound, or given letters
// would be counted twice.
bool IsEdgePosition(std::int32_t wordLength, std::int32_t j) {
    if (wordLength == 4) {
        return j == 0;
    }
    if (wordLength >= 5) {
        return j == 0 || j == wordLength - 1;
    }
    return false;
}

namespace {

void AddTried(RoundState& s, std::uint8_t letter) {
    s.TriedLetters.push_back(letter);
    s.TriedCount = static_cast<std::int32_t>(s.TriedLetters.size());
}

// Shows every position whose letter is letter.
void ShowAll(RoundState& s, char letter) {
    for (std::size_t j = 0; j < s.SecretWord.size(); ++j) {
        if (s.SecretWord[j] == letter) {
            s.RevealedPattern[j] = letter;
        }
    }
}

} // namespace

// ClockStarted, ElapsedSeconds and CurrentLetter are not reset here and keep their values from
// before the call.
void StartRound(RoundState& s, const Bytes& word, Language language, EdgeLetterRule rule,
                RoundObserver& observer) {
    s.TriedLetters.clear();
    s.TriedCount = 0;
    s.RevealedCount = 0;
    s.Mistakes = 0;
    s.GuessHits = 0;
    s.Outcome = Outcome::None;
    s.Language = language;

    s.SecretWord = cp1251::ToUpper(word);
    s.WordLength = static_cast<std::int32_t>(s.SecretWord.size());
    s.RevealedPattern.assign(s.SecretWord.size(), '_');
    for (std::size_t j = 0; j < s.SecretWord.size(); ++j) {
        if (s.SecretWord[j] == ' ' || s.SecretWord[j] == '-') {
            s.RevealedPattern[j] = s.SecretWord[j];
        }
    }

    const bool showRepeats = rule == EdgeLetterRule::ShowRepeats;
    if (s.WordLength == 4) {
        const char first = s.SecretWord.front();
        s.RevealedPattern.front() = first;
        if (showRepeats) {
            ShowAll(s, first);
        }
        AddTried(s, static_cast<std::uint8_t>(first));
    } else if (s.WordLength >= 5) {
        const char first = s.SecretWord.front();
        const char last = s.SecretWord.back();
        s.RevealedPattern.front() = first;
        s.RevealedPattern.back() = last;
        AddTried(s, static_cast<std::uint8_t>(first));
        AddTried(s, static_cast<std::uint8_t>(last));
        if (showRepeats) {
            ShowAll(s, first);
            ShowAll(s, last);
        }
    }
    // Blanks and hyphens count as revealed, so the win test can compare with the full WordLength.
    // ANNA under ShowRepeats starts as A__A with a count of 2; guessing N adds 2 and wins.
    s.RevealedCount = static_cast<std::int32_t>(std::count_if(
        s.RevealedPattern.begin(), s.RevealedPattern.end(), [](char c) { return c != '_'; }));

    observer.ResetKeyboards();
    observer.ShowPattern(RenderPattern(s));
}

void EvaluateGuess(RoundState& s, std::uint8_t letter, EdgeLetterRule rule, GameSession& session,
                   RoundObserver& observer) {
    s.GuessHits = 0;
    // StartRound enters the edge letters as tried, so under ShowRepeats guessing one again costs
    // nothing. The other rules go on, because the same letter may still be hidden inside the word.
    if (rule == EdgeLetterRule::ShowRepeats && WasTried(s, letter)) {
        return;
    }
    AddTried(s, letter);

    const auto c = static_cast<char>(letter);
    for (std::int32_t j = 0; j < s.WordLength; ++j) {
        const auto pos = static_cast<std::size_t>(j);
        if (s.SecretWord[pos] != c) {
            continue;
        }
        // The edge was counted in StartRound. For TABLE and the guess T, HideRepeats finds no hit
        // and a mistake follows; HideRepeatsNoMistake counts a hit, which prevents the mistake but
        // leaves RevealedCount alone.
        if (IsEdgePosition(s.WordLength, j)) {
            if (rule == EdgeLetterRule::HideRepeats) {
                continue; // the edge letter is no hit of its own
            }
            ++s.GuessHits;
            if (rule == EdgeLetterRule::ShowRepeats) {
                ++s.RevealedCount;
            }
        } else {
            ++s.GuessHits;
            ++s.RevealedCount;
        }
        s.RevealedPattern[pos] = c;
    }

    observer.ShowPattern(RenderPattern(s));
    if (s.GuessHits == 0) {
        ++s.Mistakes;
        observer.ShowGallows(s.Mistakes - 1);
    }
    // Tested after the pattern and gallows are shown, so the observer has drawn the final state
    // before it hears the result. The tenth mistake draws frame 9 and loses.
    if (s.RevealedCount == s.WordLength) {
        s.Outcome = Outcome::Won;
        session.GuessedWords += 1.0f;
        s.ClockStarted = false;
        observer.RoundWon();
    } else if (s.Mistakes == 10) {
        s.Outcome = Outcome::Lost;
        s.ClockStarted = false;
        observer.RoundLost();
    }
}

Bytes RenderPattern(const RoundState& s) {
    Bytes out;
    for (std::int32_t j = 0;
         j < s.WordLength && j < static_cast<std::int32_t>(s.RevealedPattern.size()); ++j) {
        const char c = s.RevealedPattern[static_cast<std::size_t>(j)];
        if (c == '-') {
            out += "- ";
        } else if (c == ' ') {
            out += "   ";
        } else {
            out += c;
            out += ' ';
        }
    }
    return out;
}

bool WasTried(const RoundState& s, std::uint8_t letter) {
    return std::find(s.TriedLetters.begin(), s.TriedLetters.end(), letter) != s.TriedLetters.end();
}

} // namespace zunt
