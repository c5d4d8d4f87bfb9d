#include "toolkit/image_list.h"

#include "art/catalog.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <memory>

namespace zunt::ui {

const ImageList& ImageList::Get(const char* name) {
    static QHash<QString, std::shared_ptr<ImageList>> lists;
    auto it = lists.find(QString::fromLatin1(name));
    if (it == lists.end())
        it = lists.insert(QString::fromLatin1(name),
                          std::shared_ptr<ImageList>(new ImageList(name)));
    return *it.value();
}

ImageList::ImageList(const char* name) : name_(QString::fromLatin1(name)) {
    if (const art::ListSpec* entry = art::Find(name)) {
        count_ = entry->count;
        size_ = QSize(entry->width, entry->height);
    }
}

void ImageList::decode() const {
    decoded_ = true;
    const art::ListSpec* entry = art::Find(name_.toLatin1().constData());
    if (!entry)
        return;
    QImage strip(QStringLiteral(":/art/%1.jpg").arg(name_));
    const int cell = art::CellWidth(entry->width);
    for (int k = 0; k < entry->count; ++k) {
        if (!strip.isNull() && strip.width() >= (k * cell) + entry->width &&
            strip.height() >= entry->height) {
            frames_.push_back(
                QPixmap::fromImage(strip.copy(k * cell, 0, entry->width, entry->height)));
        } else {
            // A picture that did not come out of the build: a plain plate, so
            // the screen stays usable.
            QPixmap p(size());
            p.fill(QColor(0xF6, 0xD4, 0x97));
            QPainter painter(&p);
            painter.setPen(QColor(0x6B, 0x44, 0x20));
            painter.drawRect(0, 0, entry->width - 1, entry->height - 1);
            frames_.push_back(p);
        }
    }
}

QPixmap ImageList::frame(int k) const {
    if (!decoded_)
        decode();
    if (k < 0 || k >= frames_.size())
        return QPixmap();
    return frames_[k];
}

} // namespace zunt::ui
