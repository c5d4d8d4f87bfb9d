#pragma once
// The one-character field outside a screen's visible area that holds the
// keyboard focus and hands every key press to its screen as a Windows-1251
// character (Enter 13, Esc 27, Backspace 8, letters as their bytes).
#include <QLineEdit>

namespace zunt::ui {

class KeyCatcher : public QLineEdit {
    Q_OBJECT
public:
    KeyCatcher(QWidget* parent, const char* name, QPoint place, QSize size = QSize(121, 21));

signals:
    void keyPress(unsigned char ch);
    // The focus went to another control of the same window.
    void focusLeft();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

} // namespace zunt::ui
