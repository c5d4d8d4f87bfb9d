// SPDX-License-Identifier: MIT
#pragma once
// The message box's command codes: which buttons a code shows, what each
// answer does (as a list of primitive actions the box carries out in order)
// and the texts of every notice and question.
#include "core/types.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace zunt {

// The command codes, compared exactly and case-sensitively.
namespace code {
inline constexpr std::string_view Terminate0 = "terminate0";
inline constexpr std::string_view Terminate1 = "terminate1";
inline constexpr std::string_view MainNotice = "F1;1B";
inline constexpr std::string_view NoNet = "NoNet";
inline constexpr std::string_view OptionsNotice = "F3";
inline constexpr std::string_view Terminate2 = "terminate2";
inline constexpr std::string_view PlayNewGame = "F1;2B;NG";
inline constexpr std::string_view PlayHangFriend = "F1;2B;HF";
inline constexpr std::string_view Terminate4 = "terminate4";
inline constexpr std::string_view EndNewGame = "F1;2B;NG4";
inline constexpr std::string_view EndHangFriend = "F1;2B;HF4";
inline constexpr std::string_view NewGame = "NewGame";
inline constexpr std::string_view PlayAgain = "F4;PlayAgain";
inline constexpr std::string_view EraseAll = "F5;2B";
// The high-score screen's notice of lines it could not read (Close only).
inline constexpr std::string_view DamagedScores = "F5;1B";
} // namespace code

enum class MessageBoxState { Asking, UploadOffered, Uploading, UploadDone };

enum class BoxButton { Yes, No, Close };

// The raiser marks kept in the tag of the box's background picture.
inline constexpr int RaisedByPlay = 2;
inline constexpr int RaisedByEnd = 4;

struct BoxContext {
    MessageBoxState State = MessageBoxState::Asking;
    bool HasOnlineAccount = false;
    int RaiserMark = 0;
    // Set by the box when it starts the upload of the current question and
    // cleared when a screen raises it again. Keeps "F4;PlayAgain" from
    // appending the game a second time once its upload has started, even after
    // a re-activation has put the state back to Asking.
    bool UploadStarted = false;
    // A two-player game is running (EntryMode SecretWord). The play screen's
    // two-player question then leaves without appending: GameSession still
    // holds the last game against the computer, which was appended already.
    bool TwoPlayerGame = false;
};

// Every primitive the box carries out. The composite ones are spelled out
// beside them.
enum class BoxAction {
    EndProgramWithoutWriting, // ends at once; the settings file is not written
    OrderlyExit,              // settings written back with the idle marker, then the end
    AppendGame,               // AppendHighScore of the running game
    ReturnFromPlay,           // show main menu, enable play, hide play, hide box
    ReturnFromEnd,            // show main menu, enable end, hide end, hide box
    StartNewGame,             // main menu: start a game against the computer
    StartHangFriend,          // main menu: start a two-player game
    EnableMain,
    EnablePlay,
    EnableEnd,
    EnableOptions,
    EnableScore,
    FrontScore, // bring the high-score screen to the front
    ShowMain,
    HideEnd,
    HideBox,
    OfferUpload,  // text := the upload question (current language), state := UploadOffered
    UploadScore,  // hides Yes and No, text := "Please wait...", starts the request
    SetUploading, // state := Uploading
    Erase,        // erase the language's file, release the rows, enable main and score,
                  // repaint score, hide the box, hide and show score again
};

// What an answer does, in order. Codes outside the table do nothing, except
// that No still enables every screen and hides the box.
std::vector<BoxAction> CommandActions(std::string_view code, BoxButton button,
                                      const BoxContext& ctx);

struct ButtonVisibility {
    bool Yes = false;
    bool No = false;
    bool Close = false;

    bool operator==(const ButtonVisibility&) const = default;
};

// The buttons the activation shows for a code; nothing for a code outside the
// table (the buttons keep their visibility).
std::optional<ButtonVisibility> ButtonsForCode(std::string_view code);

inline constexpr int KeyEnter = 13;
inline constexpr int KeyEsc = 27;

// Enter and Esc: both Close while Close is shown; otherwise Enter is Yes and
// Esc is No. Other keys do nothing.
std::optional<BoxButton> ButtonForKey(int key, bool closeShown);

// The notices whose only answer ends the program ("terminate0",
// "terminate1"): no other notice may take their place in the box.
bool EndsProgram(std::string_view code);

// Every text the box shows.
enum class BoxText {
    MissingOptionsFile,   // "terminate0"
    UnusableOptionsFile,  // "terminate1"
    NameHasDelimiter,     // "F1;1B"
    WordListMissing,      // "F1;1B"
    IllegalCharacter,     // "F1;1B"
    NoNet,                // "NoNet"
    EmptyPasswordChar,    // "F3"
    LetterPasswordChar,   // "F3"
    ProgressLostExit,     // "terminate2", "F1;2B;NG", "F1;2B;HF"
    QuitQuestion,         // "terminate4"
    ProgressLostQuitGame, // "F1;2B;NG4", "F1;2B;HF4", "NewGame"
    UploadQuestion,       // "F4;PlayAgain" and the upload offer
    EraseAllQuestion,     // "F5;2B"
    PleaseWait,           // English in both languages
    Done,                 // English in both languages
};

// The Windows-1251 bytes of a text in a language.
const Bytes& BoxTextBytes(BoxText text, Language language);

// "F5;1B": how many lines of the high-score file could not be read.
Bytes DamagedLinesText(std::size_t count, Language language);

} // namespace zunt
