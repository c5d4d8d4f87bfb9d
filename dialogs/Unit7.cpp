#include "dialogs/Unit7.h"

#include "app/Main.h"
#include "app/program.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"

#include <QLabel>

namespace zunt {

namespace {
const char* const Buttons = "BoxButtons";
bool OneButtonCode(const std::string& c) {
    return c == "terminate0" || c == "terminate1" || c == "F1;1B" || c == "F3" || c == "NoNet";
}
} // namespace

TForm7::TForm7(Program& program) : BorderlessForm("TForm7", QSize(389, 259)), program_(program) {
    Image0 = new ui::PictureImage(this, "Image0", QRect(0, 0, 389, 259));
    Image0->copyFrame(ui::ImageList::Get("BoxBackground"), 0);
    auto* right = new ui::PictureImage(this, "Image4", QRect(387, 0, 2, 259));
    right->copyFrame(ui::ImageList::Get("Line"), 0);
    right->setMouseTransparent(true);
    auto* bottom = new ui::PictureImage(this, "Image5", QRect(0, 257, 389, 2));
    bottom->copyFrame(ui::ImageList::Get("Line"), 0);
    bottom->setMouseTransparent(true);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(0, 100, 392, 69);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(false);
    Label1->setFont(ui::LabelFont(13, true));
    Label1->setStyleSheet("color: #4A2A12; background: transparent;");

    Image1 = new ui::PictureImage(this, "Image1", QRect(38, 191, 139, 32));
    Image2 = new ui::PictureImage(this, "Image2", QRect(216, 191, 139, 32));
    Image3 = new ui::PictureImage(this, "Image3", QRect(128, 191, 139, 32));
    for (auto* b : {Image1, Image2, Image3})
        b->setCursor(Qt::PointingHandCursor);

    const auto& list = ui::ImageList::Get(Buttons);
    struct Frames {
        ui::PictureImage* image;
        int english, bulgarian;
    };
    for (Frames f : {Frames{Image1, 0, 12}, Frames{Image2, 3, 15}, Frames{Image3, 6, 9}}) {
        connect(f.image, &ui::PictureImage::mouseEnter, this,
                [this, f, &list] { f.image->copyFrame(list, languageBase(f.english, f.bulgarian) + 1); });
        connect(f.image, &ui::PictureImage::mouseLeave, this,
                [this, f, &list] { f.image->copyFrame(list, languageBase(f.english, f.bulgarian)); });
        connect(f.image, &ui::PictureImage::mouseDown, this, [this, f, &list] {
            f.image->copyFrame(list, languageBase(f.english, f.bulgarian) + 2);
        });
    }
    connect(Image1, &ui::PictureImage::clicked, this, &TForm7::Image1Click);
    connect(Image2, &ui::PictureImage::clicked, this, &TForm7::Image2Click);
    connect(Image3, &ui::PictureImage::clicked, this, &TForm7::Image3Click);

    Edit1 = new ui::KeyCatcher(this, "Edit1", QPoint(700, 232));
    connect(Edit1, &ui::KeyCatcher::keyPress, this, &TForm7::Edit1KeyPress);

    connect(this, &BorderlessForm::activated, this, &TForm7::FormActivate);
    connect(this, &BorderlessForm::deactivated, this, &TForm7::FormDeactivate);
}

int TForm7::languageBase(int english, int bulgarian) const {
    return language_ == Language::Bulgarian ? bulgarian : english;
}

Bytes TForm7::text() const { return ui::ToCp1251(Label1->text()); }

void TForm7::setText(const Bytes& text) { Label1->setText(ui::FromCp1251(text)); }

void TForm7::RaiseMessageBox(const Bytes& text, const std::string& code, const QWidget* raiser,
                             int dx, int dy, std::initializer_list<QWidget*> disable,
                             std::optional<int> raiserMark) {
    setText(text);
    code_ = code;
    if (raiserMark)
        Image0->tag = *raiserMark;
    placeAt(raiser->x() + dx, raiser->y() + dy);
    showActive();
    for (QWidget* w : disable)
        w->setEnabled(false);
}

void TForm7::FormActivate() {
    Edit1->setFocus(Qt::ActiveWindowFocusReason);
    Image1->clearPicture();
    Image2->clearPicture();
    Image3->clearPicture();
    if (auto l = program_.CurrentLanguage())
        language_ = *l;
    const auto& list = ui::ImageList::Get(Buttons);
    Image1->copyFrame(list, languageBase(0, 12));
    Image2->copyFrame(list, languageBase(3, 15));
    Image3->copyFrame(list, languageBase(6, 9));
    if (OneButtonCode(code_)) {
        Image1->hide();
        Image2->hide();
        Image3->show();
    }
}

void TForm7::FormDeactivate() { Image0->tag = 0; }

void TForm7::Edit1KeyPress(unsigned char key) {
    if (key != 13 && key != 27)
        return;
    if (Image3->isVisible())
        Image3Click();
    else if (key == 13)
        Image1Click();
    else
        Image2Click();
}

void TForm7::Image1Click() {}

void TForm7::Image2Click() {}

void TForm7::Image3Click() {
    if (code_ == "terminate0") {
        program_.EndWithoutWriting();
    } else if (code_ == "terminate1") {
        program_.OrderlyExit();
    } else if (code_ == "F1;1B" || code_ == "NoNet") {
        program_.form1->setEnabled(true);
        hide();
    }
}

} // namespace zunt
