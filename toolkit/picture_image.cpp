#include "toolkit/picture_image.h"

#include "toolkit/image_list.h"
#include "toolkit/text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

namespace zunt::ui {

namespace {

// Pictures as a screen reader meets them: named by their lettering or hint,
// buttons that can be pressed when they take clicks.
class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(PictureImage* w) : QAccessibleWidget(w) {}
    PictureImage* image() const { return static_cast<PictureImage*>(widget()); }
    QAccessible::Role role() const override {
        return image()->isClickable() ? QAccessible::Button : QAccessible::Graphic;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return image()->spokenName();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return image()->isClickable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && image()->isClickable() && image()->isEnabled())
            emit image()->clicked();
    }
};

// A label that shows a masked word reads it out place by place.
class SpelledWordAccessible : public QAccessibleWidget {
public:
    explicit SpelledWordAccessible(EventLabel* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return SpokenWord(static_cast<EventLabel*>(widget())->text());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String(PictureImage::staticMetaObject.className()))
        return new PictureAccessible(static_cast<PictureImage*>(object));
    // Other labels are left to the toolkit's own label interface.
    if (className == QLatin1String(EventLabel::staticMetaObject.className()) &&
        static_cast<EventLabel*>(object)->spellsWord())
        return new SpelledWordAccessible(static_cast<EventLabel*>(object));
    return nullptr;
}

void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleFactory);
        return true;
    }();
    (void)installed;
}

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
    return isSignalConnected(QMetaMethod::fromSignal(&PictureImage::clicked)) &&
           !testAttribute(Qt::WA_TransparentForMouseEvents);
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

} // namespace zunt::ui
