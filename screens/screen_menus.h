// SPDX-License-Identifier: MIT
#pragma once
// The File and More menus that the play and end screens share.
#include "core/types.h"

#include <QObject>
#include <functional>

class QWidget;

namespace zunt {

namespace ui {
class PictureImage;
} // namespace ui

// The File and More drop-down menus of the play and end screens, made of
// pictures: the File head at (8,3) and the More head at (75,3), each with a top
// edge, three items and a bottom edge. The tag of a head is 1 while its menu is
// open.
class ScreenMenus : public QObject {
    Q_OBJECT
public:
    // language: the screen's copy, read at every picture change.
    ScreenMenus(QWidget* screen, std::function<Language()> language);

    void OpenFileMenu();
    void CloseFileMenu();
    void OpenMoreMenu();
    void CloseMoreMenu();
    void CloseBoth() {
        CloseFileMenu();
        CloseMoreMenu();
    }
    bool fileOpen() const;
    bool moreOpen() const;
    // Clears the pictures of the six items (heads keep theirs).
    void ClearItemPictures();

    ui::PictureImage* fileHead = nullptr;
    ui::PictureImage* moreHead = nullptr;
    ui::PictureImage* fileTopEdge = nullptr;
    ui::PictureImage* newGameItem = nullptr;
    ui::PictureImage* hangFriendItem = nullptr;
    ui::PictureImage* exitItem = nullptr;
    ui::PictureImage* fileBottomEdge = nullptr;
    ui::PictureImage* moreTopEdge = nullptr;
    ui::PictureImage* highScoreItem = nullptr;
    ui::PictureImage* optionsItem = nullptr;
    ui::PictureImage* aboutItem = nullptr;
    ui::PictureImage* moreBottomEdge = nullptr;

signals:
    void newGameClicked();
    void hangFriendClicked();
    void exitClicked();
    void highScoreClicked();
    void aboutClicked();

private:
    void HeadPicture(ui::PictureImage* head, int state); // 0 normal, 1 hover, 2 open
    void onFileHeadPressed();
    void onMoreHeadPressed();
    void onFileHeadEntered();
    void onMoreHeadEntered();
    int base() const;

    std::function<Language()> language_;
};

} // namespace zunt
