// SPDX-License-Identifier: MIT
#include "screens/keyboard.h"

#include "rules/keymap.h"
#include "toolkit/image_list.h"
#include "toolkit/text.h"

#include <QPainter>
#include <QWidget>

namespace zunt {

namespace {

// Builds the letter keys from two tables, one of bars and one of letters, and draws each key from
// the picture lists its bar names. A click disables the key and passes its letter on through
// letterClicked; whether the letter was in the word comes back through setTried, which selects the
// picture and the spoken name. ResetKeyboards undoes both for a new round and chooses which bars
// show. Bar numbers run from 1 in the letter table and in bar(), but from 0 in the arrays, hence
// the repeated "- 1".
struct BarSpec {
    const char* name;
    QRect geometry;
    int buttonWidth;
    const char* normal;
    const char* hot;
    const char* used;
    const char* right; // tried, in the word
    const char* wrong; // tried, not in the word
};

// clang-format off
const std::array<BarSpec, 5> Bars = {{
    {"englishBar1", QRect(8, 372, 658, 42), 47, "ENclear",  "ENover",  "ENused",  "ENright",  "ENwrong"},
    {"englishBar2", QRect(55, 430, 564, 43), 47, "ENclear2", "ENover2", "ENused2", "ENright2", "ENwrong2"},
    {"bulgarianBar1", QRect(87, 350, 500, 42), 50, "BGclear",  "BGover",  "BGused",  "BGright",  "BGwrong"},
    {"bulgarianBar2", QRect(87, 400, 500, 42), 50, "BGclear2", "BGover2", "BGused2", "BGright2", "BGwrong2"},
    {"bulgarianBar3", QRect(87, 450, 500, 42), 50, "BGclear3", "BGover3", "BGused3", "BGright3", "BGwrong3"},
}};
// clang-format on

constexpr int ButtonHeight = 42;

void SetBarColour(QWidget* bar, const QColor& c) {
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, c);
    bar->setPalette(p);
    // A plain child widget does not paint its palette's Window colour unless this is on.
    bar->setAutoFillBackground(true);
}

} // namespace

LetterKey::LetterKey(QWidget* bar, const LetterButton& button, QRect geometry)
    : QAbstractButton(bar), letter_(button.Letter), bar_(button.Bar),
      imageIndex_(button.ImageIndex) {
    setObjectName(QStringLiteral("letterKey") + ui::FromCp1251Byte(button.Letter));
    setGeometry(geometry);
    // A click on a letter leaves the focus with the key catcher.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // A screen reader says "letter A" or "буква А", the lettering of the key's
    // pictures.
    const char* normal = Bars[static_cast<std::size_t>(bar_ - 1)].normal;
    caption_ = ui::ImageList::Get(normal).caption(imageIndex_);
    setAccessibleName(caption_);
}

// Changes only the picture and the spoken name; enabling and disabling are left to Keyboards. An
// empty inWord is tested first, since it must not be dereferenced.
void LetterKey::setTried(std::optional<bool> inWord, Language language) {
    const bool bg = language == Language::Bulgarian;
    const char* said = !inWord   ? ""
                       : *inWord ? (bg ? ", в думата" : ", in the word")
                                 : (bg ? ", не е в думата" : ", not in the word");
    // The optionals compare unequal for "not tried" and "tried, not in the word", so that change
    // repaints too.
    if (tried_ != inWord) {
        tried_ = inWord;
        update();
    }
    // Built from caption_ each time, so suffixes never pile up, and built even when tried_ is
    // unchanged, because the language may differ.
    const QString name = caption_ + QString::fromUtf8(said);
    // A name set anew is announced anew: only a change is.
    if (accessibleName() != name)
        setAccessibleName(name);
}

void LetterKey::paintEvent(QPaintEvent*) {
    const BarSpec& bar = Bars[static_cast<std::size_t>(bar_ - 1)];
    // A tried letter shows whether it was in the word; a used key that was
    // clicked after the round had ended keeps the plain used picture.
    const char* list = isEnabled() ? (underMouse() ? bar.hot : bar.normal)
                       : !tried_   ? bar.used
                       : *tried_   ? bar.right
                                   : bar.wrong;
    const QPixmap picture = ui::ImageList::Get(list).frame(imageIndex_, devicePixelRatioF());
    const QSize size = ui::ImageList::Get(list).size();
    QPainter p(this);
    // Centres the picture in the key; a 47 wide key with a 41 wide picture starts it at x = 3.
    QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
    if (isDown())
        at += QPoint(0, 1);
    p.drawPixmap(at, picture);
}

void LetterKey::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    update();
}

void LetterKey::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    update();
}

QColor Keyboards::DesignColour() {
    return QColor(0x80, 0x00, 0x00);
}
QColor Keyboards::BarColour() {
    return QColor(246, 212, 151);
}

Keyboards::Keyboards(QWidget* screen) : QObject(screen) {
    for (int k = 0; k < 5; ++k) {
        const BarSpec& entry = Bars[static_cast<std::size_t>(k)];
        auto* bar = new QWidget(screen);
        bar->setObjectName(QString::fromLatin1(entry.name));
        bar->setGeometry(entry.geometry);
        SetBarColour(bar, DesignColour());
        bars_[static_cast<std::size_t>(k)] = bar;
    }
    // buttons_ has 56 places and n is not checked against them, so LetterButtons must have exactly
    // 56 entries: a place left null would be dereferenced by button() and ResetKeyboards.
    std::size_t n = 0;
    for (const LetterButton& b : LetterButtons) {
        const BarSpec& entry = Bars[static_cast<std::size_t>(b.Bar - 1)];
        // The bar owns its keys, which lie edge to edge: image index 3 on a 47 wide bar gives x =
        // 141.
        auto* key = new LetterKey(
            bars_[static_cast<std::size_t>(b.Bar - 1)], b,
            QRect(b.ImageIndex * entry.buttonWidth, 0, entry.buttonWidth, ButtonHeight));
        buttons_[n++] = key;
        connect(key, &QAbstractButton::clicked, this, [this, key] {
            // Disabled before the signal, so a slot already finds the key used and a second click
            // cannot send the letter again.
            key->setEnabled(false);
            emit letterClicked(key->letter());
        });
    }
}

QWidget* Keyboards::bar(int k) const {
    return k >= 1 && k <= 5 ? bars_[static_cast<std::size_t>(k - 1)] : nullptr;
}

LetterKey* Keyboards::button(std::uint8_t letter) const {
    for (LetterKey* key : buttons_)
        if (key->letter() == letter)
            return key;
    return nullptr;
}

void Keyboards::PaintBars() {
    for (QWidget* bar : bars_)
        SetBarColour(bar, BarColour());
}

// Resets the keys of the hidden bars as well, so nothing tried earlier survives a change of
// language.
void Keyboards::ResetKeyboards(Language language) {
    for (LetterKey* key : buttons_) {
        key->setEnabled(true);
        key->setTried(std::nullopt, language);
    }
    const bool bulgarian = language == Language::Bulgarian;
    // Bars 1 and 2 are English, 3 to 5 Bulgarian: for English, k = 2 compares false with false and
    // shows, while k = 3 compares false with true and hides.
    for (int k = 1; k <= 5; ++k)
        bar(k)->setVisible(bulgarian == (k >= 3));
}

} // namespace zunt
