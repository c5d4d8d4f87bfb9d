// SPDX-License-Identifier: MIT
#pragma once
// Where Windows-1251 text meets the widgets, and the bundled lettering.
#include "core/types.h"

#include <QFont>
#include <QString>
#include <QValidator>
#include <QWidget>

namespace zunt::ui {

QString FromCp1251(const Bytes& text);
// Characters without a Windows-1251 form become '?'.
Bytes ToCp1251(const QString& text);
QString FromCp1251Byte(std::uint8_t b);

// Registers every font file under ":/fonts/" once.
void LoadBundledFonts();

// The game's label lettering: a serif with Cyrillic (PT Serif), DejaVu as fallback.
QFont LabelFont(int pixelSize, bool bold = false);
// Titles and captions (Vollkorn).
QFont TitleFont(int pixelSize, bool bold = true);

// Ink colours of the lettering on parchment.
inline constexpr unsigned InkNormal = 0x4A2A12;
inline constexpr unsigned InkHot = 0x8E1B14;

// Lettering in ink on a see-through background, set through the palette (a
// style sheet would cost the start a style-sheet engine).
void SetInk(QWidget* w, unsigned rgb = InkNormal);
// A masked word as a screen reader says it: "S _ N _" gives "S, blank, N,
// blank" (a Cyrillic word: "празно"); a gap between words is "space"
// ("интервал") and a hyphen "hyphen" ("тире").
QString SpokenWord(const QString& shown);

// Keeps a field to the characters that Windows-1251 holds: any other
// character, typed or pasted, is not entered (the rest of a paste is).
class Cp1251Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& cursor) const override;
};

// A one-line field on light parchment with ink letters and a thin ink frame.
void StyleField(QWidget* field);

} // namespace zunt::ui
