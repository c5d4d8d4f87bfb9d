// SPDX-License-Identifier: MIT
#pragma once
// The 56 letter buttons and the mapping of typed characters to letters.
#include "core/types.h"

#include <array>
#include <optional>
#include <span>

namespace zunt {

struct LetterButton {
    std::uint8_t Letter; // upper-case Windows-1251 byte
    int Bar;             // 1..5: bars 1 and 2 English, 3 to 5 Bulgarian
    int ImageIndex;      // place on its bar from 0, also the picture index
};

// The 26 English buttons (A..Z) first, then the 30 Bulgarian ones (А..Я
// without Ы and Э), each in the order they stand on their bars.
extern const std::array<LetterButton, 56> LetterButtons;

// The buttons of one bar (1..5), in their order on the bar; empty for
// another number.
std::span<const LetterButton> ButtonsOfBar(int bar);

// The button that carries letter, or nullptr (Ы, Э and everything that is no
// capital of either keyboard).
const LetterButton* FindButton(std::uint8_t letter);

// The letter a typed character enters in a round of the given language:
// Bulgarian а-я become А-Я and must end in 0xC0-0xDF (Ы and Э included);
// English a-z become A-Z and must end in A-Z. Nothing for every other key.
std::optional<std::uint8_t> MapTypedKey(std::uint8_t typed, Language language);

} // namespace zunt
