// SPDX-License-Identifier: MIT
#pragma once
// Every text the message box shows, written out in both languages (UTF-8),
// one row for each command code and occasion. The tests compare what the box
// shows with these rows, never with the program's own table.
#include "rules/command_table.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace zunt::test {

// A row stands for one occasion, not for one text: BoxText::ProgressLostExit fills three rows, one
// for each command that can raise it on the play screen. The occasion is a label that tests must
// repeat exactly. The two languages may differ in more than wording, as with WordListMissing,
// which names Words1.zunt in English and Words2.zunt in Bulgarian.
struct ShownBoxText {
    const char* code;
    const char* occasion;
    BoxText text; // the program's name for it
    const char* english;
    const char* bulgarian;
};

// clang-format off
inline constexpr ShownBoxText ShownBoxTexts[] = {
    {"terminate0", "the settings file is missing", BoxText::MissingOptionsFile,
     "Missing file \"Options.ini\"!",
     "Липсващ файл \"Options.ini\"!"},
    {"terminate1", "the settings file is unusable", BoxText::UnusableOptionsFile,
     "Unsolvable problem with file \"Options.ini\"!",
     "Неразрешим проблем с файла \"Options.ini\"!"},
    {"F1;1B", "the player name holds $^$", BoxText::NameHasDelimiter,
     "Illegal usage of string \"$^$\"!",
     "Използвана е непозволена комбинация  \"$^$\"!"},
    {"F1;1B", "the word list is missing", BoxText::WordListMissing,
     "Missing file \"Words1.zunt\"!",
     "Липсващ файл \"Words2.zunt\"!"},
    {"F1;1B", "the secret word holds a character outside the alphabet", BoxText::IllegalCharacter,
     "Illegal Character used! \nOnly letters, '-' and '  ' are allowed.",
     "Използван е непозволен символ! \nПозволени са само букви, '-' и ' '."},
    {"NoNet", "the account check failed", BoxText::NoNet,
     "ZUNT cannot connect to our site at the moment.\n\n You can still play, but your score\n will not be uploaded to our Top List.",
     "Играта неможе да се свърже със сайта в момента.\n\n Можете да играете, но точките ви няма\n да бъдат изпратени към Онлайн класацията."},
    {"F3", "no password character", BoxText::EmptyPasswordChar,
     "Please enter a password char!",
     "Моля въведете таен символ!"},
    {"F3", "a letter or digit as password character", BoxText::LetterPasswordChar,
     "Letters and numbers aren't allowed as password chars",
     "Букви и цифри не са позволени за таен символ"},
    {"terminate2", "play screen: close", BoxText::ProgressLostExit,
     "Your prosgress will be lost!\nAre you sure you want to exit?",
     "Прогресът ви ще бъде загубен!\nСигурни ли сте че искате да излезете?"},
    {"F1;2B;NG", "play screen: new game", BoxText::ProgressLostExit,
     "Your prosgress will be lost!\nAre you sure you want to exit?",
     "Прогресът ви ще бъде загубен!\nСигурни ли сте че искате да излезете?"},
    {"F1;2B;HF", "play screen: hang a friend", BoxText::ProgressLostExit,
     "Your prosgress will be lost!\nAre you sure you want to exit?",
     "Прогресът ви ще бъде загубен!\nСигурни ли сте че искате да излезете?"},
    {"terminate4", "end screen: close", BoxText::QuitQuestion,
     "Are you sure you want to quit?",
     "Сигурни ли сте че искате да излезете?"},
    {"F1;2B;NG4", "end screen: new game", BoxText::ProgressLostQuitGame,
     "Your prosgress will be lost!\nAre you sure you want to quit game?",
     "Прогресът ви ще бъде загубен!\nСигурни ли сте, че искате да излезете?"},
    {"F1;2B;HF4", "end screen: hang a friend", BoxText::ProgressLostQuitGame,
     "Your prosgress will be lost!\nAre you sure you want to quit game?",
     "Прогресът ви ще бъде загубен!\nСигурни ли сте, че искате да излезете?"},
    {"NewGame", "end screen: play again after a won word", BoxText::ProgressLostQuitGame,
     "Your prosgress will be lost!\nAre you sure you want to quit game?",
     "Прогресът ви ще бъде загубен!\nСигурни ли сте, че искате да излезете?"},
    {"F4;PlayAgain", "end screen: play again after a lost word or a whole game", BoxText::UploadQuestion,
     "Do you want to send your name and high score to our site?",
     "Искате ли да изпратите точките и името си към сайта ни?"},
    {"F5;2B", "high-score screen: erase", BoxText::EraseAllQuestion,
     "Are you sure you want to erase all entries?",
     "Сигурни ли сте че искате да изтриете всички записи?"},
    // The box's own texts while it carries out an upload.
    {"", "the upload offer", BoxText::UploadQuestion,
     "Do you want to send your name and high score to our site?",
     "Искате ли да изпратите точките и името си към сайта ни?"},
    {"", "the upload runs", BoxText::PleaseWait,
     "Please wait...",
     "Please wait..."},
    {"", "the upload has ended", BoxText::Done,
     "Done",
     "Done"},
};
// clang-format on

// The row of a code; occasion picks among the rows of a code that has several.
inline const ShownBoxText& ShownText(std::string_view code, std::string_view occasion = {}) {
    // Takes the first match in table order. "F1;1B" without an occasion gives the row for a name
    // that holds $^$; with "the word list is missing" that row fails the second condition and the
    // next one is returned. Both comparisons are by content, since a string_view stands on one
    // side.
    for (const ShownBoxText& row : ShownBoxTexts) {
        if (row.code == code && (occasion.empty() || row.occasion == occasion))
            return row;
    }
    // A mistyped code or occasion stops the test here with both values in the message, instead of
    // letting it compare against the wrong row.
    throw std::logic_error("no shown text for " + std::string(code) + " " + std::string(occasion));
}

// The UTF-8 text of a row in one language.
inline const char* InLanguage(const ShownBoxText& row, bool bulgarian) {
    // The result is UTF-8, so a test has to decode it as such before comparing it with a QString;
    // read as Latin-1, the Bulgarian text would not match.
    return bulgarian ? row.bulgarian : row.english;
}

} // namespace zunt::test
