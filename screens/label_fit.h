// SPDX-License-Identifier: MIT
#pragma once
// Captions placed at fixed points: a caption that would run into the next
// control is set a little smaller, down to a legible least size.
#include <QFontMetrics>
#include <QLabel>

namespace zunt {

// Sets text in font, then shrinks the font until the text is at most
// maxWidth pixels wide (never below minPixelSize), and sizes the label to it.
inline void SetFittedText(QLabel* label, const QString& text, QFont font, int maxWidth,
                          int minPixelSize = 9) {
    while (font.pixelSize() > minPixelSize && QFontMetrics(font).horizontalAdvance(text) > maxWidth)
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    label->setText(text);
    label->adjustSize();
}

} // namespace zunt
