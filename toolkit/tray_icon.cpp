// SPDX-License-Identifier: MIT
#include "toolkit/tray_icon.h"

#include "toolkit/image_list.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace zunt::ui {

// Builds the pop-up menu at once but the system icon only on the first show, and turns menu
// choices and double clicks into two signals. The owner connects to those signals and does the
// restoring or exiting itself. The menu has no parent, since a QMenu accepts only a widget as one.
TrayIcon::TrayIcon(QObject* parent, const char* name) : QObject(parent) {
    setObjectName(QString::fromLatin1(name));
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("trayMenu"));
    restore_ = menu_->addAction(QStringLiteral("Restore"));
    restore_->setObjectName(QStringLiteral("restoreAction"));
    exit_ = menu_->addAction(QStringLiteral("Exit"));
    exit_->setObjectName(QStringLiteral("exitAction"));
    connect(restore_, &QAction::triggered, this, &TrayIcon::restoreRequested);
    connect(exit_, &QAction::triggered, this, &TrayIcon::exitRequested);
}

// The system icon does not own its context menu, so it is deleted here; the icon goes later, as a
// child of this object.
TrayIcon::~TrayIcon() {
    delete menu_;
}

bool TrayIcon::Available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show() {
    if (!icon_) {
        icon_ = new QSystemTrayIcon(this);
        icon_->setIcon(QIcon(ImageList::Get("TrayIcon").frame(0)));
        icon_->setToolTip(QStringLiteral("ZUNT"));
        icon_->setContextMenu(menu_);
        connect(icon_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) {
                    if (r == QSystemTrayIcon::DoubleClick)
                        emit restoreRequested();
                });
    }
    icon_->show();
    shown_ = true;
}

// Before the first show there is no icon, and only the flag is cleared.
void TrayIcon::hide() {
    if (icon_)
        icon_->hide();
    shown_ = false;
}

} // namespace zunt::ui
