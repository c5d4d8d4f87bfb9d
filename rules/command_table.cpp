// SPDX-License-Identifier: MIT
#include "rules/command_table.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zunt {
namespace {

using Actions = std::vector<BoxAction>;
using enum BoxAction;

// These four codes share one course: Asking, then UploadOffered for a player with an online
// account, then Uploading. PlayAgain has its own branches because its Yes starts the upload at
// once.
bool IsOfferCode(std::string_view c) {
    return c == code::Terminate4 || c == code::EndNewGame || c == code::EndHangFriend ||
           c == code::NewGame;
}

// What leaving by one of the four end-screen questions does once the game is
// appended.
void AppendLeaveAction(std::string_view c, Actions& out) {
    // ReturnFromEnd stands before the start of the next game, so the end screen is left first. A
    // code other than these four adds nothing.
    if (c == code::Terminate4) {
        out.push_back(OrderlyExit);
    } else if (c == code::EndNewGame) {
        out.insert(out.end(), {ReturnFromEnd, StartNewGame});
    } else if (c == code::EndHangFriend) {
        out.insert(out.end(), {ReturnFromEnd, StartHangFriend});
    } else if (c == code::NewGame) {
        out.push_back(ReturnFromEnd);
    }
}

// "F4;PlayAgain" appends the game when its upload starts; after that neither
// answer appends it again.
bool PlayAgainUploadStarted(const BoxContext& ctx) {
    return ctx.UploadStarted || ctx.State == MessageBoxState::Uploading ||
           ctx.State == MessageBoxState::UploadDone;
}

// Builds a list of steps and performs none of them. The order within the list matters, and the
// answer depends on both the code and how far the upload has come.
Actions YesActions(std::string_view c, const BoxContext& ctx) {
    Actions out;
    MessageBoxState state = ctx.State;
    if (c == code::PlayAgain) {
        if (PlayAgainUploadStarted(ctx)) {
            // A repeated Yes sends the score again but leaves out AppendGame, so the same game is
            // not entered twice.
            out.insert(out.end(), {UploadScore, SetUploading});
        } else {
            out.insert(out.end(), {UploadScore, AppendGame, SetUploading});
        }
        state = MessageBoxState::Uploading;
    }
    if (c == code::PlayNewGame) {
        out.insert(out.end(), {ReturnFromPlay, StartNewGame});
    }
    if (c == code::PlayHangFriend) {
        // A two-player game moves on to the next one without an AppendGame step.
        if (!ctx.TwoPlayerGame) {
            out.push_back(AppendGame);
        }
        out.insert(out.end(), {ReturnFromPlay, StartHangFriend});
    }
    if (c == code::Terminate2) {
        out.push_back(OrderlyExit);
    }
    if (IsOfferCode(c) && state == MessageBoxState::Asking) {
        // With an online account the first Yes just changes the question to the upload offer. The
        // game is not appended yet: that happens on No to the offer, or on Close once the upload
        // has been answered. Returning here keeps the leave action from running early.
        if (ctx.HasOnlineAccount) {
            out.push_back(OfferUpload);
            return out;
        }
        // Without an account there is nothing to offer, so the game is appended and the screen
        // left in one go: EndNewGame gives AppendGame, ReturnFromEnd, StartNewGame.
        out.push_back(AppendGame);
        AppendLeaveAction(c, out);
    }
    if (c == code::EraseAll) {
        out.push_back(Erase);
    }
    // The upload is offered only for the four end-screen questions.
    if (IsOfferCode(c) &&
        (state == MessageBoxState::UploadOffered || state == MessageBoxState::Uploading)) {
        // Yes while already Uploading asks for the request again. AppendGame is left to
        // CloseActions, which adds it for these codes.
        out.insert(out.end(), {UploadScore, SetUploading});
    }
    return out;
}

// Branches either return their own list or fall through to the general release of the screens at
// the end. A new branch must choose: return when the box has to stay up or when a leave action
// comes last.
Actions NoActions(std::string_view c, const BoxContext& ctx) {
    Actions out;
    if (c == code::PlayAgain) {
        if (!PlayAgainUploadStarted(ctx)) {
            out.insert(out.end(), {AppendGame, EnableEnd, ShowMain, HideEnd, HideBox});
        } else if (ctx.State == MessageBoxState::Uploading) {
            // Esc while "Please wait..." is shown: the request starts again.
            out.push_back(UploadScore);
            // Returns without HideBox, so the box stays up while the new request runs.
            return out;
        } else {
            // No shown again by a re-activation: back to the main menu as after
            // the upload, the game already appended.
            out.insert(out.end(), {EnableEnd, ShowMain, HideEnd, HideBox});
        }
    }
    if (c == code::Terminate2) {
        out.insert(out.end(), {EnablePlay, HideBox});
    }
    if (c == code::PlayNewGame || c == code::PlayHangFriend) {
        out.insert(out.end(), {EnablePlay, HideBox});
    }
    if (IsOfferCode(c) && ctx.State == MessageBoxState::Asking) {
        // No to the first question cancels leaving: the end screen is enabled again and the game
        // is not appended, so the question can be asked anew.
        out.insert(out.end(), {EnableEnd, HideBox});
    }
    if (IsOfferCode(c) && ctx.State == MessageBoxState::UploadOffered) {
        // The box goes before the leave action: a notice that the new game
        // raises (a missing word list) must stay up, not be hidden after it.
        out.insert(out.end(), {AppendGame, EnableEnd, HideBox});
        AppendLeaveAction(c, out);
        // Without this return the closing list would put another HideBox after the leave action.
        return out;
    }
    if (c == code::EraseAll) {
        out.insert(out.end(), {EnableMain, EnableScore, FrontScore, HideBox});
    }
    // Restarts the request only if the end screen raised the box; with another raiser the code
    // falls through and the box is hidden.
    if (IsOfferCode(c) && ctx.State == MessageBoxState::Uploading &&
        ctx.RaiserMark == RaisedByEnd) {
        out.push_back(UploadScore);
        return out;
    }
    // Added after the lists of the branches that did not return, so EnableEnd, HideBox and others
    // can occur twice. For example, No to Terminate2 gives EnablePlay, HideBox and then these
    // five. Whatever runs the list must accept repeated steps.
    out.insert(out.end(), {EnableMain, EnablePlay, EnableEnd, EnableScore, HideBox});
    return out;
}

// Takes no context: the code alone decides, so the upload state has no influence on Close.
Actions CloseActions(std::string_view c) {
    if (c == code::Terminate0) {
        return {EndProgramWithoutWriting};
    }
    if (c == code::Terminate1) {
        return {OrderlyExit};
    }
    if (c == code::MainNotice || c == code::NoNet) {
        return {EnableMain, HideBox};
    }
    if (c == code::OptionsNotice) {
        return {EnableMain, EnableOptions, HideBox};
    }
    if (c == code::DamagedScores) {
        return {EnableMain, EnableScore, FrontScore, HideBox};
    }
    if (IsOfferCode(c)) {
        // ButtonsForCode gives these codes Yes and No, so Close belongs to a later stage of the
        // box. Neither OfferUpload nor UploadScore came with an AppendGame for them, so the game
        // is appended here, before the leave action.
        Actions out{AppendGame};
        AppendLeaveAction(c, out);
        return out;
    }
    if (c == code::PlayAgain) {
        // No AppendGame here: the Yes that started the upload has already asked for it.
        return {EnableEnd, ShowMain, HideEnd, HideBox};
    }
    return {};
}

// UTF-8 source text -> Windows-1251 bytes. The texts hold ASCII and the
// Cyrillic letters А-я (U+0410-U+044F, bytes 0xC0-0xFF) only.
Bytes FromUtf8(std::string_view utf8) {
    // Stricter than a plain conversion: a text that does not fit throws instead of giving a wrong
    // byte. The reserve is an upper bound, since a two-byte letter shrinks to one byte; б is D0
    // B1, giving 0x431 and byte 0xE1.
    Bytes out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        if (i + 1 >= utf8.size()) {
            throw std::logic_error("broken UTF-8 in a box text");
        }
        const auto b2 = static_cast<std::uint8_t>(utf8[++i]);
        const unsigned cp = ((b & 0x1Fu) << 6) | (b2 & 0x3Fu);
        // Ё (U+0401) lies outside the range and is refused. Longer sequences are decoded as if
        // they had two bytes, and a dash such as U+2014 then gives 0x80 and is refused too.
        if (cp < 0x410 || cp > 0x44F) {
            throw std::logic_error("a box text holds a letter outside А-я");
        }
        out.push_back(static_cast<char>(0xC0 + (cp - 0x410)));
    }
    return out;
}

struct TextPair {
    std::string_view English;
    std::string_view Bulgarian;
};

// BoxTextBytes uses the numeric value of a BoxText as the index here, so the rows must keep the
// order of that enum. If a row is removed without lowering the 15, the last entry becomes an empty
// text with no compile error.
constexpr std::array<TextPair, 15> TextTable{{
    {"Missing file \"Options.ini\"!", "Липсващ файл \"Options.ini\"!"},
    {"Unsolvable problem with file \"Options.ini\"!",
     "Неразрешим проблем с файла \"Options.ini\"!"},
    {"Illegal usage of string \"$^$\"!", "Използвана е непозволена комбинация  \"$^$\"!"},
    {"Missing file \"Words1.zunt\"!", "Липсващ файл \"Words2.zunt\"!"},
    {"Illegal Character used! \nOnly letters, '-' and '  ' are allowed.",
     "Използван е непозволен символ! \nПозволени са само букви, '-' и ' '."},
    {"ZUNT cannot connect to our site at the moment.\n\n You can still play, but your score\n "
     "will not be uploaded to our Top List.",
     "Играта неможе да се свърже със сайта в момента.\n\n Можете да играете, но точките ви "
     "няма\n да бъдат изпратени към Онлайн класацията."},
    {"Please enter a password char!", "Моля въведете таен символ!"},
    {"Letters and numbers aren't allowed as password chars",
     "Букви и цифри не са позволени за таен символ"},
    {"Your prosgress will be lost!\nAre you sure you want to exit?",
     "Прогресът ви ще бъде загубен!\nСигурни ли сте че искате да излезете?"},
    {"Are you sure you want to quit?", "Сигурни ли сте че искате да излезете?"},
    {"Your prosgress will be lost!\nAre you sure you want to quit game?",
     "Прогресът ви ще бъде загубен!\nСигурни ли сте, че искате да излезете?"},
    {"Do you want to send your name and high score to our site?",
     "Искате ли да изпратите точките и името си към сайта ни?"},
    {"Are you sure you want to erase all entries?",
     "Сигурни ли сте че искате да изтриете всички записи?"},
    {"Please wait...", "Please wait..."},
    {"Done", "Done"},
}};

struct ConvertedTexts {
    std::array<Bytes, TextTable.size()> English;
    std::array<Bytes, TextTable.size()> Bulgarian;

    // Converts both languages in one pass, so one bad text throws even when a different one was
    // asked for.
    ConvertedTexts() {
        for (std::size_t i = 0; i < TextTable.size(); ++i) {
            English[i] = FromUtf8(TextTable[i].English);
            Bulgarian[i] = FromUtf8(TextTable[i].Bulgarian);
        }
    }
};

} // namespace

std::vector<BoxAction> CommandActions(std::string_view c, BoxButton button, const BoxContext& ctx) {
    switch (button) {
    case BoxButton::Yes:
        return YesActions(c, ctx);
    case BoxButton::No:
        return NoActions(c, ctx);
    case BoxButton::Close:
        return CloseActions(c);
    }
    // Reached just for a button value outside the enum; the empty list then means that nothing is
    // done.
    return {};
}

// The first group holds notices, which can only be closed; the second holds questions. A new code
// has to be added here and in the matching action function, or it gets no buttons or no specific
// actions.
std::optional<ButtonVisibility> ButtonsForCode(std::string_view c) {
    if (c == code::Terminate0 || c == code::Terminate1 || c == code::MainNotice ||
        c == code::OptionsNotice || c == code::NoNet || c == code::DamagedScores) {
        return ButtonVisibility{false, false, true};
    }
    if (c == code::Terminate2 || c == code::Terminate4 || c == code::PlayNewGame ||
        c == code::PlayHangFriend || c == code::EraseAll || c == code::NewGame ||
        c == code::EndNewGame || c == code::EndHangFriend || c == code::PlayAgain) {
        return ButtonVisibility{true, true, false};
    }
    return std::nullopt;
}

std::optional<BoxButton> ButtonForKey(int key, bool closeShown) {
    if (key != KeyEnter && key != KeyEsc) {
        return std::nullopt;
    }
    // Close is tested before the key is told apart, so Enter and Esc both close a notice. In a
    // question Enter means Yes and Esc means No.
    if (closeShown) {
        return BoxButton::Close;
    }
    return key == KeyEnter ? BoxButton::Yes : BoxButton::No;
}

// Covers the notices whose Close ends the program. Terminate2 and Terminate4 are left out because
// they are questions that can be answered No.
bool EndsProgram(std::string_view code) {
    return code == code::Terminate0 || code == code::Terminate1;
}

const Bytes& BoxTextBytes(BoxText text, Language language) {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The at() calls throw for a BoxText value beyond the table.
    static const ConvertedTexts texts;
    const auto i = static_cast<std::size_t>(text);
    return language == Language::Bulgarian ? texts.Bulgarian.at(i) : texts.English.at(i);
}

// Put together on each call because the number varies, so it has no row in TextTable. Just a count
// of 1 takes the singular; 0 would read as a plural.
Bytes DamagedLinesText(std::size_t count, Language language) {
    const std::string n = std::to_string(count);
    if (language == Language::Bulgarian) {
        return n + FromUtf8(count == 1 ? " ред от файла на класацията\nне може да бъде прочетен.\n"
                                         "Той не е показан в таблицата."
                                       : " реда от файла на класацията\nне могат да бъдат "
                                         "прочетени.\nТе не са показани в таблицата.");
    }
    return n + (count == 1 ? " line of the High Score file\ncould not be read.\n"
                             "It is not shown in the table."
                           : " lines of the High Score file\ncould not be read.\n"
                             "They are not shown in the table.");
}

} // namespace zunt
