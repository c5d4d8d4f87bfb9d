// SPDX-License-Identifier: MIT
#pragma once
// The chrome of the three large screens: the title-bar images (hide to the
// tray, minimise, close) with their pictures and hints, minimising the
// program, and hiding a screen to the tray.
#include "core/types.h"

#include <QObject>

class QWidget;

namespace zunt::ui {

class PictureImage;
class TrayIcon;

class TitleButtons : public QObject {
    Q_OBJECT
public:
    // left: the x of the tray image; the three images stand 28 pixels apart.
    // The images are trayImage, minimiseImage and closeImage on every screen.
    TitleButtons(QWidget* screen, int left);
    // Normal pictures 3, 0, 6 and the hints in the language.
    void reset(Language language);

    PictureImage* tray = nullptr;
    PictureImage* minimise = nullptr;
    PictureImage* close = nullptr;
};

// Minimises every visible screen of the program; restoring one of them
// brings all of them back.
void MinimiseProgram();

// Hides the screen and shows its tray icon. Without a notification area the
// screen is minimised instead: a hidden window could not come back.
void HideToTray(QWidget* screen, TrayIcon* icon);
// Shows the screen again and hides its tray icon.
void RestoreFromTray(QWidget* screen, TrayIcon* icon);

} // namespace zunt::ui
