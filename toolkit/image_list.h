// SPDX-License-Identifier: MIT
#pragma once
// Fixed-size frames cut from one JPEG strip of the resources (see art/catalog.h).
#include <QPixmap>
#include <QString>
#include <QVector>

namespace zunt::ui {

class ImageList {
public:
    // name: a catalog entry, e.g. "MainMenu". The strip is decoded once per
    // program and shared by every list of that name.
    static const ImageList& Get(const char* name);

    // The strip is decoded at the first call, so screens that are never
    // shown never pay for their pictures. On a screen of device pixel ratio
    // above 1 (dpr 0: the program's) the frame comes from the list drawn at
    // twice the size and carries ratio 2: it still covers size() logical
    // pixels. An empty pixmap for an index outside the list.
    QPixmap frame(int k, qreal dpr = 0) const;
    int count() const { return count_; }
    QSize size() const { return size_; }
    // The lettering drawn on frame k ("New Game", "letter A"), empty for a
    // picture without lettering: what a screen reader says for it.
    QString caption(int k) const;

private:
    explicit ImageList(const char* name);
    void decode(int scale) const;
    QString name_;
    int count_ = 0;
    QSize size_;
    mutable bool decoded_[2] = {false, false};
    mutable QVector<QPixmap> frames_[2]; // 1x, 2x
};

} // namespace zunt::ui
