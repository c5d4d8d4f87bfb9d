// SPDX-License-Identifier: MIT
#include "toolkit/picture_image.h"

#include "toolkit/accessibility.h"
#include "toolkit/image_list.h"
#include "toolkit/text.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zunt::ui {

namespace {

// The mouse reports shared by pictures and labels: a click is a left press
// and a left release over the same control.
template <class Control> void ReportPress(Control* c, bool& leftPressed, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        leftPressed = true;
    emit c->mouseDown(e->button(), e->position().toPoint(), e->globalPosition().toPoint());
}

template <class Control> void ReportMove(Control* c, QMouseEvent* e) {
    emit c->mouseMove(e->position().toPoint(), e->globalPosition().toPoint());
}

template <class Control> void ReportRelease(Control* c, bool& leftPressed, QMouseEvent* e) {
    const bool click =
        e->button() == Qt::LeftButton && leftPressed && c->rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton)
        leftPressed = false;
    emit c->mouseUp(e->button(), e->position().toPoint(), e->globalPosition().toPoint());
    if (click)
        emit c->clicked();
}

} // namespace

PictureImage::PictureImage(QWidget* parent, const char* name, QRect geometry) : QWidget(parent) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    InstallAccessibleFactory();
}

QString PictureImage::spokenName() const {
    if (!accessibleName().isEmpty())
        return accessibleName();
    if (list_) {
        const QString caption = list_->caption(index_);
        if (!caption.isEmpty())
            return caption;
    }
    return hint();
}

bool PictureImage::isClickable() const {
    return (isSignalConnected(QMetaMethod::fromSignal(&PictureImage::clicked)) ||
            isSignalConnected(QMetaMethod::fromSignal(&PictureImage::triggered))) &&
           !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureImage::press() {
    if (!isEnabled() || !isClickable())
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&PictureImage::triggered)))
        emit triggered();
    else
        emit clicked();
}

// A picture that acts when clicked is reached by Tab; a click never moves
// the keyboard focus (the screen's key catcher keeps it).
void PictureImage::connectNotify(const QMetaMethod& signal) {
    QWidget::connectNotify(signal);
    if (signal == QMetaMethod::fromSignal(&PictureImage::clicked) ||
        signal == QMetaMethod::fromSignal(&PictureImage::triggered))
        setFocusPolicy(Qt::TabFocus);
}

bool PictureImage::event(QEvent* e) {
    // The first Tab on a screen whose focus nobody has seen yet shows where it
    // is instead of moving it on.
    if (e->type() == QEvent::KeyPress && hasFocus() && !focusMark_) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            focusMark_ = true;
            update();
            return true;
        }
    }
    return QWidget::event(e);
}

void PictureImage::keyPressEvent(QKeyEvent* e) {
    // Enter and Space press the button the player has moved the focus to;
    // otherwise the key goes on to the screen, as it always did.
    const int key = e->key();
    if (focusMark_ && e->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        if (!e->isAutoRepeat())
            press();
        return;
    }
    e->ignore();
}

void PictureImage::focusInEvent(QFocusEvent* e) {
    // Coming back with its window keeps the mark as it was.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        focusMark_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
}

void PictureImage::focusOutEvent(QFocusEvent*) {
    update();
}

void PictureImage::clearPicture() {
    list_ = nullptr;
    picture_ = QPixmap();
    update();
}

void PictureImage::copyFrame(const ImageList& list, int k) {
    list_ = &list;
    index_ = k;
    picture_ = QPixmap();
    update();
}

void PictureImage::setPicture(const QPixmap& p) {
    list_ = nullptr;
    picture_ = p;
    update();
}

const QPixmap& PictureImage::picture() const {
    if (list_ && picture_.isNull())
        picture_ = list_->frame(index_, devicePixelRatioF());
    return picture_;
}

bool PictureImage::hasPicture() const {
    return list_ ? index_ >= 0 && index_ < list_->count() : !picture_.isNull();
}

void PictureImage::setStretched(bool on) {
    stretched_ = on;
    update();
}

void PictureImage::setMouseTransparent(bool on) {
    setAttribute(Qt::WA_TransparentForMouseEvents, on);
}

void PictureImage::paintEvent(QPaintEvent*) {
    const QPixmap& pic = picture();
    if (pic.isNull())
        return;
    QPainter p(this);
    if (stretched_)
        p.drawPixmap(rect(), pic);
    else
        p.drawPixmap(0, 0, pic);
    if (showsFocusMark())
        DrawFocusMark(p, rect());
}

void PictureImage::setFocusMarked(bool on) {
    focusMark_ = on;
    update();
}

bool PictureImage::showsFocusMark() const {
    return focusMark_ && hasFocus();
}

// The keyboard's place: a ring of short red-ink strokes just inside the
// picture, as the pointer-over ink of the lettering.
void DrawFocusMark(QPainter& p, QRect area) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgb(InkHot));
    pen.setWidthF(area.height() < 30 ? 1.3 : 1.6);
    pen.setDashPattern({3.0, 2.0});
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal inset = area.height() < 30 ? 1.5 : 2.5;
    const QRectF ring = QRectF(area).adjusted(inset, inset, -inset, -inset);
    p.drawRoundedRect(ring, 4, 4);
    p.restore();
}

void PictureImage::enterEvent(QEnterEvent*) {
    emit mouseEnter();
}
void PictureImage::leaveEvent(QEvent*) {
    emit mouseLeave();
}

void PictureImage::mousePressEvent(QMouseEvent* e) {
    ReportPress(this, leftPressed_, e);
}

void PictureImage::mouseMoveEvent(QMouseEvent* e) {
    ReportMove(this, e);
}

void PictureImage::mouseReleaseEvent(QMouseEvent* e) {
    ReportRelease(this, leftPressed_, e);
}

void PictureImage::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click still counts as a press of its own, as on the desktop.
    mousePressEvent(e);
    emit doubleClicked();
}

EventLabel::EventLabel(QWidget* parent, const char* name, QRect geometry) : QLabel(parent) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(geometry);
    InstallAccessibleFactory();
}

void EventLabel::enterEvent(QEnterEvent*) {
    emit mouseEnter();
}
void EventLabel::leaveEvent(QEvent*) {
    emit mouseLeave();
}

void EventLabel::mousePressEvent(QMouseEvent* e) {
    ReportPress(this, leftPressed_, e);
}

void EventLabel::mouseMoveEvent(QMouseEvent* e) {
    ReportMove(this, e);
}

void EventLabel::mouseReleaseEvent(QMouseEvent* e) {
    ReportRelease(this, leftPressed_, e);
}

void EventLabel::setLink(bool on) {
    if (link_ == on)
        return;
    link_ = on;
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
    // An interface made before (when the text was set) was a label's: the
    // next one asked for is made as a link.
    if (QAccessible::isActive())
        QAccessible::deleteAccessibleInterface(
            QAccessible::uniqueId(QAccessible::queryAccessibleInterface(this)));
}

void EventLabel::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if (link_ && e->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        if (!e->isAutoRepeat())
            press();
        return;
    }
    // Other keys go on to the screen.
    e->ignore();
}

void EventLabel::focusInEvent(QFocusEvent* e) {
    QLabel::focusInEvent(e);
    update();
}

void EventLabel::focusOutEvent(QFocusEvent* e) {
    QLabel::focusOutEvent(e);
    update();
}

void EventLabel::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (link_ && hasFocus()) {
        QPainter p(this);
        DrawFocusMark(p, rect());
    }
}

} // namespace zunt::ui
