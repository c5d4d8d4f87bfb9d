// SPDX-License-Identifier: MIT
#include "rules/command_table.h"

#include "support/box_texts.h"

#include <gtest/gtest.h>

#include <string>

using namespace zunt;
using namespace zunt::test;
using enum BoxAction;
using State = MessageBoxState;

namespace {

using Actions = std::vector<BoxAction>;

Actions operator+(Actions a, const Actions& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The end of every No that does not stop earlier: all four screens enabled.
const Actions EnableAll{EnableMain, EnablePlay, EnableEnd, EnableScore, HideBox};

// The contexts a box can be in when an answer arrives.
const BoxContext AskingOffline{State::Asking, false, RaisedByEnd};
const BoxContext AskingOnline{State::Asking, true, RaisedByEnd};
const BoxContext Offered{State::UploadOffered, true, RaisedByEnd};
const BoxContext Uploading{State::Uploading, true, RaisedByEnd, true};
const BoxContext UploadingUnmarked{State::Uploading, true, 0, true};
const BoxContext Done{State::UploadDone, true, RaisedByEnd, true};
// Activated again after the upload of the question had started.
const BoxContext AskingAfterUpload{State::Asking, true, RaisedByEnd, true};

const BoxContext TwoPlayer{State::Asking, true, RaisedByPlay, false, true};

const BoxContext AllContexts[] = {AskingOffline,     AskingOnline, Offered,          Uploading,
                                  UploadingUnmarked, Done,         AskingAfterUpload};

std::string Describe(const BoxContext& c) {
    return "state " + std::to_string(static_cast<int>(c.State)) +
           (c.HasOnlineAccount ? " online" : " offline") + " mark " + std::to_string(c.RaiserMark) +
           (c.UploadStarted ? " started" : "");
}

struct Row {
    std::string code;
    BoxButton button;
    std::optional<BoxContext> context; // nothing: the same for every context
    Actions expected;
};

// The four end-screen questions share their rows; only the leave action differs.
std::vector<Row> OfferRows(const std::string& code, const Actions& leave) {
    const Actions append{AppendGame};
    return {
        {code, BoxButton::Yes, AskingOffline, append + leave},
        {code, BoxButton::Yes, AskingOnline, {OfferUpload}},
        {code, BoxButton::Yes, AskingAfterUpload, {OfferUpload}},
        {code, BoxButton::Yes, Offered, {UploadScore, SetUploading}},
        {code, BoxButton::Yes, Uploading, {UploadScore, SetUploading}},
        {code, BoxButton::Yes, Done, {}},
        {code, BoxButton::No, AskingOffline, Actions{EnableEnd, HideBox} + EnableAll},
        {code, BoxButton::No, AskingOnline, Actions{EnableEnd, HideBox} + EnableAll},
        {code, BoxButton::No, Offered, append + Actions{EnableEnd, HideBox} + leave},
        {code, BoxButton::No, Uploading, {UploadScore}},
        {code, BoxButton::No, UploadingUnmarked, EnableAll},
        {code, BoxButton::No, Done, EnableAll},
        {code, BoxButton::Close, std::nullopt, append + leave},
    };
}

std::vector<Row> Table() {
    const Actions toMain{EnableEnd, ShowMain, HideEnd, HideBox};
    std::vector<Row> rows = {
        {"terminate0", BoxButton::Yes, std::nullopt, {}},
        {"terminate0", BoxButton::No, std::nullopt, EnableAll},
        {"terminate0", BoxButton::Close, std::nullopt, {EndProgramWithoutWriting}},
        {"terminate1", BoxButton::Yes, std::nullopt, {}},
        {"terminate1", BoxButton::No, std::nullopt, EnableAll},
        {"terminate1", BoxButton::Close, std::nullopt, {OrderlyExit}},
        {"F1;1B", BoxButton::Yes, std::nullopt, {}},
        {"F1;1B", BoxButton::No, std::nullopt, EnableAll},
        {"F1;1B", BoxButton::Close, std::nullopt, {EnableMain, HideBox}},
        {"NoNet", BoxButton::Yes, std::nullopt, {}},
        {"NoNet", BoxButton::No, std::nullopt, EnableAll},
        {"NoNet", BoxButton::Close, std::nullopt, {EnableMain, HideBox}},
        {"F3", BoxButton::Yes, std::nullopt, {}},
        {"F3", BoxButton::No, std::nullopt, EnableAll},
        {"F3", BoxButton::Close, std::nullopt, {EnableMain, EnableOptions, HideBox}},
        {"terminate2", BoxButton::Yes, std::nullopt, {OrderlyExit}},
        {"terminate2", BoxButton::No, std::nullopt, Actions{EnablePlay, HideBox} + EnableAll},
        {"terminate2", BoxButton::Close, std::nullopt, {}},
        {"F1;2B;NG", BoxButton::Yes, std::nullopt, {ReturnFromPlay, StartNewGame}},
        {"F1;2B;NG", BoxButton::No, std::nullopt, Actions{EnablePlay, HideBox} + EnableAll},
        {"F1;2B;NG", BoxButton::Close, std::nullopt, {}},
        {"F1;2B;HF", BoxButton::Yes, std::nullopt, {AppendGame, ReturnFromPlay, StartHangFriend}},
        // In a two-player game the session is the last game against the
        // computer, already in the file.
        {"F1;2B;HF", BoxButton::Yes, TwoPlayer, {ReturnFromPlay, StartHangFriend}},
        {"F1;2B;NG", BoxButton::Yes, TwoPlayer, {ReturnFromPlay, StartNewGame}},
        {"terminate2", BoxButton::Yes, TwoPlayer, {OrderlyExit}},
        {"F1;2B;HF", BoxButton::No, std::nullopt, Actions{EnablePlay, HideBox} + EnableAll},
        {"F1;2B;HF", BoxButton::Close, std::nullopt, {}},
        {"F5;2B", BoxButton::Yes, std::nullopt, {Erase}},
        {"F5;2B", BoxButton::No, std::nullopt,
         Actions{EnableMain, EnableScore, FrontScore, HideBox} + EnableAll},
        {"F5;2B", BoxButton::Close, std::nullopt, {}},
        // The notice of unreadable high-score lines gives the table back.
        {"F5;1B", BoxButton::Close, std::nullopt, {EnableMain, EnableScore, FrontScore, HideBox}},
        {"F5;1B", BoxButton::Yes, std::nullopt, {}},
        // Play again after a lost word or a completed game: sent and appended
        // at once; once the upload has started the game is not appended again.
        {"F4;PlayAgain", BoxButton::Yes, AskingOffline, {UploadScore, AppendGame, SetUploading}},
        {"F4;PlayAgain", BoxButton::Yes, AskingOnline, {UploadScore, AppendGame, SetUploading}},
        {"F4;PlayAgain", BoxButton::Yes, AskingAfterUpload, {UploadScore, SetUploading}},
        {"F4;PlayAgain", BoxButton::Yes, Uploading, {UploadScore, SetUploading}},
        {"F4;PlayAgain", BoxButton::Yes, Done, {UploadScore, SetUploading}},
        {"F4;PlayAgain", BoxButton::No, AskingOffline, Actions{AppendGame} + toMain + EnableAll},
        {"F4;PlayAgain", BoxButton::No, AskingOnline, Actions{AppendGame} + toMain + EnableAll},
        {"F4;PlayAgain", BoxButton::No, AskingAfterUpload, toMain + EnableAll},
        {"F4;PlayAgain", BoxButton::No, Uploading, {UploadScore}},
        {"F4;PlayAgain", BoxButton::No, UploadingUnmarked, {UploadScore}},
        {"F4;PlayAgain", BoxButton::No, Done, toMain + EnableAll},
        {"F4;PlayAgain", BoxButton::Close, std::nullopt, toMain},
        // Codes outside the table, compared exactly.
        {"", BoxButton::Yes, std::nullopt, {}},
        {"", BoxButton::No, std::nullopt, EnableAll},
        {"", BoxButton::Close, std::nullopt, {}},
        {"Terminate0", BoxButton::Close, std::nullopt, {}},
        {"newgame", BoxButton::Yes, std::nullopt, {}},
        {"F1;2B;NG4 ", BoxButton::No, std::nullopt, EnableAll},
    };
    for (const auto& extra : {OfferRows("terminate4", {OrderlyExit}),
                              OfferRows("F1;2B;NG4", {ReturnFromEnd, StartNewGame}),
                              OfferRows("F1;2B;HF4", {ReturnFromEnd, StartHangFriend}),
                              OfferRows("NewGame", {ReturnFromEnd})}) {
        rows.insert(rows.end(), extra.begin(), extra.end());
    }
    return rows;
}

const char* ButtonName(BoxButton b) {
    return b == BoxButton::Yes ? "Yes" : b == BoxButton::No ? "No" : "Close";
}

// Carries out the state changes of a list of actions, as the box does.
struct BoxModel {
    std::string code;
    BoxContext ctx;
    int appended = 0;
    int uploads = 0;
    bool hidden = false;

    void Answer(BoxButton b) {
        for (BoxAction a : CommandActions(code, b, ctx)) {
            switch (a) {
            case AppendGame:
                ++appended;
                break;
            case UploadScore:
                ++uploads;
                ctx.UploadStarted = true;
                break;
            case OfferUpload:
                ctx.State = State::UploadOffered;
                break;
            case SetUploading:
                ctx.State = State::Uploading;
                break;
            case HideBox:
            case ReturnFromEnd:
            case ReturnFromPlay:
                hidden = true;
                break;
            default:
                break;
            }
        }
    }
    void Key(int key) {
        const bool closeShown = ctx.State == State::UploadDone;
        if (auto b = ButtonForKey(key, closeShown)) {
            Answer(*b);
        }
    }
    void Reactivate() {
        ctx.State = State::Asking;
        ctx.RaiserMark = 0;
    }
};

} // namespace

TEST(CommandTable, EveryCodeButtonAndContext) {
    for (const Row& row : Table()) {
        if (row.context) {
            EXPECT_EQ(CommandActions(row.code, row.button, *row.context), row.expected)
                << row.code << " " << ButtonName(row.button) << " " << Describe(*row.context);
            continue;
        }
        for (const BoxContext& c : AllContexts) {
            EXPECT_EQ(CommandActions(row.code, row.button, c), row.expected)
                << row.code << " " << ButtonName(row.button) << " " << Describe(c);
        }
    }
}

// Play again while its upload runs: Esc and Enter while no button is shown,
// and re-activations that show Yes and No again. The real box's tests cannot
// step through these re-activations one by one; the game must still be
// appended only once. (The offer, accepted or declined, goes through the real
// box in the screen tests.)
TEST(CommandTable, PlayAgainUploadAppendsTheGameOnce) {
    BoxModel again{"F4;PlayAgain", AskingOnline};
    again.Answer(BoxButton::Yes);
    again.Key(KeyEsc);
    again.Key(KeyEnter);
    again.Reactivate();
    again.Answer(BoxButton::Yes);
    again.Reactivate();
    again.Answer(BoxButton::No);
    EXPECT_EQ(again.appended, 1);
    EXPECT_EQ(again.uploads, 4);
    EXPECT_TRUE(again.hidden);
}

TEST(CommandTable, ButtonsShownOnActivation) {
    const ButtonVisibility closeOnly{false, false, true};
    const ButtonVisibility yesNo{true, true, false};
    for (const char* c : {"terminate0", "terminate1", "F1;1B", "F3", "NoNet", "F5;1B"}) {
        EXPECT_EQ(ButtonsForCode(c), closeOnly) << c;
    }
    for (const char* c : {"terminate2", "terminate4", "F1;2B;NG", "F1;2B;HF", "F5;2B", "NewGame",
                          "F1;2B;NG4", "F1;2B;HF4", "F4;PlayAgain"}) {
        EXPECT_EQ(ButtonsForCode(c), yesNo) << c;
    }
    for (const char* c : {"", "nonet", "F1", "F4;playagain"}) {
        EXPECT_EQ(ButtonsForCode(c), std::nullopt) << c;
    }
}

TEST(CommandTable, EnterAndEscape) {
    EXPECT_EQ(ButtonForKey(KeyEnter, false), BoxButton::Yes);
    EXPECT_EQ(ButtonForKey(KeyEsc, false), BoxButton::No);
    EXPECT_EQ(ButtonForKey(KeyEnter, true), BoxButton::Close);
    EXPECT_EQ(ButtonForKey(KeyEsc, true), BoxButton::Close);
    EXPECT_EQ(ButtonForKey(' ', false), std::nullopt);
    EXPECT_EQ(ButtonForKey('y', true), std::nullopt);
}

namespace {

// ASCII and the Cyrillic letters А-я (U+0410-U+044F) of UTF-8 text as
// Windows-1251 bytes (0xC0-0xFF).
Bytes Cp1251(std::string_view utf8) {
    Bytes out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        const auto b2 = static_cast<unsigned char>(utf8[++i]);
        const unsigned cp = ((b & 0x1Fu) << 6) | (b2 & 0x3Fu);
        EXPECT_TRUE(cp >= 0x410 && cp <= 0x44F) << cp;
        out.push_back(static_cast<char>(0xC0 + cp - 0x410));
    }
    return out;
}

} // namespace

// Every text of every code in both languages, against the texts written out
// in the test.
TEST(BoxTexts, EveryTextInBothLanguages) {
    for (const ShownBoxText& row : ShownBoxTexts) {
        EXPECT_EQ(BoxTextBytes(row.text, Language::English), row.english)
            << row.code << ": " << row.occasion;
        EXPECT_EQ(BoxTextBytes(row.text, Language::Bulgarian), Cp1251(row.bulgarian))
            << row.code << ": " << row.occasion;
    }
    // The conversion of the written-out texts itself, on one of them.
    EXPECT_EQ(BoxTextBytes(BoxText::MissingOptionsFile, Language::Bulgarian),
              "\xCB\xE8\xEF\xF1\xE2\xE0\xF9 \xF4\xE0\xE9\xEB \"Options.ini\"!");
}

// The notice of unreadable high-score lines, the count leading it, in the
// singular and the plural.
TEST(BoxTexts, UnreadHighScoreLines) {
    const struct {
        std::size_t count;
        Language language;
        Bytes text;
    } cases[] = {
        {3, Language::English,
         "3 lines of the High Score file\ncould not be read.\nThey are not shown in the table."},
        {1, Language::English,
         "1 line of the High Score file\ncould not be read.\nIt is not shown in the table."},
        {12, Language::Bulgarian,
         "12" + Cp1251(" реда от файла на класацията\nне могат да бъдат прочетени.\nТе не са "
                       "показани в таблицата.")},
        {1, Language::Bulgarian,
         "1" + Cp1251(" ред от файла на класацията\nне може да бъде прочетен.\nТой не е "
                      "показан в таблицата.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DamagedLinesText(c.count, c.language), c.text) << c.count;
}
