// SPDX-License-Identifier: MIT
#pragma once
// Picture controls: an image that reports pointer enter/leave, button down/up,
// moves and clicks, shows a hint, and changes its picture by "clear, then copy
// frame k of an image list"; and a label with the same mouse reports.
#include <QLabel>
#include <QPixmap>
#include <QWidget>

class QPainter;

namespace zunt::ui {

class ImageList;

// The mark of the keyboard focus on a picture button, in the art's ink.
void DrawFocusMark(QPainter& p, QRect area);

class PictureImage : public QWidget {
    Q_OBJECT
public:
    PictureImage(QWidget* parent, const char* name, QRect geometry);

    void clearPicture();
    // The frame is cut out of its list when it is first painted or asked for.
    void copyFrame(const ImageList& list, int k);
    void setPicture(const QPixmap& p);
    const QPixmap& picture() const;
    bool hasPicture() const;
    // The list and frame last copied in; nullptr after clearPicture or setPicture.
    const ImageList* list() const { return list_; }
    int frameIndex() const { return index_; }

    // A stretched picture fills the control; otherwise it is drawn at 0,0.
    void setStretched(bool on);
    void setHint(const QString& hint) { setToolTip(hint); }
    QString hint() const { return toolTip(); }
    // A control that takes no mouse input (the pointer goes to what lies below).
    void setMouseTransparent(bool on);

    // What a screen reader says: the accessible name when one is set, else
    // the lettering of the frame shown, else the hint; it is a button when
    // something listens to its clicks, a graphic otherwise.
    QString spokenName() const;
    bool isClickable() const;
    // Pressed by a key or by a screen reader: the heads of drop-down menus,
    // which act on a mouse press, take it through triggered(); every other
    // button as a click.
    void press();
    // The player moved the keyboard focus here (Tab): the mark shows.
    bool showsFocusMark() const;
    // The mark shows without a Tab: where the keyboard starts on a screen,
    // so that the first Space or Enter presses the button it marks.
    void setFocusMarked(bool on);

    int tag = 0;

signals:
    void mouseEnter();
    void mouseLeave();
    void mouseDown(Qt::MouseButton button, QPoint pos, QPoint globalPos);
    void mouseMove(QPoint pos, QPoint globalPos);
    void mouseUp(Qt::MouseButton button, QPoint pos, QPoint globalPos);
    void clicked();
    void doubleClicked();
    void triggered();

protected:
    bool event(QEvent* e) override;
    void connectNotify(const QMetaMethod& signal) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    const ImageList* list_ = nullptr;
    int index_ = -1;
    mutable QPixmap picture_;
    bool stretched_ = true;
    bool leftPressed_ = false;
    bool focusMark_ = false;
};

// A text label that reports the same mouse events as PictureImage.
class EventLabel : public QLabel {
    Q_OBJECT
public:
    EventLabel(QWidget* parent, const char* name, QRect geometry);
    int tag = 0;
    // The label shows a masked word: a screen reader spells it (SpokenWord).
    void setSpellsWord(bool on) { spellsWord_ = on; }
    bool spellsWord() const { return spellsWord_; }
    // A link: reached by Tab, marked while it has the focus, clicked by
    // Enter or Space, and a link for a screen reader (named by its
    // accessible name when one is set, else by its text).
    void setLink(bool on);
    bool isLink() const { return link_; }
    // Clicked by a key or by a screen reader.
    void press() { emit clicked(); }

signals:
    void mouseEnter();
    void mouseLeave();
    void mouseDown(Qt::MouseButton button, QPoint pos, QPoint globalPos);
    void mouseMove(QPoint pos, QPoint globalPos);
    void mouseUp(Qt::MouseButton button, QPoint pos, QPoint globalPos);
    void clicked();

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool leftPressed_ = false;
    bool spellsWord_ = false;
    bool link_ = false;
};

} // namespace zunt::ui
