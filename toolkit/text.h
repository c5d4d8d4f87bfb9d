#pragma once
// Where Windows-1251 text meets the widgets, and the bundled lettering.
#include "core/types.h"

#include <QFont>
#include <QString>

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

} // namespace zunt::ui
