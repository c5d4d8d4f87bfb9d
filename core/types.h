// SPDX-License-Identifier: MIT
#pragma once
// Shared value types of the game. All text is single-byte Windows-1251 held in
// std::string (Bytes); only the widgets see Unicode.
#include <cstdint>
#include <string>
#include <vector>

namespace zunt {

using Bytes = std::string;

enum class Language : std::uint8_t { English = 0, Bulgarian = 1 };

// How repeats of a word's first and last letter are treated. The values are
// the digits stored in line 5 of Options.ini.
enum class EdgeLetterRule : int { ShowRepeats = 1, HideRepeatsNoMistake = 2, HideRepeats = 3 };

// What the main menu's entry field collects; also tells every screen the kind
// of game that runs.
enum class EntryMode : int { None = 0, PlayerName = 1, SecretWord = 2 };

struct Settings {
    zunt::Language Language = zunt::Language::English;
    zunt::EdgeLetterRule EdgeLetterRule = zunt::EdgeLetterRule::ShowRepeats;
    std::uint8_t PasswordChar = '*';
};

// The running game's record; reset at the start of a game against the computer.
struct GameSession {
    Bytes PlayerName;
    float Points = 0.0f;
    float GuessedWords = 0.0f;
};

struct WindowPos {
    std::int32_t Left = 150;
    std::int32_t Top = 100;
};

// The name that means "no online account".
inline constexpr const char* OfflineUserName = "OwddkgEOnstmQLvxonbR";

// The current time in UTC, as far as the word draws need it.
struct UtcTime {
    int Day = 1; // day of the month, 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

} // namespace zunt
