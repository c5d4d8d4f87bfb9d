// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader finds in the toolkit's widgets: the windows as frames,
// dialogs and alerts named by their titles, picture buttons named by their
// lettering and pressable, masked words spelt out, and the key catcher as a
// named panel rather than a text field.
#include <QWidget>
#include <vector>

namespace zunt::ui {

// Installs the interfaces once; every widget of the toolkit calls it.
void InstallAccessibleFactory();

// A control a screen reader passes over (its content is read elsewhere, by a
// ReadingList).
void HideFromScreenReader(QWidget* w);
// Tells a screen reader text at once, without a review: a notification of
// the window, named by the text, shows anew (a reader speaks a notification
// as it shows; it does not speak a name or description changed on the
// focused control, as the toolkit reports those).
void Announce(QWidget* window, const QString& text);

// Undoes HideFromScreenReader.
void ShowToScreenReader(QWidget* w);
bool IsHiddenFromScreenReader(const QWidget* w);

// A table as a screen reader reads it: a list of whole rows, each named by
// what the row shows. It draws nothing and takes no mouse input; the labels
// that show the rows stay where they are and are hidden from the reader.
class ReadingList : public QWidget {
    Q_OBJECT
public:
    ReadingList(QWidget* parent, const char* name, QRect geometry, int rows, int rowHeight);
    // Row k (from 0) reads text.
    void setRowText(int k, const QString& text);
    QString rowText(int k) const;
    int rowCount() const { return static_cast<int>(rows_.size()); }

private:
    std::vector<QWidget*> rows_;
};

} // namespace zunt::ui
