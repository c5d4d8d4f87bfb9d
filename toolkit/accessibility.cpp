// SPDX-License-Identifier: MIT
#include "toolkit/accessibility.h"

#include "toolkit/borderless_form.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

namespace zunt::ui {

namespace {

// Pictures as a screen reader meets them: named by their lettering or hint,
// buttons that can be pressed when they take clicks.
class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(PictureImage* w) : QAccessibleWidget(w) {}
    PictureImage* image() const { return static_cast<PictureImage*>(widget()); }
    // Worked out on each query, so a picture that starts or stops taking clicks changes role
    // without a new interface.
    QAccessible::Role role() const override {
        return image()->isClickable() ? QAccessible::Button : QAccessible::Graphic;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return image()->spokenName();
        return QAccessibleWidget::text(t);
    }
    // Replaces the base list, which would offer setting the focus on a focusable widget.
    QStringList actionNames() const override {
        return image()->isClickable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            image()->press();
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

// A label that is a link: named by its accessible name (the words around
// it with it) or its text, and pressed as it is clicked.
class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(EventLabel* w) : QAccessibleWidget(w, QAccessible::Link) {}
    EventLabel* label() const { return static_cast<EventLabel*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return label()->accessibleName().isEmpty() ? label()->text()
                                                       : label()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && label()->isEnabled())
            label()->press();
    }
};

// What Announce shows: a point of its window that draws nothing and takes
// no input, a notification for a screen reader.
class Notice : public QWidget {
public:
    explicit Notice(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("notice"));
        setGeometry(0, 0, 1, 1);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setProperty("zuntNotice", true);
    }
};

class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? widget()->accessibleName() : QString();
    }
};

// One row of a ReadingList.
class ReadingRow : public QWidget {
public:
    using QWidget::QWidget;
};

class ListAccessible : public QAccessibleWidget {
public:
    ListAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        // Other kinds of text stay empty instead of falling back to the base class.
        return QString();
    }
};

// Shared by HideFromScreenReader, which sets it, and FormChildren, which reads it. A widget
// without the property yields an invalid variant, which counts as false.
const char* const HiddenProperty = "zuntHiddenFromScreenReader";

// A window's children as the reader meets them: those hidden from it left out.
class FormChildren {
public:
    // Takes direct children only, in QObject order. isHidden concerns the widget's own state, so
    // hiding the form does not empty the list.
    static QList<QWidget*> Of(const QWidget* form) {
        QList<QWidget*> out;
        for (QObject* o : form->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && !w->isHidden() && !w->property(HiddenProperty).toBool())
                out << w;
        }
        return out;
    }
};

// A screen is a frame, a dialog a dialog, the message box an alert; each is
// named by its window title, and the box's text is its description.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(BorderlessForm* w) : QAccessibleWidget(w) {}
    BorderlessForm* form() const { return static_cast<BorderlessForm*>(widget()); }
    QAccessible::Role role() const override {
        switch (form()->kind()) {
        case BorderlessForm::Kind::Screen:
            return QAccessible::Window;
        case BorderlessForm::Kind::Dialog:
            return QAccessible::Dialog;
        case BorderlessForm::Kind::Alert:
            return QAccessible::AlertMessage;
        }
        // Reached only by a value outside the enumeration; the switch has no default.
        return QAccessible::Window;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return form()->windowTitle();
        if (t == QAccessible::Description)
            return form()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
    // This, child and indexOfChild must use the same filtered list, or their indexes disagree.
    // With three children and the second marked hidden, the count is 2 and child(1) is the third
    // widget.
    int childCount() const override { return static_cast<int>(FormChildren::Of(widget()).size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = FormChildren::Of(widget());
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children[index])
                   : nullptr;
    }
    // Gives -1 for null and for a widget the filter leaves out.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(FormChildren::Of(widget()).indexOf(child->object())) : -1;
    }
};

// The field outside the visible area that takes the keys: a panel named by
// what the keys do there, not a text field holding a stray letter.
// One that stands for the button Enter presses is met as that button.
class KeyCatcherAccessible : public QAccessibleWidget {
public:
    explicit KeyCatcherAccessible(KeyCatcher* w) : QAccessibleWidget(w, QAccessible::Pane) {}
    KeyCatcher* catcher() const { return static_cast<KeyCatcher*>(widget()); }
    PictureImage* button() const { return qobject_cast<PictureImage*>(catcher()->standsFor()); }
    QAccessible::Role role() const override {
        return button() ? QAccessible::Button : QAccessible::Pane;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return button() ? button()->spokenName() : widget()->accessibleName();
        if (t == QAccessible::Description)
            return widget()->accessibleDescription();
        return QString();
    }
    QStringList actionNames() const override {
        return button() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (PictureImage* b = button(); b && action == pressAction())
            b->press();
    }
};

// An exact match also serves subclasses, because Qt repeats the query with each base class name
// until an interface is found.
template <class T> bool Is(const QString& className) {
    return className == QLatin1String(T::staticMetaObject.className());
}

QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (Is<PictureImage>(className))
        return new PictureAccessible(static_cast<PictureImage*>(object));
    // Other labels are left to the toolkit's own label interface.
    if (Is<EventLabel>(className) && static_cast<EventLabel*>(object)->spellsWord())
        return new SpelledWordAccessible(static_cast<EventLabel*>(object));
    if (Is<EventLabel>(className) && static_cast<EventLabel*>(object)->isLink())
        return new LinkAccessible(static_cast<EventLabel*>(object));
    if (Is<BorderlessForm>(className))
        return new FormAccessible(static_cast<BorderlessForm*>(object));
    if (Is<KeyCatcher>(className))
        return new KeyCatcherAccessible(static_cast<KeyCatcher*>(object));
    if (Is<ReadingList>(className))
        return new ListAccessible(static_cast<QWidget*>(object), QAccessible::List);
    if (object->property("zuntNotice").toBool())
        return new NoticeAccessible(static_cast<QWidget*>(object));
    if (object->property("zuntReadingRow").toBool())
        return new ListAccessible(static_cast<QWidget*>(object), QAccessible::ListItem);
    return nullptr;
}

// The events a screen reader hears, as they go out. A page's field tells of
// its caret before it tells of its focus; a reader that hears the caret
// first takes the field as known and then says nothing of the focus, so the
// player would never hear which field the Tab reached. A caret moving in a
// control that has not (yet) told of its focus is no news and is left out.
QAccessible::UpdateHandler g_previousUpdateHandler = nullptr;
QPointer<QObject> g_lastFocused;

void SendOnward(QAccessibleEvent* event);

// The toolkit tells a reader the characters typed into a password field
// in its text events: they are not sent, and nothing of a password is
// spoken.
bool IsPasswordTextEvent(QAccessibleEvent* event) {
    switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::ValueChanged:
        break;
    default:
        return false;
    }
    QAccessibleInterface* iface = event->accessibleInterface();
    return iface && iface->state().passwordEdit;
}

void FilterUpdate(QAccessibleEvent* event) {
    if (event->type() == QAccessible::Focus)
        g_lastFocused = event->object();
    else if (event->type() == QAccessible::TextCaretMoved && event->object() != g_lastFocused)
        return;
    if (IsPasswordTextEvent(event))
        return;
    SendOnward(event);
}

void SendOnward(QAccessibleEvent* event) {
    if (g_previousUpdateHandler) {
        g_previousUpdateHandler(event);
        return;
    }
    // Through the platform's own handling, which answers when no handler is set.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(FilterUpdate);
}

} // namespace

void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleFactory);
        g_previousUpdateHandler = QAccessible::installUpdateHandler(FilterUpdate);
        return true;
    }();
    (void)installed;
}

// Takes effect for direct children of a BorderlessForm, where FormChildren looks for the mark.
void HideFromScreenReader(QWidget* w) {
    w->setProperty(HiddenProperty, true);
}

void Announce(QWidget* window, const QString& text) {
    if (!QAccessible::isActive())
        return; // no reader listens
    QWidget* notice = nullptr;
    for (QWidget* w :
         window->findChildren<QWidget*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly))
        if (w->property("zuntNotice").toBool())
            notice = w;
    if (!notice)
        notice = new Notice(window);
    notice->hide();
    notice->setAccessibleName(text);
    notice->show();
}

void ShowToScreenReader(QWidget* w) {
    w->setProperty(HiddenProperty, false);
}

bool IsHiddenFromScreenReader(const QWidget* w) {
    return w->property(HiddenProperty).toBool();
}

ReadingList::ReadingList(QWidget* parent, const char* name, QRect geometry, int rows, int rowHeight)
    : QWidget(parent) {
    InstallAccessibleFactory();
    // Must precede the loop, which builds the row names from it.
    setObjectName(QString::fromLatin1(name));
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int k = 0; k < rows; ++k) {
        auto* row = new ReadingRow(this);
        // Names count from 1 while indexes count from 0: in a list named "Scores" with rowHeight
        // 20, k = 2 gives "ScoresRow3" at y = 40.
        row->setObjectName(QStringLiteral("%1Row%2").arg(objectName()).arg(k + 1));
        row->setProperty("zuntReadingRow", true);
        row->setGeometry(0, k * rowHeight, geometry.width(), rowHeight);
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The list owns the rows as their Qt parent; the vector only points at them.
        rows_.push_back(row);
    }
}

// An index out of range is ignored. The text lives in the row's accessible name, where
// ListAccessible and rowText find it.
void ReadingList::setRowText(int k, const QString& text) {
    if (k >= 0 && k < rowCount())
        rows_[static_cast<std::size_t>(k)]->setAccessibleName(text);
}

QString ReadingList::rowText(int k) const {
    return k >= 0 && k < rowCount() ? rows_[static_cast<std::size_t>(k)]->accessibleName()
                                    : QString();
}

} // namespace zunt::ui
