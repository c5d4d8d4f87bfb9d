// SPDX-License-Identifier: MIT
#pragma once
// One round: the secret word, its revealed pattern and the evaluation of a
// guessed letter under the first/last-letter rule. Knows nothing of screens;
// it reports through a RoundObserver.
#include "core/types.h"

namespace zunt {

enum class Outcome : int { None = 0, Won = 1, Lost = 2, GameWon = 3 };

struct RoundState {
    std::uint8_t CurrentLetter = 0;
    Bytes SecretWord;                       // upper-cased by StartRound
    Bytes RevealedPattern;                  // '_' hidden, letter once shown, ' ' and '-'
    std::vector<std::uint8_t> TriedLetters; // every letter entered this round, in order
    std::int32_t TriedCount = 0;            // == TriedLetters.size()
    zunt::Language Language = zunt::Language::English;
    std::int32_t WordLength = 0;
    std::int32_t RevealedCount = 0;
    std::int32_t GuessHits = 0;
    std::int32_t Mistakes = 0;
    std::int32_t ElapsedSeconds = 0;
    bool ClockStarted = false;
    zunt::Outcome Outcome = zunt::Outcome::None; // the end screen's outcome tag
};

class RoundObserver {
public:
    virtual ~RoundObserver() = default;
    virtual void ResetKeyboards() = 0;
    // The masked-word text after every RenderPattern.
    virtual void ShowPattern(const Bytes& text) = 0;
    // Gallows frame 0..9 after a mistake (frame = Mistakes - 1).
    virtual void ShowGallows(int frame) = 0;
    // Called after the state is updated (Outcome Won, ClockStarted false,
    // GuessedWords + 1); the screens do the rest of the hand-over.
    virtual void RoundWon() = 0;
    virtual void RoundLost() = 0;
};

// Edge positions: none below 4 letters, the first at 4, first and last from 5.
bool IsEdgePosition(std::int32_t wordLength, std::int32_t j);

void StartRound(RoundState& s, const Bytes& word, Language language, EdgeLetterRule rule,
                RoundObserver& observer);

// letter: one upper-case Windows-1251 byte (the caller stores it in CurrentLetter).
void EvaluateGuess(RoundState& s, std::uint8_t letter, EdgeLetterRule rule, GameSession& session,
                   RoundObserver& observer);

// "- " for a hyphen, three blanks for a blank, the byte and a blank otherwise.
Bytes RenderPattern(const RoundState& s);

// Whether letter is among the letters entered this round.
bool WasTried(const RoundState& s, std::uint8_t letter);

} // namespace zunt
