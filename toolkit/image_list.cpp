// SPDX-License-Identifier: MIT
#include "toolkit/image_list.h"

#include "art/catalog.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <memory>

namespace zunt::ui {

namespace {

// The lettering of every frame, written by the picture generator beside the
// strips: one line "list<TAB>frame<TAB>text" per lettered frame.
const QHash<QString, QString>& Captions() {
    // Read once, at the first call; if the resource cannot be opened, the map stays empty and
    // every caption is empty.
    static const QHash<QString, QString> captions = [] {
        QHash<QString, QString> map;
        QFile f(QStringLiteral(":/art/captions.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return map;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // The piece after a final line break, or a line with a tab too many, does not give
            // three cells and is skipped.
            const QList<QByteArray> cells = line.split('\t');
            if (cells.size() == 3)
                map.insert(QString::fromLatin1(cells[0] + ':' + cells[1]),
                           QString::fromUtf8(cells[2]));
        }
        return map;
    }();
    return captions;
}

} // namespace

// The hash holds pointers and drops no entry, so a returned reference stays valid when later
// insertions move the hash's contents.
const ImageList& ImageList::Get(const char* name) {
    static QHash<QString, std::shared_ptr<ImageList>> lists;
    auto it = lists.find(QString::fromLatin1(name));
    if (it == lists.end())
        it = lists.insert(QString::fromLatin1(name),
                          std::shared_ptr<ImageList>(new ImageList(name)));
    return *it.value();
}

// Reads only the catalog entry; a name it lacks leaves a list of count 0.
ImageList::ImageList(const char* name) : name_(QString::fromLatin1(name)) {
    if (const art::ListSpec* entry = art::Find(name)) {
        count_ = entry->count;
        size_ = QSize(entry->width, entry->height);
    }
}

void ImageList::decode(int scale) const {
    // Set before the lookup, so that a name without an entry is not looked up again at each call.
    decoded_[scale - 1] = true;
    QVector<QPixmap>& frames = frames_[scale - 1];
    const art::ListSpec* entry = art::Find(name_.toLatin1().constData());
    if (!entry)
        return;
    QImage strip(scale == 1 ? QStringLiteral(":/art/%1.jpg").arg(name_)
                            : QStringLiteral(":/art/%1@2x.jpg").arg(name_));
    // Frames start a cell apart, which need not equal the frame width: frame 2 starts at 2 * cell.
    const int cell = art::CellWidth(entry->width) * scale;
    const int w = entry->width * scale, h = entry->height * scale;
    for (int k = 0; k < entry->count; ++k) {
        // Checked per frame: a strip that is too short still yields its whole frames, and plates
        // fill the rest, so indexes keep their meaning.
        if (!strip.isNull() && strip.width() >= (k * cell) + w && strip.height() >= h) {
            QPixmap p = QPixmap::fromImage(strip.copy(k * cell, 0, w, h));
            p.setDevicePixelRatio(scale);
            frames.push_back(p);
        } else {
            // A picture that did not come out of the build: a plain plate, so
            // the screen stays usable.
            QPixmap p(size());
            // The plate has no ratio set, so even in the 2x list it covers size() logical pixels.
            p.fill(QColor(0xF6, 0xD4, 0x97));
            QPainter painter(&p);
            painter.setPen(QColor(0x6B, 0x44, 0x20));
            painter.drawRect(0, 0, entry->width - 1, entry->height - 1);
            frames.push_back(p);
        }
    }
}

QPixmap ImageList::frame(int k, qreal dpr) const {
    if (dpr <= 0)
        dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // There are just two strips: ratios 1.25 and 3 both take the 2x one.
    const int scale = dpr > 1.0 ? 2 : 1;
    if (!decoded_[scale - 1])
        decode(scale);
    const QVector<QPixmap>& frames = frames_[scale - 1];
    // Checked after decoding, as the vector is empty until then.
    if (k < 0 || k >= frames.size())
        return QPixmap();
    return frames[k];
}

QString ImageList::caption(int k) const {
    return Captions().value(name_ + QLatin1Char(':') + QString::number(k));
}

} // namespace zunt::ui
