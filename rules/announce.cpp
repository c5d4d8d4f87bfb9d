// SPDX-License-Identifier: MIT
#include "rules/announce.h"

#include <string>
#include <string_view>

namespace zunt {

namespace {

// The round's tenth mistake loses it.
constexpr int MistakesToLose = 10;

// UTF-8 source text (ASCII and А-я) -> Windows-1251 bytes.
Bytes Cp1251(std::string_view utf8) {
    // Two-byte letters are rebuilt from 5 + 6 bits: А is D0 90, giving 0x410 and byte 0xC0; я is
    // D1 8F, giving 0x44F and byte 0xFF. There is no range check, so the texts passed in must keep
    // to ASCII and А-я.
    Bytes out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        // The second test keeps the ++i below inside the text; a lone last byte is copied as it
        // is.
        if (b < 0x80 || i + 1 >= utf8.size()) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        const auto b2 = static_cast<std::uint8_t>(utf8[++i]);
        const unsigned cp = ((b & 0x1Fu) << 6) | (b2 & 0x3Fu);
        out.push_back(static_cast<char>(0xC0 + (cp - 0x410)));
    }
    return out;
}

bool Bg(Language l) {
    return l == Language::Bulgarian;
}

// "1 mistake left." / "9 mistakes left."; "Остава 1 грешка." / "Остават 9 грешки."
Bytes MistakesLeft(Language l, int left) {
    const std::string n = std::to_string(left);
    if (Bg(l))
        return left == 1 ? Cp1251("Остава 1 грешка.") : Cp1251("Остават ") + n + Cp1251(" грешки.");
    return n + (left == 1 ? " mistake left." : " mistakes left.");
}

// Counts positions, not distinct letters: "ICE-CREAM" gives 8.
int LetterCount(const RoundState& s) {
    int n = 0;
    for (char c : s.SecretWord)
        if (c != ' ' && c != '-')
            ++n;
    return n;
}

} // namespace

// A space only sets gap, and the separator is written when the next character arrives. "A_ B"
// becomes "A _ / B", a run of spaces gives one " / ", and leading or trailing spaces give none.
Bytes SpokenPattern(const RoundState& s) {
    Bytes out;
    bool gap = false;
    for (char c : s.RevealedPattern) {
        if (c == ' ') {
            gap = true;
            continue;
        }
        if (!out.empty())
            out += gap ? " / " : " ";
        gap = false;
        out.push_back(c);
    }
    return out;
}

Bytes GuessAnnouncement(const RoundState& s, std::uint8_t letter) {
    // A byte comparison, so letter must have the same case and encoding as SecretWord. The pattern
    // and the mistake count are read from s as well, so the guess has to be applied to s before
    // this call.
    const bool inWord = s.SecretWord.find(static_cast<char>(letter)) != Bytes::npos;
    Bytes out(1, static_cast<char>(letter));
    if (Bg(s.Language))
        out += Cp1251(inWord ? ": има я в думата. " : ": няма я в думата. ");
    else
        out += inWord ? ": in the word. " : ": not in the word. ";
    return out + SpokenPattern(s) + ". " + MistakesLeft(s.Language, MistakesToLose - s.Mistakes);
}

Bytes RoundStartAnnouncement(const RoundState& s) {
    const int n = LetterCount(s);
    const std::string count = std::to_string(n);
    Bytes out = Bg(s.Language)
                    ? Cp1251("Нова дума от ") + count + Cp1251(n == 1 ? " буква: " : " букви: ")
                    : "A new word of " + count + (n == 1 ? " letter: " : " letters: ");
    return out + SpokenPattern(s) + ". " + MistakesLeft(s.Language, MistakesToLose - s.Mistakes);
}

Bytes RoundEndAnnouncement(Language language, const Bytes& outcome, const Bytes& word,
                           std::optional<int> points) {
    Bytes out = outcome;
    // Adds a full stop unless the outcome brings its own mark; the empty test must come first
    // because back() needs a character.
    if (!out.empty() && out.back() != '.' && out.back() != '!')
        out += '.';
    out += Bg(language) ? Cp1251(" Думата беше: ") : Bytes(" The word was: ");
    out += word + ".";
    // Tests for presence, not for zero: a value of 0 is still spoken as "+0".
    if (points)
        out += " +" + std::to_string(*points) + (Bg(language) ? Cp1251(" точки.") : " points.");
    return out;
}

} // namespace zunt
