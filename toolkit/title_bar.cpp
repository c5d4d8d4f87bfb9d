// SPDX-License-Identifier: MIT
#include "toolkit/title_bar.h"

#include "toolkit/borderless_form.h"
#include "toolkit/image_list.h"
#include "toolkit/picture_image.h"
#include "toolkit/tray_icon.h"

#include <QApplication>

namespace zunt::ui {

namespace {

// Draws the three title-bar buttons by swapping frames of one shared image list, and moves a
// screen to and from the tray. TitleButtons wires only the pictures; what a click does is left to
// whoever connects to the images. HideToTray and RestoreFromTray are a pair and expect the same
// screen and icon.
void ShowFrame(PictureImage* image, int k) {
    image->clearPicture();
    image->copyFrame(ImageList::Get("TitleBar"), k);
}

} // namespace

TitleButtons::TitleButtons(QWidget* screen, int left) : QObject(screen) {
    tray = new PictureImage(screen, "trayImage", QRect(left, 0, 28, 26));
    minimise = new PictureImage(screen, "minimiseImage", QRect(left + 28, 0, 28, 26));
    close = new PictureImage(screen, "closeImage", QRect(left + 56, 0, 28, 26));
    struct Frames {
        PictureImage* image;
        int normal, over, pressed;
    };
    // Frames are listed as normal, over, pressed; the list's order differs by button, so minimise
    // has 2 for over and 1 for pressed. The lambdas copy f, which ends with each pass of the loop.
    for (Frames f : {Frames{tray, 3, 4, 5}, Frames{minimise, 0, 2, 1}, Frames{close, 6, 8, 7}}) {
        connect(f.image, &PictureImage::mouseEnter, this, [f] { ShowFrame(f.image, f.over); });
        connect(f.image, &PictureImage::mouseLeave, this, [f] { ShowFrame(f.image, f.normal); });
        connect(f.image, &PictureImage::mouseDown, this, [f] { ShowFrame(f.image, f.pressed); });
    }
}

// The constructor sets no picture or hint, so this must run before the buttons first show, and
// again when the language changes.
void TitleButtons::reset(Language language) {
    ShowFrame(tray, 3);
    ShowFrame(minimise, 0);
    ShowFrame(close, 6);
    const bool bg = language == Language::Bulgarian;
    tray->setHint(bg ? QString::fromUtf8("Скрий") : QStringLiteral("Minimize to SysTry"));
    minimise->setHint(bg ? QString::fromUtf8("Минимизирай") : QStringLiteral("Minimize"));
    close->setHint(bg ? QString::fromUtf8("Затвори") : QStringLiteral("Close"));
}

void MinimiseProgram() {
    BorderlessForm::MinimiseAll();
}

void HideToTray(QWidget* screen, TrayIcon* icon) {
    if (!TrayIcon::Available()) {
        screen->showMinimized();
        return;
    }
    // The icon comes first, so a way back exists before the screen disappears.
    icon->show();
    screen->hide();
}

void RestoreFromTray(QWidget* screen, TrayIcon* icon) {
    // Back as the active window, so that the player's keys reach it.
    if (auto* form = qobject_cast<BorderlessForm*>(screen))
        form->showActive();
    else
        screen->show();
    icon->hide();
}

} // namespace zunt::ui
