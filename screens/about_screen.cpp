// SPDX-License-Identifier: MIT
#include "screens/about_screen.h"

#include "screens/label_fit.h"
#include "screens/program.h"
#include "toolkit/accessibility.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

namespace zunt {

namespace {

// Callers give a position and no size: adjustSize runs after the font and the text are set, so the
// label takes the size of its caption. A label made without text gets its caption in Open, once
// the language is known. The parent owns the label and deletes it.
template <class L>
L* MakeLabel(QWidget* parent, const char* name, QPoint at, const QFont& font,
             const QString& text = QString()) {
    auto* l = new L(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(at);
    l->setFont(font);
    ui::SetInk(l);
    l->setText(text);
    l->adjustSize();
    return l;
}

// The 1 by 1 rectangle only carries the position; adjustSize then grows the link to its text, so
// the area that reacts to the mouse follows the words. The text may be empty, as for feedbackLink,
// which is fitted right after this call.
ui::EventLabel* MakeLink(QWidget* parent, const char* name, QPoint at, const QFont& font,
                         const QString& text) {
    auto* l = new ui::EventLabel(parent, name, QRect(at, QSize(1, 1)));
    l->setFont(font);
    ui::SetInk(l);
    l->setText(text);
    l->adjustSize();
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// The open verb of the shell: the page opens in the system's browser; the
// result is not looked at.
void OpenPage(const QString& url) {
    // The designer's page is passed in without a check, so this test is what makes a build with an
    // empty address open nothing.
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

} // namespace

// Builds every control once. Captions that depend on the language stay empty here, so the screen
// is meant to be shown through Open, which fills them in.
AboutScreen::AboutScreen(Program& program)
    : BorderlessForm("AboutScreen", "ZUNT – About", QSize(394, 349), Kind::Dialog),
      program_(program) {
    background = new ui::PictureImage(this, "background", QRect(0, 0, 394, 349));
    background->copyFrame(ui::ImageList::Get("AboutBackground"), 0);
    // The border: one pixel at the top, two at the left, right and bottom.
    const QRect lines[] = {{0, 0, 394, 1}, {0, 0, 2, 349}, {392, 0, 2, 349}, {0, 347, 394, 2}};
    const char* lineNames[] = {"topEdge", "leftEdge", "rightEdge", "bottomEdge"};
    // lines[i] and lineNames[i] belong together, so both arrays keep the same order and length.
    // The rectangles follow from the form size: the right edge starts at 394 - 2 = 392, the bottom
    // one at 349 - 2 = 347.
    for (int i = 0; i < 4; ++i) {
        auto* line = new ui::PictureImage(this, lineNames[i], lines[i]);
        line->copyFrame(ui::ImageList::Get("Line"), 0);
        line->setMouseTransparent(true);
    }

    titleLabel = new ui::EventLabel(this, "titleLabel", QRect(0, 4, 394, 25));
    titleLabel->setFont(ui::TitleFont(16));
    titleLabel->setAlignment(Qt::AlignCenter);
    ui::SetInk(titleLabel);
    titleLabel->setText(QStringLiteral("About ZUNT"));
    dragBy(titleLabel);

    const QFont normal = ui::LabelFont(12);
    const QFont bold = ui::LabelFont(12, true);
    nameLabel = MakeLabel<QLabel>(this, "nameLabel", {192, 64}, ui::TitleFont(14), "ZUNT");
    versionLabel = MakeLabel<QLabel>(this, "versionLabel", {236, 66}, normal, "ver. 1.0");
    makerLabel = MakeLabel<QLabel>(this, "makerLabel", {192, 96}, normal, "lmn_xq  Software");
    designByLabel = MakeLabel<QLabel>(this, "designByLabel", {192, 128}, normal);
    designerLink = MakeLink(this, "designerLink", {249, 127}, bold, "Vexa!");
    codedByLabel = MakeLabel<QLabel>(this, "codedByLabel", {192, 155}, normal);
    coderLabel = MakeLabel<QLabel>(this, "coderLabel", {249, 155}, bold, "lmn_xq");
    thanksLabel = MakeLabel<QLabel>(this, "thanksLabel", {192, 185}, normal);
    thankedLabel = MakeLabel<QLabel>(this, "thankedLabel", {280, 184}, bold, "Ulvo");
    feedbackLabel = MakeLabel<QLabel>(this, "feedbackLabel", {72, 232}, normal);
    QFont underlined = normal;
    underlined.setUnderline(true);
    feedbackLink = MakeLink(this, "feedbackLink", {192, 232}, underlined, QString());
    // The address gets the room from the link to the right edge less a margin of 6: 394 - 192 - 6
    // = 196 pixels.
    SetFittedText(feedbackLink, program_.build().siteBaseUrl, underlined,
                  width() - feedbackLink->x() - 6);
    // The feedback link keeps the hot ink all the time; only designerLink changes its ink as the
    // mouse enters and leaves.
    ui::SetInk(feedbackLink, ui::InkHot);
    // A game without a site has no feedback book to point at.
    feedbackLabel->setVisible(program_.hasSite());
    feedbackLink->setVisible(program_.hasSite());
    connect(designerLink, &ui::EventLabel::clicked, this, &AboutScreen::onDesignerLinkClicked);
    connect(designerLink, &ui::EventLabel::mouseEnter, this,
            [this] { ui::SetInk(designerLink, ui::InkHot); });
    connect(designerLink, &ui::EventLabel::mouseLeave, this, [this] { ui::SetInk(designerLink); });
    connect(feedbackLink, &ui::EventLabel::clicked, this, &AboutScreen::onFeedbackLinkClicked);
    // Both links are reached by Tab; a screen reader reads each caption with
    // the name or link beside it, as one line.
    designerLink->setLink(true);
    feedbackLink->setLink(true);
    // The hidden half of each pair is still spoken: Open puts its text into the accessible name of
    // designerLink, codedByLabel, thanksLabel or feedbackLink. A new caption pair needs both
    // steps, or it is read twice or in part.
    for (QWidget* beside :
         {static_cast<QWidget*>(designByLabel), static_cast<QWidget*>(coderLabel),
          static_cast<QWidget*>(thankedLabel), static_cast<QWidget*>(feedbackLabel)})
        ui::HideFromScreenReader(beside);

    logoImage = new ui::PictureImage(this, "logoImage", QRect(24, 48, 120, 120));
    // Must come after makerLabel and designerLink are made, because ShowLogo takes the owner's
    // name from their texts.
    ShowLogo(Logo::Maker);
    // The logo switches on entry only. It then stays until the mouse comes in again, so the player
    // can click the logo just revealed.
    connect(logoImage, &ui::PictureImage::mouseEnter, this, &AboutScreen::onLogoEntered);
    connect(logoImage, &ui::PictureImage::clicked, this, &AboutScreen::onLogoClicked);

    closeImage = new ui::PictureImage(this, "closeImage", QRect(128, 296, 139, 32));
    closeImage->setCursor(Qt::PointingHandCursor);
    // The first number is the English frame, the second the Bulgarian one, always three further
    // on: 0 and 3 at rest, 1 and 4 under the mouse, 2 and 5 pressed.
    connect(closeImage, &ui::PictureImage::mouseEnter, this, [this] { SetCloseFrame(1, 4); });
    connect(closeImage, &ui::PictureImage::mouseLeave, this, [this] { SetCloseFrame(0, 3); });
    connect(closeImage, &ui::PictureImage::mouseDown, this, [this] { SetCloseFrame(2, 5); });
    connect(closeImage, &ui::PictureImage::clicked, this, &AboutScreen::onCloseClicked);

    // At x = 700 the catcher lies outside the 394 pixel wide form: it takes the keys without being
    // seen.
    keyCatcher = new ui::KeyCatcher(this, "keyCatcher", QPoint(700, 272));
    connect(keyCatcher, &ui::KeyCatcher::keyPress, this, &AboutScreen::onKeyPressed);
    setKeyCatcher(keyCatcher);

    connect(this, &BorderlessForm::activated, this, &AboutScreen::onActivated);
}

void AboutScreen::Open(const QWidget* opener, Language openerLanguage) {
    if (isVisible()) {
        bringToFront();
        return;
    }
    const bool bg = openerLanguage == Language::Bulgarian;
    // Kept beyond this call because ShowLogo needs the language again each time the mouse enters
    // the logo.
    bulgarian_ = bg;
    setWindowTitle(QString::fromUtf8(bg ? "ZUNT – Автор" : "ZUNT – About"));
    // The thanked name sits beyond the longer Bulgarian caption.
    thankedLabel->move(bg ? 350 : 280, thankedLabel->y());
    // Each caption ends before the control that follows it.
    const auto set = [bg](QLabel* l, const char* english, const char* bulgarian, int before) {
        // The width is the gap to the next control less 2 pixels. For thanksLabel at 192 that is
        // 280 - 192 - 2 = 86 in English and 350 - 192 - 2 = 156 in Bulgarian, so thankedLabel has
        // to be moved before this runs.
        SetFittedText(l, QString::fromUtf8(bg ? bulgarian : english), ui::LabelFont(12),
                      before - l->x() - 2);
    };
    set(designByLabel, "Design by ", "Дизайн от ", designerLink->x());
    set(codedByLabel, "Coded by ", "Кодиране ", coderLabel->x());
    set(feedbackLabel, "Please give feedback at ", "Дайте мнението си на ", feedbackLink->x());
    set(thanksLabel, "Special thanks to", "Специални благодарности на", thankedLabel->x());
    const auto spoken = [bg](QWidget* w, const char* english, const char* bulgarian,
                             const QString& beside) {
        w->setAccessibleName(QString::fromUtf8(bg ? bulgarian : english) + beside);
    };
    spoken(titleLabel, "About ZUNT", "За ZUNT", QString());
    spoken(keyCatcher, "About ZUNT", "За ZUNT", QString());
    spoken(designerLink, "Design by ", "Дизайн от ", designerLink->text());
    spoken(codedByLabel, "Coded by ", "Кодиране ", coderLabel->text());
    spoken(thanksLabel, "Special thanks to ", "Специални благодарности на ", thankedLabel->text());
    spoken(feedbackLink, "Please give feedback at ", "Дайте мнението си на ",
           program_.build().siteBaseUrl);
    placeAt(opener->x() + 120, opener->y() + 80);
    stayAbove(opener);
    showActive();
    // The last visit may have ended on the designer's logo. The call also renews the logo's
    // accessible name, so it has to follow the assignment of bulgarian_.
    ShowLogo(Logo::Maker);
}

void AboutScreen::onActivated() {
    keyCatcher->setFocus(Qt::ActiveWindowFocusReason);
    // A click on Close hides the screen while the button still shows its pressed or hovered frame;
    // this puts it back to rest.
    SetCloseFrame(0, 3);
}

// The language is asked of the program at each call, not taken from bulgarian_, which holds the
// opener's. While the program has no current language the button stays without a picture.
void AboutScreen::SetCloseFrame(int english, int bulgarian) {
    closeImage->clearPicture();
    if (auto l = program_.currentLanguage())
        closeImage->copyFrame(ui::ImageList::Get("AboutClose"),
                              *l == Language::Bulgarian ? bulgarian : english);
}

void AboutScreen::ShowLogo(Logo logo) {
    logo_ = logo;
    logoImage->clearPicture();
    logoImage->copyFrame(ui::ImageList::Get("AboutLogos"), logo == Logo::Maker ? 0 : 1);
    // simplified() turns the double space inside the maker's caption into one for the spoken name.
    const QString owner =
        logo == Logo::Maker ? makerLabel->text().simplified() : designerLink->text();
    logoImage->setAccessibleName(bulgarian_ ? QString::fromUtf8("Лого на ") + owner
                                            : QStringLiteral("Logo of ") + owner);
}

void AboutScreen::onLogoEntered() {
    ShowLogo(logo_ == Logo::Maker ? Logo::Designer : Logo::Maker);
}

void AboutScreen::onLogoClicked() {
    if (logo_ == Logo::Designer)
        OpenPage(program_.build().designerHomePage);
}

void AboutScreen::onDesignerLinkClicked() {
    OpenPage(program_.build().designerHomePage);
}

void AboutScreen::onFeedbackLinkClicked() {
    // The test in OpenPage would not be enough here: with the page name appended the address is
    // never empty, even when the base is.
    if (program_.hasSite())
        OpenPage(program_.build().siteBaseUrl + QStringLiteral("/book.php"));
}

void AboutScreen::onCloseClicked() {
    // The screen is only hidden; the same object is filled and shown again by the next Open.
    hide();
}

void AboutScreen::onKeyPressed(unsigned char key) {
    // 13 is Enter and 27 is Escape.
    if (key == 13 || key == 27)
        onCloseClicked();
}

} // namespace zunt
