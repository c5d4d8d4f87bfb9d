// SPDX-License-Identifier: MIT
#pragma once
// The frame that the play and end screens share: the title-bar images (to
// the tray, minimise, close), the File and More menus and the tray icon,
// wired once.
#include "core/types.h"
#include "screens/screen_menus.h"
#include "toolkit/picture_image.h"
#include "toolkit/title_bar.h"
#include "toolkit/tray_icon.h"

#include <QObject>
#include <functional>

namespace zunt {

class ScreenFrame : public QObject {
    Q_OBJECT
public:
    // language: the screen's copy, read at every picture change and by reset().
    ScreenFrame(QWidget* screen, std::function<Language()> language);

    // Makes the frame's controls the screen's own members, by the names both
    // screens give them, and sends the clicks on the title bar, the menu
    // items and the tray icon to the screen's handlers of the same names.
    template <class Screen> void Wire(Screen* screen);

    // The title-bar images' normal pictures and hints in the language.
    void reset(Language language) { titleButtons->reset(language); }
    // Esc: an open menu is closed first; true when one was.
    bool CloseOpenMenu();
    // The screen hides to the tray (a hiding that is no hand-over), and
    // comes back from it as the active window.
    void HideToTray();
    void RestoreFromTray();
    bool hidingToTray() const { return toTray_; }

    ui::TitleButtons* titleButtons = nullptr;
    ScreenMenus* menus = nullptr;
    ui::TrayIcon* trayIcon = nullptr;

private:
    QWidget* screen_;
    bool toTray_ = false;
};

template <class Screen> void ScreenFrame::Wire(Screen* screen) {
    screen->trayImage = titleButtons->tray;
    screen->minimiseImage = titleButtons->minimise;
    screen->closeImage = titleButtons->close;
    screen->fileHead = menus->fileHead;
    screen->moreHead = menus->moreHead;
    screen->newGameItem = menus->newGameItem;
    screen->hangFriendItem = menus->hangFriendItem;
    screen->exitItem = menus->exitItem;
    screen->highScoreItem = menus->highScoreItem;
    screen->optionsItem = menus->optionsItem;
    screen->aboutItem = menus->aboutItem;
    screen->trayIcon = trayIcon;
    connect(titleButtons->tray, &ui::PictureImage::clicked, screen, &Screen::onToTrayClicked);
    connect(titleButtons->minimise, &ui::PictureImage::clicked, screen, &Screen::onMinimiseClicked);
    connect(titleButtons->close, &ui::PictureImage::clicked, screen, &Screen::onCloseClicked);
    connect(menus, &ScreenMenus::newGameClicked, screen, &Screen::onNewGameClicked);
    connect(menus, &ScreenMenus::hangFriendClicked, screen, &Screen::onHangFriendClicked);
    connect(menus, &ScreenMenus::exitClicked, screen, &Screen::onExitClicked);
    connect(menus, &ScreenMenus::highScoreClicked, screen, &Screen::onHighScoreClicked);
    connect(menus, &ScreenMenus::aboutClicked, screen, &Screen::onAboutClicked);
    connect(trayIcon, &ui::TrayIcon::restoreRequested, screen, &Screen::onRestoreRequested);
    connect(trayIcon, &ui::TrayIcon::exitRequested, screen, &Screen::onExitClicked);
}

} // namespace zunt
