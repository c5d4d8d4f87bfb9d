#pragma once
// Fixed-size frames cut from one JPEG strip of the resources (see art/catalog.h).
#include <QPixmap>
#include <QVector>

namespace zunt::ui {

class ImageList {
public:
    // name: a catalog entry, e.g. "MainMenu". The strip is decoded once per
    // program and shared by every list of that name.
    static const ImageList& Get(const char* name);

    QPixmap frame(int k) const; // an empty pixmap for an index outside the list
    int count() const { return frames_.size(); }
    QSize size() const { return size_; }

private:
    explicit ImageList(const char* name);
    QVector<QPixmap> frames_;
    QSize size_;
};

} // namespace zunt::ui
