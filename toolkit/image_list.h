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

    // The strip is decoded at the first call, so screens that are never
    // shown never pay for their pictures.
    QPixmap frame(int k) const; // an empty pixmap for an index outside the list
    int count() const { return count_; }
    QSize size() const { return size_; }

private:
    explicit ImageList(const char* name);
    void decode() const;
    QString name_;
    int count_ = 0;
    QSize size_;
    mutable bool decoded_ = false;
    mutable QVector<QPixmap> frames_;
};

} // namespace zunt::ui
