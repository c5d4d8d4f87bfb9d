// SPDX-License-Identifier: MIT
#pragma once
// The play screen's letter keyboards: five bars (two English, three
// Bulgarian) holding the 56 letter keys with their normal, hot and used
// pictures.
#include "core/types.h"

#include <QAbstractButton>
#include <QObject>
#include <array>
#include <optional>

class QWidget;

namespace zunt {

struct LetterButton;

// One letter button: a picture only, no caption. While enabled it shows its
// normal picture, or the hot one under the pointer; once used (disabled) it
// shows the used picture until the next round.
class LetterKey : public QAbstractButton {
    Q_OBJECT
public:
    LetterKey(QWidget* bar, const LetterButton& button, QRect geometry);
    std::uint8_t letter() const { return letter_; }
    // A tried letter: whether it is in the word, which its used picture
    // shows (a tick or a cross) and a screen reader says; no value for a
    // letter not tried yet ("letter A").
    void setTried(std::optional<bool> inWord, Language language);
    std::optional<bool> tried() const { return tried_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    std::uint8_t letter_;
    int bar_;
    int imageIndex_;
    QString caption_; // the lettering of its pictures
    std::optional<bool> tried_;
};

class Keyboards : public QObject {
    Q_OBJECT
public:
    // Builds the five bars on the screen, with the colour of the screen's
    // see-through colour until the first round paints them.
    explicit Keyboards(QWidget* screen);

    // 1..5; nullptr for another number.
    QWidget* bar(int k) const;
    // The button that carries letter, or nullptr (Ы, Э and non-letters).
    LetterKey* button(std::uint8_t letter) const;
    // Every button, in the order of the letter table.
    const std::array<LetterKey*, 56>& buttons() const { return buttons_; }

    // Paints the five bars in the parchment colour (every round start).
    void PaintBars();
    // Enables all 56 buttons and shows the bars of the language only.
    void ResetKeyboards(Language language);

    // Bar colours: the screen's see-through colour (design) and parchment.
    static QColor DesignColour();
    static QColor BarColour();

signals:
    // A button was clicked; it is already disabled.
    void letterClicked(std::uint8_t letter);

private:
    std::array<QWidget*, 5> bars_{};
    std::array<LetterKey*, 56> buttons_{};
};

} // namespace zunt
