#include "game/keymap.h"

namespace zunt {

const std::array<LetterButton, 56> LetterButtons = {{
    {"ToolButton1", 0x41, 1, 0},   // A
    {"ToolButton2", 0x42, 1, 1},   // B
    {"ToolButton3", 0x43, 1, 2},   // C
    {"ToolButton4", 0x44, 1, 3},   // D
    {"ToolButton5", 0x45, 1, 4},   // E
    {"ToolButton6", 0x46, 1, 5},   // F
    {"ToolButton7", 0x47, 1, 6},   // G
    {"ToolButton8", 0x48, 1, 7},   // H
    {"ToolButton9", 0x49, 1, 8},   // I
    {"ToolButton10", 0x4A, 1, 9},  // J
    {"ToolButton11", 0x4B, 1, 10}, // K
    {"ToolButton13", 0x4C, 1, 11}, // L
    {"ToolButton14", 0x4D, 1, 12}, // M
    {"ToolButton15", 0x4E, 1, 13}, // N
    {"ToolButton16", 0x4F, 2, 0},  // O
    {"ToolButton17", 0x50, 2, 1},  // P
    {"ToolButton18", 0x51, 2, 2},  // Q
    {"ToolButton19", 0x52, 2, 3},  // R
    {"ToolButton20", 0x53, 2, 4},  // S
    {"ToolButton21", 0x54, 2, 5},  // T
    {"ToolButton22", 0x55, 2, 6},  // U
    {"ToolButton23", 0x56, 2, 7},  // V
    {"ToolButton24", 0x57, 2, 8},  // W
    {"ToolButton25", 0x58, 2, 9},  // X
    {"ToolButton26", 0x59, 2, 10}, // Y
    {"ToolButton27", 0x5A, 2, 11}, // Z
    {"ToolButton12", 0xC0, 3, 0},  // А
    {"ToolButton28", 0xC1, 3, 1},  // Б
    {"ToolButton29", 0xC2, 3, 2},  // В
    {"ToolButton30", 0xC3, 3, 3},  // Г
    {"ToolButton31", 0xC4, 3, 4},  // Д
    {"ToolButton32", 0xC5, 3, 5},  // Е
    {"ToolButton33", 0xC6, 3, 6},  // Ж
    {"ToolButton34", 0xC7, 3, 7},  // З
    {"ToolButton35", 0xC8, 3, 8},  // И
    {"ToolButton36", 0xC9, 3, 9},  // Й
    {"ToolButton37", 0xCA, 4, 0},  // К
    {"ToolButton38", 0xCB, 4, 1},  // Л
    {"ToolButton39", 0xCC, 4, 2},  // М
    {"ToolButton40", 0xCD, 4, 3},  // Н
    {"ToolButton41", 0xCE, 4, 4},  // О
    {"ToolButton42", 0xCF, 4, 5},  // П
    {"ToolButton43", 0xD0, 4, 6},  // Р
    {"ToolButton44", 0xD1, 4, 7},  // С
    {"ToolButton45", 0xD2, 4, 8},  // Т
    {"ToolButton46", 0xD3, 4, 9},  // У
    {"ToolButton47", 0xD4, 5, 0},  // Ф
    {"ToolButton48", 0xD5, 5, 1},  // Х
    {"ToolButton49", 0xD6, 5, 2},  // Ц
    {"ToolButton50", 0xD7, 5, 3},  // Ч
    {"ToolButton51", 0xD8, 5, 4},  // Ш
    {"ToolButton52", 0xD9, 5, 5},  // Щ
    {"ToolButton53", 0xDA, 5, 6},  // Ъ
    {"ToolButton54", 0xDC, 5, 7},  // Ь
    {"ToolButton55", 0xDE, 5, 8},  // Ю
    {"ToolButton56", 0xDF, 5, 9},  // Я
}};

std::span<const LetterButton> ButtonsOfToolBar(int toolBar) {
    // Offsets of the bars in LetterButtons.
    static constexpr int Start[] = {0, 14, 26, 36, 46, 56};
    if (toolBar < 1 || toolBar > 5) {
        return {};
    }
    const auto first = static_cast<std::size_t>(Start[toolBar - 1]);
    const auto count = static_cast<std::size_t>(Start[toolBar] - Start[toolBar - 1]);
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
