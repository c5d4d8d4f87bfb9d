// SPDX-License-Identifier: MIT
#pragma once
// The high-score table screen: the best 15 games of the current language's
// high-score file, the erase button, and the site's online top list, which
// slides over the table. Modeless; opened by the main menu, the play screen
// and the end screen.
#include "core/types.h"
#include "toolkit/borderless_form.h"

#include <QStringList>

#include <array>
#include <cstddef>
#include <vector>

class QLabel;

namespace zunt {

class Program;
namespace ui {
class PictureImage;
class EventLabel;
class KeyCatcher;
class ReadingList;
class WebView;
} // namespace ui

class HighScoreScreen : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit HighScoreScreen(Program& program);

    // The opener of the main menu, the play screen and the end screen. A
    // visible screen only comes to the front. Otherwise the table is built,
    // the screen opens at the opener's left + 100, level with its top, and
    // the opener's close image stays disabled until the table closes.
    void Open(const QWidget* opener, QWidget* openerCloseImage);

    // Builds the table of the current language anew from its file.
    void BuildTable();
    // Releases the run-time rows of the table (rowsExist() is false after it).
    void ReleaseRows();
    // The erase question "F5;2B" for the current language's file.
    void AskEraseAll();

    bool rowsExist() const { return !rowLabels.empty(); }
    // Lines of the file at the last build, damaged ones included; the reset
    // button looks at it.
    std::size_t lineCount() const { return lineCount_; }
    bool topListAvailable() const { return topListAvailable_; }
    // 0: the local table is shown, 1: the online list is shown.
    int toggleState() const;
    Language language() const { return language_; }
    QString topListUrl() const;

    // Handlers
    void onActivated();
    void onToggleClicked();
    void onResetClicked();
    void onCloseClicked();
    void onKeyPressed(unsigned char key);
    void onTopListFailed(); // navigation error
    void onTopListLoaded(); // document complete

    // Controls
    ui::PictureImage* background = nullptr;
    ui::EventLabel* titleLabel = nullptr; // title; drags the window
    QLabel* nameHeader = nullptr;
    QLabel* pointsHeader = nullptr;
    QLabel* wordsHeader = nullptr;
    QLabel* coefficientHeader = nullptr;
    std::array<QLabel*, 15> rowNumbers{}; // "1." to "15.", always shown
    struct Row {
        QLabel* name;
        QLabel* points;
        QLabel* words;
        QLabel* coefficient;
    };
    std::vector<Row> rowLabels;              // the 15 run-time rows while rowsExist()
    QStringList filledRows_;                 // what a screen reader is told of them
    ui::ReadingList* rowsRead = nullptr;     // the rows as a screen reader reads them
    ui::PictureImage* toggleImage = nullptr; // local table / online list
    ui::PictureImage* closeImage = nullptr;
    ui::PictureImage* resetImage = nullptr; // erases every entry
    ui::KeyCatcher* keyCatcher = nullptr;
    ui::WebView* topListView = nullptr; // the site's top list

private:
    enum Face { Normal = 0, Over = 1, Pressed = 2 };
    void SetFace(ui::PictureImage* button, Face face);
    void ReportUnreadLines();

    Program& program_;
    Language language_ = Language::English;
    std::size_t lineCount_ = 0;
    bool topListAvailable_ = false;
    // What the last build could not read, told to the player once the
    // screen an opener showed is active.
    std::size_t damagedLines_ = 0;
    std::string readError_;
    bool reportPending_ = false;
};

} // namespace zunt
