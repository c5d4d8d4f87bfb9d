// SPDX-License-Identifier: MIT
#pragma once
// A screen's icon in the notification area with its pop-up menu "Restore"
// and "Exit".
#include <QObject>

class QSystemTrayIcon;
class QMenu;
class QAction;

namespace zunt::ui {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent, const char* name = "trayIcon");
    ~TrayIcon() override;

    void show();
    void hide();
    bool isShown() const { return shown_; }
    // Whether the desktop has a notification area to show the icon in.
    static bool Available();

    QAction* restoreItem() const { return restore_; }
    QAction* exitItem() const { return exit_; }

signals:
    // A double click on the icon or its "Restore" item.
    void restoreRequested();
    void exitRequested();

private:
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* restore_ = nullptr;
    QAction* exit_ = nullptr;
    bool shown_ = false;
};

} // namespace zunt::ui
