/*
 * Builds and runs a borderless about window with captions in two languages, a swapping logo, links
 * and a close button. The constructor creates the widgets and connects their signals; Open then
 * sets the captions, places the form relative to its opener and shows it. Activation gives the
 * focus to a key catcher and redraws the close button. Closing only hides the form, so the next
 * Open uses the same object and its logo_ state again.
 */
#include "dialogs/About.h"

#include "app/program.h"
#include "dialogs/label_fit.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

namespace zunt {

namespace {

// The font is set before adjustSize, which measures the text with it. A label made without text
// gets its caption later, in Open.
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
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace

TForm6::TForm6(Program& program) : BorderlessForm("TForm6", QSize(394, 349)), program_(program) {
    Image1 = new ui::PictureImage(this, "Image1", QRect(0, 0, 394, 349));
    Image1->copyFrame(ui::ImageList::Get("AboutBackground"), 0);
    // The border: one pixel at the top, two at the left, right and bottom.
    const QRect lines[] = {{0, 0, 394, 1}, {0, 0, 2, 349}, {392, 0, 2, 349}, {0, 347, 394, 2}};
    const char* lineNames[] = {"Image4", "Image5", "Image6", "Image7"};
    // Names and rectangles pair up by index; 392 + 2 and 347 + 2 end exactly at the form's 394 by
    // 349 edges.
    for (int i = 0; i < 4; ++i) {
        auto* line = new ui::PictureImage(this, lineNames[i], lines[i]);
        line->copyFrame(ui::ImageList::Get("Line"), 0);
        line->setMouseTransparent(true);
    }

    Label1 = new ui::EventLabel(this, "Label1", QRect(0, 4, 394, 25));
    Label1->setFont(ui::TitleFont(16));
    Label1->setAlignment(Qt::AlignCenter);
    ui::SetInk(Label1);
    Label1->setText(QStringLiteral("About ZUNT"));
    // Dragging works with global positions, because positions inside the label shift as the window
    // moves.
    connect(Label1, &ui::EventLabel::mouseDown, this,
            [this](Qt::MouseButton, QPoint, QPoint global) { startDrag(global); });
    connect(Label1, &ui::EventLabel::mouseMove, this,
            [this](QPoint, QPoint global) { dragTo(global); });
    connect(Label1, &ui::EventLabel::mouseUp, this, [this] { endDrag(); });

    const QFont normal = ui::LabelFont(12);
    const QFont bold = ui::LabelFont(12, true);
    Label2 = MakeLabel<QLabel>(this, "Label2", {192, 64}, ui::TitleFont(14), "ZUNT");
    Label3 = MakeLabel<QLabel>(this, "Label3", {236, 66}, normal, "ver. 1.0");
    Label4 = MakeLabel<QLabel>(this, "Label4", {192, 96}, normal, "lmn_xq  Software");
    Label5 = MakeLabel<QLabel>(this, "Label5", {192, 128}, normal);
    Label6 = MakeLink(this, "Label6", {249, 127}, bold, "Vexa!");
    Label7 = MakeLabel<QLabel>(this, "Label7", {192, 155}, normal);
    Label8 = MakeLabel<QLabel>(this, "Label8", {249, 155}, bold, "lmn_xq");
    Label11 = MakeLabel<QLabel>(this, "Label11", {192, 185}, normal);
    Label12 = MakeLabel<QLabel>(this, "Label12", {280, 184}, bold, "Ulvo");
    Label9 = MakeLabel<QLabel>(this, "Label9", {72, 232}, normal);
    QFont underlined = normal;
    underlined.setUnderline(true);
    Label10 = MakeLink(this, "Label10", {192, 232}, underlined, QString());
    // Starting at x 192, the address may take 394 - 192 - 6 = 196 pixels.
    SetFittedText(Label10, program_.build().SiteBaseUrl, underlined, width() - Label10->x() - 6);
    ui::SetInk(Label10, ui::InkHot);
    connect(Label6, &ui::EventLabel::clicked, this, &TForm6::Label6Click);
    connect(Label6, &ui::EventLabel::mouseEnter, this, [this] { ui::SetInk(Label6, ui::InkHot); });
    connect(Label6, &ui::EventLabel::mouseLeave, this, [this] { ui::SetInk(Label6); });
    connect(Label10, &ui::EventLabel::clicked, this, &TForm6::Label10Click);

    Image2 = new ui::PictureImage(this, "Image2", QRect(24, 48, 120, 120));
    ShowLogo(Logo::Maker);
    connect(Image2, &ui::PictureImage::mouseEnter, this, &TForm6::Image2MouseEnter);
    connect(Image2, &ui::PictureImage::clicked, this, &TForm6::Image2Click);

    Image3 = new ui::PictureImage(this, "Image3", QRect(128, 296, 139, 32));
    Image3->setCursor(Qt::PointingHandCursor);
    // Each pair holds the English and the Bulgarian frame of one button state, the Bulgarian one 3
    // further on: 1 and 4 under the mouse, 2 and 5 pressed, 0 and 3 otherwise.
    connect(Image3, &ui::PictureImage::mouseEnter, this, [this] { SetCloseFrame(1, 4); });
    connect(Image3, &ui::PictureImage::mouseLeave, this, [this] { SetCloseFrame(0, 3); });
    connect(Image3, &ui::PictureImage::mouseDown, this, [this] { SetCloseFrame(2, 5); });
    connect(Image3, &ui::PictureImage::clicked, this, &TForm6::Image3Click);

    // At x 700 the key catcher lies outside the 394 pixel wide form, so it takes keys without
    // being seen.
    Edit1 = new ui::KeyCatcher(this, "Edit1", QPoint(700, 272));
    connect(Edit1, &ui::KeyCatcher::keyPress, this, &TForm6::Edit1KeyPress);

    connect(this, &BorderlessForm::activated, this, &TForm6::FormActivate);
}

void TForm6::Open(const QWidget* opener, Language openerLanguage) {
    // A form that is already open is only raised; it keeps its captions and place even if the new
    // opener uses the other language.
    if (isVisible()) {
        bringToFront();
        return;
    }
    const bool bg = openerLanguage == Language::Bulgarian;
    // Label12 sits beyond the longer Bulgarian caption.
    Label12->move(bg ? 350 : 280, Label12->y());
    // Each caption ends before the control that follows it.
    const auto set = [bg](QLabel* l, const char* english, const char* bulgarian, int before) {
        // The room ends 2 pixels before the next control. For Label11 that is 280 - 192 - 2 = 86
        // in English and 350 - 192 - 2 = 156 in Bulgarian, so Label12 must be moved first.
        SetFittedText(l, QString::fromUtf8(bg ? bulgarian : english), ui::LabelFont(12),
                      before - l->x() - 2);
    };
    set(Label5, "Design by ", "Дизайн от ", Label6->x());
    set(Label7, "Coded by ", "Кодиране ", Label8->x());
    set(Label9, "Please give feedback at ", "Дайте мнението си на ", Label10->x());
    set(Label11, "Special thanks to", "Специални благодарности на", Label12->x());
    placeAt(opener->x() + 120, opener->y() + 80);
    showActive();
    // logo_ may still be Designer from the last time the form was shown.
    ShowLogo(Logo::Maker);
}

// Enter and Escape reach Edit1KeyPress only while Edit1 has the focus. The constructor gives
// Image3 no picture, so the first activation draws it; later ones replace a frame left from the
// click that hid the form.
void TForm6::FormActivate() {
    Edit1->setFocus(Qt::ActiveWindowFocusReason);
    SetCloseFrame(0, 3);
}

void TForm6::SetCloseFrame(int english, int bulgarian) {
    // Clearing comes first, so the button stays without a picture when the program has no current
    // language.
    Image3->clearPicture();
    if (auto l = program_.CurrentLanguage())
        Image3->copyFrame(ui::ImageList::Get("AboutClose"),
                          *l == Language::Bulgarian ? bulgarian : english);
}

void TForm6::ShowLogo(Logo logo) {
    logo_ = logo;
    Image2->clearPicture();
    Image2->copyFrame(ui::ImageList::Get("AboutLogos"), logo == Logo::Maker ? 0 : 1);
}

void TForm6::Image2MouseEnter() {
    // Only entering swaps the logo, leaving does not: after Open the first entry shows Designer,
    // the second Maker again.
    ShowLogo(logo_ == Logo::Maker ? Logo::Designer : Logo::Maker);
}

void TForm6::Image2Click() {
    // The click goes by the logo shown at that moment; on Maker it does nothing.
    if (logo_ == Logo::Designer)
        OpenPage(program_.build().DesignerHomePage);
}

void TForm6::Label6Click() {
    OpenPage(program_.build().DesignerHomePage);
}

void TForm6::Label10Click() {
    // The path brings its own slash, so SiteBaseUrl is expected to end without one.
    OpenPage(program_.build().SiteBaseUrl + QStringLiteral("/book.php"));
}

void TForm6::Image3Click() {
    hide();
}

void TForm6::Edit1KeyPress(unsigned char key) {
    // 13 is Enter and 27 is Escape; other keys are ignored.
    if (key == 13 || key == 27)
        Image3Click();
}

} // namespace zunt
