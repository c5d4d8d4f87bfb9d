// SPDX-License-Identifier: MIT
#include "screens/screen_frame.h"

namespace zunt {

// Builds one screen's title buttons, menus and tray icon, and passes requests to close menus or
// move to and from the tray on to them.
ScreenFrame::ScreenFrame(QWidget* screen, std::function<Language()> language)
    : QObject(screen), screen_(screen) {
    titleButtons = new ui::TitleButtons(screen, 594);
    menus = new ScreenMenus(screen, std::move(language));
    trayIcon = new ui::TrayIcon(screen);
}

bool ScreenFrame::CloseOpenMenu() {
    if (!menus->fileOpen() && !menus->moreOpen())
        return false;
    menus->CloseBoth();
    return true;
}

void ScreenFrame::HideToTray() {
    // Set only during the call, so hidingToTray() is true just for code that runs inside it.
    toTray_ = true;
    ui::HideToTray(screen_, trayIcon);
    toTray_ = false;
}

void ScreenFrame::RestoreFromTray() {
    ui::RestoreFromTray(screen_, trayIcon);
}

} // namespace zunt
