// SPDX-License-Identifier: MIT
#pragma once
// The one-character field outside a screen's visible area that holds the
// keyboard focus and hands every key press to its screen as a Windows-1251
// character (Enter 13, Esc 27, Backspace 8, letters as their bytes). A
// screen reader meets it as a panel named by what the keys do (its
// accessible name), not as a text field.
#include <QLineEdit>
#include <QPointer>

namespace zunt::ui {

class KeyCatcher : public QLineEdit {
    Q_OBJECT
public:
    KeyCatcher(QWidget* parent, const char* name, QPoint place, QSize size = QSize(121, 21));
    // A key that reached the screen through another control is handled as
    // if this field had it.
    void takeKey(QKeyEvent* e) { keyPressEvent(e); }
    // The button Enter presses here: a screen reader meets the catcher as
    // that button (its name, its press), so that the focus tells where Enter
    // goes. None (null): a panel named by the accessible name.
    void setStandsFor(QWidget* button);
    QWidget* standsFor() const { return standsFor_; }

signals:
    void keyPress(unsigned char ch);
    // The focus went to another control of the same window (by a click, the
    // program, or the player's Tab: see reason).
    void focusLeft(Qt::FocusReason reason);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QPointer<QWidget> standsFor_;
};

} // namespace zunt::ui
