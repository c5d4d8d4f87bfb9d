// SPDX-License-Identifier: MIT
#include "screens/high_score_screen.h"

#include "rules/account.h"
#include "rules/command_table.h"
#include "rules/highscore.h"
#include "screens/message_box.h"
#include "screens/program.h"
#include "toolkit/accessibility.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"
#include "toolkit/web_view.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <filesystem>

namespace zunt {

namespace {

const char* const Faces = "ScoreButtons";

// The web view's place: out of sight to the right, or over the table. It is
// as wide as the screen, so the page (its scroll bar too) is laid out in
// what the player sees.
constexpr int ViewHidden = 500;
constexpr int ViewShown = 0;
constexpr int ViewWidth = 466;

constexpr int RowPixelSize = 13;

// A cell of the table. Its text stays whole; one too wide for the cell never
// runs into the next column: a name is cut off with an ellipsis, a figure at
// its last whole character.
class CellLabel : public QLabel {
public:
    CellLabel(QWidget* parent, QRect geometry, Qt::Alignment alignment, bool ellipsis)
        : QLabel(parent), ellipsis_(ellipsis) {
        setGeometry(geometry);
        setAlignment(alignment | Qt::AlignTop);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QFontMetricsF m(font());
        QString shown = shown_.isNull() ? text() : shown_;
        if (m.horizontalAdvance(shown) > width()) {
            if (ellipsis_) {
                shown = m.elidedText(shown, Qt::ElideRight, width());
            } else {
                while (!shown.isEmpty() && m.horizontalAdvance(shown) > width())
                    shown.chop(1);
            }
        }
        p.drawText(rect(), static_cast<int>(alignment()), shown);
    }

public:
    // What is drawn in place of the text, which stays as it is.
    void setShown(const QString& shown) {
        shown_ = shown;
        update();
    }

private:
    bool ellipsis_;
    QString shown_;
};

QLabel* MakeHeader(QWidget* parent, const char* name, QPoint at) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(at);
    QFont f = ui::LabelFont(14, true);
    f.setUnderline(true);
    l->setFont(f);
    ui::SetInk(l);
    return l;
}

// Row texts: the label serif, whose figures are all of one width, so that
// the columns of points, words and coefficients line up. The figures are a
// pixel smaller, so that a coefficient's first four decimals fit its cell; a
// pixel lower, so that they stand on the names' baseline.
constexpr int FigureDrop = 1;
QFont NameFont() {
    return ui::LabelFont(RowPixelSize);
}
QFont FigureFont() {
    return ui::LabelFont(RowPixelSize - 1);
}

// A row as a screen reader says it: "1. Cyd, 20 points, 1 word, coefficient
// 20", the figures as the row shows them; a row without an entry is "empty".
QString SpokenRow(int i, const HighScoreEntry& entry, bool bulgarian) {
    const QString number = QStringLiteral("%1.").arg(i + 1);
    if (entry.Name.empty() && entry.PointsText.empty())
        return number + (bulgarian ? QString::fromUtf8(" празно") : QStringLiteral(" empty"));
    // The counts as numbers ("01" is "1"); the coefficient as the row shows it.
    const auto count = [](const Bytes& text) {
        const QString t = ui::FromCp1251(text);
        bool digits = !t.isEmpty();
        for (QChar c : t)
            digits = digits && c.isDigit();
        return digits ? QString::number(t.toLongLong()) : t;
    };
    const QString points = count(entry.PointsText);
    const QString words = count(entry.WordsText);
    const bool onePoint = points == QLatin1String("1");
    const bool oneWord = words == QLatin1String("1");
    QStringList parts{number + QLatin1Char(' ') + ui::FromCp1251(entry.Name)};
    if (bulgarian) {
        parts << points + QString::fromUtf8(onePoint ? " точка" : " точки")
              << words + QString::fromUtf8(oneWord ? " дума" : " думи");
    } else {
        parts << points + (onePoint ? QStringLiteral(" point") : QStringLiteral(" points"))
              << words + (oneWord ? QStringLiteral(" word") : QStringLiteral(" words"));
    }
    if (!entry.PointsText.empty()) {
        const QString shown = ui::FromCp1251(ShownCoefficient(entry.CoefficientText));
        parts << (bulgarian ? QString::fromUtf8("коефициент ") : QStringLiteral("coefficient ")) +
                     shown;
    }
    return parts.join(QStringLiteral(", "));
}

// The longest name a row shows whole; a longer one ends in "…".
constexpr qsizetype WholeNameLetters = 18;

// A name in its cell: set a little smaller and narrower where it is wide,
// so that a name of up to 18 letters stands whole before the next column.
void FitName(CellLabel* cell, const QString& name) {
    QString shown = name.size() > WholeNameLetters
                        ? name.left(WholeNameLetters - 1) + QString::fromUtf8("…")
                        : name;
    QFont font = cell->font();
    const auto width = [&font](const QString& t) {
        return QFontMetricsF(font).horizontalAdvance(t);
    };
    while (width(shown) > cell->width() && font.pixelSize() > RowPixelSize - 3)
        font.setPixelSize(font.pixelSize() - 1);
    if (font.stretch() == QFont::AnyStretch)
        font.setStretch(QFont::Unstretched);
    while (width(shown) > cell->width() && font.stretch() > 62)
        font.setStretch(font.stretch() - 5);
    cell->setFont(font);
    cell->setShown(shown);
    if (shown != name)
        cell->setToolTip(name);
    cell->setAccessibleName(name);
}

void ShowFailure(QWidget* parent, const std::string& error) {
    QMessageBox::critical(parent, QString::fromUtf8("ZUNT – Error"), QString::fromStdString(error));
}

} // namespace

HighScoreScreen::HighScoreScreen(Program& program)
    : BorderlessForm("HighScoreScreen", "ZUNT – High Score", QSize(466, 512), Kind::Dialog),
      program_(program) {
    background = new ui::PictureImage(this, "background", QRect(0, 0, 466, 512));
    background->copyFrame(ui::ImageList::Get("ScoreBackground"), 0);

    titleLabel = new ui::EventLabel(this, "titleLabel", QRect(0, 1, 466, 24));
    titleLabel->setFont(ui::TitleFont(16));
    titleLabel->setAlignment(Qt::AlignCenter);
    ui::SetInk(titleLabel);
    dragBy(titleLabel);

    nameHeader = MakeHeader(this, "nameHeader", {105, 56});
    pointsHeader = MakeHeader(this, "pointsHeader", {212, 56});
    wordsHeader = MakeHeader(this, "wordsHeader", {300, 56});
    coefficientHeader = MakeHeader(this, "coefficientHeader", {382, 56});
    // A screen reader reads the table as its 15 rows, whole.
    for (QLabel* header : {nameHeader, pointsHeader, wordsHeader, coefficientHeader})
        ui::HideFromScreenReader(header);
    rowsRead = new ui::ReadingList(this, "rowsRead", QRect(72, 79, 360, 25 * 15), 15, 25);

    for (int i = 0; i < 15; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("rowNumber%1").arg(i + 1));
        l->move(72, 79 + 25 * i);
        l->setFont(NameFont());
        ui::SetInk(l);
        l->setText(QStringLiteral("%1.").arg(i + 1));
        l->adjustSize();
        ui::HideFromScreenReader(l);
        rowNumbers[static_cast<std::size_t>(i)] = l;
    }

    toggleImage = new ui::PictureImage(this, "toggleImage", QRect(19, 472, 139, 32));
    closeImage = new ui::PictureImage(this, "closeImage", QRect(164, 472, 139, 32));
    resetImage = new ui::PictureImage(this, "resetImage", QRect(309, 472, 139, 32));
    for (auto* b : {toggleImage, closeImage, resetImage}) {
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &ui::PictureImage::mouseEnter, this, [this, b] { SetFace(b, Over); });
        connect(b, &ui::PictureImage::mouseLeave, this, [this, b] { SetFace(b, Normal); });
        connect(b, &ui::PictureImage::mouseDown, this, [this, b] { SetFace(b, Pressed); });
    }
    toggleImage->hide();
    connect(toggleImage, &ui::PictureImage::clicked, this, &HighScoreScreen::onToggleClicked);
    connect(closeImage, &ui::PictureImage::clicked, this, &HighScoreScreen::onCloseClicked);
    connect(resetImage, &ui::PictureImage::clicked, this, &HighScoreScreen::onResetClicked);

    keyCatcher = new ui::KeyCatcher(this, "keyCatcher", QPoint(700, 360));
    connect(keyCatcher, &ui::KeyCatcher::keyPress, this, &HighScoreScreen::onKeyPressed);
    setKeyCatcher(keyCatcher);
    // The focus going to another control builds the table again; the focus
    // taken away by a question that disables the screen does not, nor the
    // player's Tab to the buttons (which would hide the toggle they go to).
    connect(keyCatcher, &ui::KeyCatcher::focusLeft, this, [this](Qt::FocusReason reason) {
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            return;
        if (isEnabled() && isVisible())
            BuildTable();
    });

    topListView = new ui::WebView(this, "topListView", QRect(ViewHidden, 26, ViewWidth, 440));
    connect(topListView, &ui::WebView::navigateError, this, &HighScoreScreen::onTopListFailed);
    connect(topListView, &ui::WebView::documentComplete, this, &HighScoreScreen::onTopListLoaded);
    // The top list is loaded by each activation; a page loaded before the
    // screen first opens would show nothing and only weigh on the start.

    connect(this, &BorderlessForm::activated, this, &HighScoreScreen::onActivated);
}

QString HighScoreScreen::topListUrl() const {
    return program_.build().siteBaseUrl + QStringLiteral("/app/stats.php");
}

int HighScoreScreen::toggleState() const {
    return toggleImage->tag;
}

// ScoreButtons: Close 0-2, Затвори 3-5, Изчисти 6-8, Reset 9-11, View Offline
// 12-14, View Online 15-17, Виж Офлайн 18-20, Виж Онлайн 21-23. The toggle's
// face follows its state at the moment of the change.
void HighScoreScreen::SetFace(ui::PictureImage* button, Face face) {
    const bool bg = language_ == Language::Bulgarian;
    int base = 0;
    if (button == closeImage)
        base = bg ? 3 : 0;
    else if (button == resetImage)
        base = bg ? 6 : 9;
    else
        base = 12 + 3 * (toggleImage->tag == 0 ? 1 : 0) + 6 * (bg ? 1 : 0);
    button->clearPicture();
    button->copyFrame(ui::ImageList::Get(Faces), base + face);
}

void HighScoreScreen::Open(const QWidget* opener, QWidget* openerCloseImage) {
    if (isVisible()) {
        bringToFront();
        return;
    }
    BuildTable();
    reportPending_ = damagedLines_ > 0 || !readError_.empty();
    placeAt(opener->x() + 100, opener->y());
    stayAbove(opener);
    showActive();
    openerCloseImage->setEnabled(false);
}

void HighScoreScreen::BuildTable() {
    ReleaseRows();
    lineCount_ = 0;
    damagedLines_ = 0;
    readError_.clear();

    toggleImage->tag = 0;
    toggleImage->clearPicture();
    toggleImage->hide();

    language_ = program_.currentLanguageOr(language_);
    const bool bg = language_ == Language::Bulgarian;
    const auto caption = [bg](QLabel* l, const char* english, const char* bulgarian) {
        l->setText(QString::fromUtf8(bg ? bulgarian : english));
        l->adjustSize();
    };
    titleLabel->setText(QString::fromUtf8(bg ? "Класация" : "High Score"));
    setWindowTitle(QString::fromUtf8(bg ? "ZUNT – Класация" : "ZUNT – High Score"));
    keyCatcher->setAccessibleName(titleLabel->text());
    rowsRead->setAccessibleName(titleLabel->text());
    for (int i = 0; i < 15; ++i)
        rowsRead->setRowText(i, SpokenRow(i, HighScoreEntry{}, bg));
    caption(nameHeader, "Name", "Име");
    caption(pointsHeader, "Points", "Точки");
    caption(wordsHeader, "Words", "Думи");
    caption(coefficientHeader, "Coeff.", "Коеф.");
    for (auto* b : {closeImage, resetImage, toggleImage})
        SetFace(b, Normal);

    const HighScoreTable table = LoadReadableHighScores(program_.workDir(), language_);
    if (table.Status == LoadStatus::Missing)
        return; // headers and row numbers only; the reset hint stays as it was
    if (table.Status == LoadStatus::ReadError) {
        readError_ = table.Error;
        return;
    }
    lineCount_ = table.LineCount;
    damagedLines_ = table.DamagedLines;
    resetImage->setHint(QString::fromUtf8(bg ? "Изтрива всички записи в класацията"
                                             : "Deletes all entries in the High Scores"));

    const QFont nameFont = NameFont();
    const QFont figures = FigureFont();
    rowLabels.reserve(HighScoreRows);
    filledRows_.clear();
    for (std::size_t i = 0; i < HighScoreRows; ++i) {
        const HighScoreEntry entry = i < table.Entries.size() ? table.Entries[i] : HighScoreEntry{};
        if (!entry.Name.empty() || !entry.PointsText.empty())
            filledRows_ << SpokenRow(static_cast<int>(i), entry, bg);
        const int top = 80 + 25 * static_cast<int>(i);
        const auto cell = [this, top](int left, int width, Qt::Alignment a, const QFont& font,
                                      const Bytes& text) {
            const bool name = left == 103;
            QLabel* l =
                new CellLabel(this, QRect(left, top + (name ? 0 : FigureDrop), width, 19), a, name);
            l->setFont(font);
            ui::SetInk(l);
            l->setText(ui::FromCp1251(text));
            l->show();
            return l;
        };
        // Each text ends before the next column starts.
        Row row{};
        row.name = cell(103, 225 - 103 - 4, Qt::AlignLeft, nameFont, entry.Name);
        FitName(static_cast<CellLabel*>(row.name), ui::FromCp1251(entry.Name));
        row.points = cell(225, 310 - 225 - 4, Qt::AlignLeft, figures, entry.PointsText);
        row.words = cell(310, 375 - 310 - 4, Qt::AlignLeft, figures, entry.WordsText);
        const Bytes coefficient = entry.PointsText.empty() ? Bytes() : entry.CoefficientText;
        row.coefficient = cell(375, 45, Qt::AlignHCenter, figures, coefficient);
        static_cast<CellLabel*>(row.coefficient)
            ->setShown(ui::FromCp1251(ShownCoefficient(coefficient)));
        row.name->setObjectName(QStringLiteral("rowName%1").arg(i + 1));
        row.points->setObjectName(QStringLiteral("rowPoints%1").arg(i + 1));
        row.words->setObjectName(QStringLiteral("rowWords%1").arg(i + 1));
        row.coefficient->setObjectName(QStringLiteral("rowCoefficient%1").arg(i + 1));
        for (QLabel* l : {row.name, row.points, row.words, row.coefficient})
            ui::HideFromScreenReader(l);
        rowsRead->setRowText(static_cast<int>(i), SpokenRow(static_cast<int>(i), entry, bg));
        rowLabels.push_back(row);
    }
    // The online list, when it is slid in, stays over the rows.
    topListView->area()->raise();
}

void HighScoreScreen::ReleaseRows() {
    for (const Row& row : rowLabels)
        for (QLabel* l : {row.name, row.points, row.words, row.coefficient})
            delete l;
    rowLabels.clear();
    for (int i = 0; i < rowsRead->rowCount(); ++i)
        rowsRead->setRowText(i, SpokenRow(i, HighScoreEntry{}, language_ == Language::Bulgarian));
}

void HighScoreScreen::onActivated() {
    // Without a site the toggle to the online list never shows.
    topListAvailable_ = program_.hasSite();
    resetImage->show();
    toggleImage->tag = 0;
    if (toggleImage->hasPicture())
        SetFace(toggleImage, Normal);
    topListView->setLeft(ViewHidden);
    if (topListAvailable_)
        topListView->navigate(topListUrl());
    keyCatcher->setFocus(Qt::ActiveWindowFocusReason);
    // A screen reader is told the table's filled rows as it opens.
    if (!filledRows_.isEmpty())
        ui::Announce(this, filledRows_.join(QStringLiteral(". ")) + QLatin1Char('.'));
    if (reportPending_) {
        reportPending_ = false;
        ReportUnreadLines();
    }
}

// Lines the table could not show are told once for each opening; the file
// stays as it is until the player erases it.
void HighScoreScreen::ReportUnreadLines() {
    if (!readError_.empty()) {
        // The standard error display, once this activation has run its course.
        QTimer::singleShot(0, this, [this, error = readError_] { ShowFailure(this, error); });
        return;
    }
    if (damagedLines_ == 0)
        return;
    program_.box->RaiseMessageBox(DamagedLinesText(damagedLines_, language_),
                                  std::string(code::DamagedScores), this, 15, 150,
                                  {program_.mainWindow(), this});
}

void HighScoreScreen::onTopListFailed() {
    topListAvailable_ = false;
}

void HighScoreScreen::onTopListLoaded() {
    toggleImage->setVisible(topListAvailable_);
    // Only the top list itself names the player (the site's other lists do not).
    if (program_.accountName.empty() || topListView->currentUrl() != topListUrl())
        return;
    // Signed out on the list ("Sign out" beside "Playing as"): the account
    // ends in the game too.
    topListView->pageBytes([this](QByteArray bytes) {
        if (TopListSignedIn(Bytes(bytes.constData(), static_cast<size_t>(bytes.size()))) ==
            std::optional<bool>(false))
            program_.EndAccount();
    });
}

void HighScoreScreen::onToggleClicked() {
    if (!topListAvailable_)
        return;
    if (toggleImage->tag == 0) {
        toggleImage->tag = 1;
        SetFace(toggleImage, Over);
        topListView->reload();
        topListView->setLeft(ViewShown);
        topListView->area()->raise();
        resetImage->hide();
    } else {
        toggleImage->tag = 0;
        SetFace(toggleImage, Over);
        topListView->setLeft(ViewHidden);
        resetImage->show();
    }
}

void HighScoreScreen::onResetClicked() {
    const Language language = program_.currentLanguageOr(language_);
    std::error_code ec;
    if (std::filesystem::exists(program_.file(HighScoreFileName(language)), ec) && lineCount_ > 0)
        AskEraseAll();
}

void HighScoreScreen::AskEraseAll() {
    const Language language = program_.currentLanguageOr(language_);
    program_.box->RaiseMessageBox(BoxTextBytes(BoxText::EraseAllQuestion, language),
                                  std::string(code::EraseAll), this, 15, 150,
                                  {program_.mainWindow(), this});
}

void HighScoreScreen::onCloseClicked() {
    program_.HighScoresClosed();
    topListView->setLeft(ViewHidden);
    hide();
    ReleaseRows();
}

void HighScoreScreen::onKeyPressed(unsigned char key) {
    if (key == 27)
        onCloseClicked();
}

} // namespace zunt
