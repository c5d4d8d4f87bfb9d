// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader is told without being asked, in the round's language:
// after each guess, at the start and at the end of a round. Windows-1251
// bytes, like every text of the game.
#include "core/types.h"
#include "rules/round.h"

#include <optional>

namespace zunt {

// The word as it shows, letter by letter: "V I _ I T"; a hidden letter is
// "_", a hyphen "-", and the words of a phrase stand apart by " / ".
Bytes SpokenPattern(const RoundState& s);

// "E: not in the word. V I _ I T. 9 mistakes left." / "Е: няма я в думата.
// В И _ И Т. Остават 9 грешки."
Bytes GuessAnnouncement(const RoundState& s, std::uint8_t letter);

// "A new word of 6 letters: P _ _ _ _ T. 10 mistakes left."
Bytes RoundStartAnnouncement(const RoundState& s);

// The outcome as the end screen shows it, then the whole word and, in a
// game against the computer, the word's points: "You Win! The word was:
// PLANET. +18 points."
Bytes RoundEndAnnouncement(Language language, const Bytes& outcome, const Bytes& word,
                           std::optional<int> points);

} // namespace zunt
