// SPDX-License-Identifier: MIT
#include "rules/keymap.h"

namespace zunt {

const std::array<LetterButton, 56> LetterButtons = {{
    {0x41, 1, 0},  // A
    {0x42, 1, 1},  // B
    {0x43, 1, 2},  // C
    {0x44, 1, 3},  // D
    {0x45, 1, 4},  // E
    {0x46, 1, 5},  // F
    {0x47, 1, 6},  // G
    {0x48, 1, 7},  // H
    {0x49, 1, 8},  // I
    {0x4A, 1, 9},  // J
    {0x4B, 1, 10}, // K
    {0x4C, 1, 11}, // L
    {0x4D, 1, 12}, // M
    {0x4E, 1, 13}, // N
    {0x4F, 2, 0},  // O
    {0x50, 2, 1},  // P
    {0x51, 2, 2},  // Q
    {0x52, 2, 3},  // R
    {0x53, 2, 4},  // S
    {0x54, 2, 5},  // T
    {0x55, 2, 6},  // U
    {0x56, 2, 7},  // V
    {0x57, 2, 8},  // W
    {0x58, 2, 9},  // X
    {0x59, 2, 10}, // Y
    {0x5A, 2, 11}, // Z
    {0xC0, 3, 0},  // А
    {0xC1, 3, 1},  // Б
    {0xC2, 3, 2},  // В
    {0xC3, 3, 3},  // Г
    {0xC4, 3, 4},  // Д
    {0xC5, 3, 5},  // Е
    {0xC6, 3, 6},  // Ж
    {0xC7, 3, 7},  // З
    {0xC8, 3, 8},  // И
    {0xC9, 3, 9},  // Й
    {0xCA, 4, 0},  // К
    {0xCB, 4, 1},  // Л
    {0xCC, 4, 2},  // М
    {0xCD, 4, 3},  // Н
    {0xCE, 4, 4},  // О
    {0xCF, 4, 5},  // П
    {0xD0, 4, 6},  // Р
    {0xD1, 4, 7},  // С
    {0xD2, 4, 8},  // Т
    {0xD3, 4, 9},  // У
    {0xD4, 5, 0},  // Ф
    {0xD5, 5, 1},  // Х
    {0xD6, 5, 2},  // Ц
    {0xD7, 5, 3},  // Ч
    {0xD8, 5, 4},  // Ш
    {0xD9, 5, 5},  // Щ
    {0xDA, 5, 6},  // Ъ
    {0xDC, 5, 7},  // Ь
    {0xDE, 5, 8},  // Ю
    {0xDF, 5, 9},  // Я
}};

std::span<const LetterButton> ButtonsOfBar(int bar) {
    // Offsets of the bars in LetterButtons.
    static constexpr int Start[] = {0, 14, 26, 36, 46, 56};
    if (bar < 1 || bar > 5) {
        return {};
    }
    const auto first = static_cast<std::size_t>(Start[bar - 1]);
    const auto count = static_cast<std::size_t>(Start[bar] - Start[bar - 1]);
    return std::span<const LetterButton>(LetterButtons).subspan(first, count);
}

const LetterButton* FindButton(std::uint8_t letter) {
    for (const LetterButton& b : LetterButtons) {
        if (b.Letter == letter) {
            return &b;
        }
    }
    return nullptr;
}

std::optional<std::uint8_t> MapTypedKey(std::uint8_t typed, Language language) {
    if (language == Language::Bulgarian) {
        const auto c = static_cast<std::uint8_t>(typed >= 0xE0 ? typed - 0x20 : typed);
        if (c >= 0xC0 && c <= 0xDF) {
            return c;
        }
        return std::nullopt;
    }
    const auto c = static_cast<std::uint8_t>(typed >= 'a' && typed <= 'z' ? typed - 0x20 : typed);
    if (c >= 'A' && c <= 'Z') {
        return c;
    }
    return std::nullopt;
}

} // namespace zunt
