// SPDX-License-Identifier: MIT
#include "screens/screen_menus.h"

#include "toolkit/image_list.h"
#include "toolkit/picture_image.h"

namespace zunt {

namespace {

// Draws two drop-down menus from picture widgets and turns mouse and key events on them into menu
// changes and signals. A head's tag holds the open state, which the event handlers read to choose
// a picture and to decide whether to open, close or switch. The handlers close one menu whenever
// they open the other, while the public open and close methods for a single menu leave the other
// alone. Frames of heads and items start from a language offset asked for at each redraw, so a new
// language shows only once something is drawn again.
void Show(ui::PictureImage* image, const char* list, int k) {
    image->clearPicture();
    image->copyFrame(ui::ImageList::Get(list), k);
}

} // namespace

ScreenMenus::ScreenMenus(QWidget* screen, std::function<Language()> language)
    : QObject(screen), language_(std::move(language)) {
    fileHead = new ui::PictureImage(screen, "fileHead", QRect(8, 3, 56, 23));
    moreHead = new ui::PictureImage(screen, "moreHead", QRect(75, 3, 56, 23));
    // The pieces stack without gaps below the heads, which end at 3 + 23 = 26: the File edge fills
    // 26 to 39, the items start at 39, 64 and 89, and the bottom edge runs from 114 to 128. The
    // More column also ends at 128, so a changed height must be made up in the pieces below it.
    fileTopEdge = new ui::PictureImage(screen, "fileTopEdge", QRect(14, 26, 135, 13));
    newGameItem = new ui::PictureImage(screen, "newGameItem", QRect(14, 39, 135, 25));
    hangFriendItem = new ui::PictureImage(screen, "hangFriendItem", QRect(14, 64, 135, 25));
    exitItem = new ui::PictureImage(screen, "exitItem", QRect(14, 89, 135, 25));
    fileBottomEdge = new ui::PictureImage(screen, "fileBottomEdge", QRect(14, 114, 135, 14));
    moreTopEdge = new ui::PictureImage(screen, "moreTopEdge", QRect(75, 26, 135, 12));
    highScoreItem = new ui::PictureImage(screen, "highScoreItem", QRect(75, 38, 135, 25));
    optionsItem = new ui::PictureImage(screen, "optionsItem", QRect(75, 63, 135, 25));
    aboutItem = new ui::PictureImage(screen, "aboutItem", QRect(75, 88, 135, 25));
    moreBottomEdge = new ui::PictureImage(screen, "moreBottomEdge", QRect(75, 113, 135, 15));
    fileTopEdge->copyFrame(ui::ImageList::Get("FileStart"), 0);
    fileBottomEdge->copyFrame(ui::ImageList::Get("FileEnd"), 0);
    moreTopEdge->copyFrame(ui::ImageList::Get("MoreStart"), 0);
    moreBottomEdge->copyFrame(ui::ImageList::Get("MoreEnd"), 0);
    // Only the edges have a picture so far. Heads get theirs at the first hover, leave, open or
    // close, and items when a head opens their menu.
    for (auto* piece : {fileTopEdge, newGameItem, hangFriendItem, exitItem, fileBottomEdge,
                        moreTopEdge, highScoreItem, optionsItem, aboutItem, moreBottomEdge})
        piece->hide();
    for (auto* item :
         {fileHead, moreHead, newGameItem, hangFriendItem, exitItem, highScoreItem, aboutItem})
        item->setCursor(Qt::PointingHandCursor);

    connect(fileHead, &ui::PictureImage::mouseDown, this, &ScreenMenus::onFileHeadPressed);
    connect(moreHead, &ui::PictureImage::mouseDown, this, &ScreenMenus::onMoreHeadPressed);
    // A key or a screen reader presses a head as the mouse does.
    connect(fileHead, &ui::PictureImage::triggered, this, &ScreenMenus::onFileHeadPressed);
    connect(moreHead, &ui::PictureImage::triggered, this, &ScreenMenus::onMoreHeadPressed);
    connect(fileHead, &ui::PictureImage::mouseEnter, this, &ScreenMenus::onFileHeadEntered);
    connect(moreHead, &ui::PictureImage::mouseEnter, this, &ScreenMenus::onMoreHeadEntered);
    // An open head keeps its open picture when the pointer moves off it to the items.
    connect(fileHead, &ui::PictureImage::mouseLeave, this, [this] {
        if (!fileOpen())
            HeadPicture(fileHead, 0);
    });
    connect(moreHead, &ui::PictureImage::mouseLeave, this, [this] {
        if (!moreOpen())
            HeadPicture(moreHead, 0);
    });

    // Items: list, normal and hover pictures (English; Bulgarian + 6).
    struct Item {
        ui::PictureImage* image;
        const char* list;
        int normal, hover;
    };
    for (Item it : {Item{newGameItem, "FileItems", 0, 3}, Item{hangFriendItem, "FileItems", 1, 4},
                    Item{exitItem, "FileItems", 2, 5}, Item{highScoreItem, "MoreItems", 0, 1},
                    Item{aboutItem, "MoreItems", 4, 5}}) {
        // The lambda holds its own copy of the item, because the loop variable is gone when the
        // event comes, and asks for the language only then. Hovering over exitItem shows frame 5
        // in English and 6 + 5 = 11 in Bulgarian.
        connect(it.image, &ui::PictureImage::mouseEnter, this,
                [this, it] { Show(it.image, it.list, base() + it.hover); });
        connect(it.image, &ui::PictureImage::mouseLeave, this,
                [this, it] { Show(it.image, it.list, base() + it.normal); });
    }
    // The options item has no hover picture and no action here.
    connect(newGameItem, &ui::PictureImage::clicked, this, &ScreenMenus::newGameClicked);
    connect(hangFriendItem, &ui::PictureImage::clicked, this, &ScreenMenus::hangFriendClicked);
    connect(exitItem, &ui::PictureImage::clicked, this, &ScreenMenus::exitClicked);
    connect(highScoreItem, &ui::PictureImage::clicked, this, &ScreenMenus::highScoreClicked);
    connect(aboutItem, &ui::PictureImage::clicked, this, &ScreenMenus::aboutClicked);
}

int ScreenMenus::base() const {
    return language_() == Language::Bulgarian ? 6 : 0;
}

bool ScreenMenus::fileOpen() const {
    return fileHead->tag == 1;
}
bool ScreenMenus::moreOpen() const {
    return moreHead->tag == 1;
}

// Each language has three File frames followed by three More frames, so the open More head in
// Bulgarian is 6 + 3 + 2 = 11.
void ScreenMenus::HeadPicture(ui::PictureImage* head, int state) {
    Show(head, "MenuHeads", base() + (head == moreHead ? 3 : 0) + state);
}

// Does not set the item pictures: the head handlers call FileItemsNormal afterwards, or an item
// could still show an old hover picture or language.
void ScreenMenus::OpenFileMenu() {
    fileHead->tag = 1;
    HeadPicture(fileHead, 2);
    for (auto* piece : {fileTopEdge, newGameItem, hangFriendItem, exitItem, fileBottomEdge}) {
        piece->show();
        // The two columns overlap between x 75 and 149, so the opened one must come to the front.
        piece->raise();
    }
}

// On a closed menu this only redraws the head as normal, which also removes a hover picture.
void ScreenMenus::CloseFileMenu() {
    fileHead->tag = 0;
    HeadPicture(fileHead, 0);
    for (auto* piece : {fileTopEdge, newGameItem, hangFriendItem, exitItem, fileBottomEdge})
        piece->hide();
}

void ScreenMenus::OpenMoreMenu() {
    moreHead->tag = 1;
    HeadPicture(moreHead, 2);
    for (auto* piece : {moreTopEdge, highScoreItem, optionsItem, aboutItem, moreBottomEdge}) {
        piece->show();
        piece->raise();
    }
}

void ScreenMenus::CloseMoreMenu() {
    moreHead->tag = 0;
    HeadPicture(moreHead, 0);
    for (auto* piece : {moreTopEdge, highScoreItem, optionsItem, aboutItem, moreBottomEdge})
        piece->hide();
}

// The File menu opens with its items at their normal pictures.
static void FileItemsNormal(ScreenMenus& m, int base) {
    Show(m.newGameItem, "FileItems", base + 0);
    Show(m.hangFriendItem, "FileItems", base + 1);
    Show(m.exitItem, "FileItems", base + 2);
}

static void MoreItemsNormal(ScreenMenus& m, int base) {
    Show(m.highScoreItem, "MoreItems", base + 0);
    Show(m.optionsItem, "MoreItems", base + 2);
    Show(m.aboutItem, "MoreItems", base + 4);
}

// Toggles the menu. The other menu may still be open when a key triggers the head, since no mouse
// entry has switched menus before, so it is closed here too.
void ScreenMenus::onFileHeadPressed() {
    if (fileOpen()) {
        CloseFileMenu();
        return;
    }
    OpenFileMenu();
    CloseMoreMenu();
    FileItemsNormal(*this, base());
}

void ScreenMenus::onMoreHeadPressed() {
    if (moreOpen()) {
        CloseMoreMenu();
        return;
    }
    OpenMoreMenu();
    CloseFileMenu();
    MoreItemsNormal(*this, base());
}

// Moving from one open menu's head onto the other switches menus.
void ScreenMenus::onFileHeadEntered() {
    if (!fileOpen())
        HeadPicture(fileHead, 1);
    // OpenFileMenu replaces the hover picture just drawn with the open one. With both menus
    // closed, entering a head opens nothing.
    if (moreOpen()) {
        CloseMoreMenu();
        OpenFileMenu();
        FileItemsNormal(*this, base());
    }
}

void ScreenMenus::onMoreHeadEntered() {
    if (!moreOpen())
        HeadPicture(moreHead, 1);
    if (fileOpen()) {
        CloseFileMenu();
        OpenMoreMenu();
        MoreItemsNormal(*this, base());
    }
}

// Open state and visibility stay as they are; an item is drawn again by a hover, a leave or the
// next opening through a head.
void ScreenMenus::ClearItemPictures() {
    for (auto* item :
         {newGameItem, hangFriendItem, exitItem, highScoreItem, optionsItem, aboutItem})
        item->clearPicture();
}

} // namespace zunt
