// SPDX-License-Identifier: MIT
#include "toolkit/text.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPalette>
#include <QResource>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QWidget>

namespace zunt::ui {

// Converts text between QString and Windows-1251 bytes, registers the bundled fonts, and supplies
// the fonts, palettes, input filter and spoken form that widgets use. The byte conversions make a
// new converter for every call, so no state passes from one text to the next. The font makers only
// name families, so LoadBundledFonts has to run before a bundled family can be matched.
QString FromCp1251(const Bytes& text) {
    QStringDecoder decode("windows-1251");
    return decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

Bytes ToCp1251(const QString& text) {
    QStringEncoder encode("windows-1251", QStringConverter::Flag::Default);
    QByteArray bytes = encode(text);
    return Bytes(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString FromCp1251Byte(std::uint8_t b) {
    return FromCp1251(Bytes(1, static_cast<char>(b)));
}

void LoadBundledFonts() {
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the scan, so a font that fails to register is not tried again by a later call.
    loaded = true;
    QDirIterator it(":/fonts", QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString path = it.next();
        if (!path.endsWith(".ttf", Qt::CaseInsensitive) &&
            !path.endsWith(".otf", Qt::CaseInsensitive))
            continue;
        // The fonts are stored unpacked in the program: the database reads
        // them where they lie rather than from a copy.
        const QResource font(path);
        // fromRawData copies nothing, which works because the resource bytes stay in place; a
        // compressed resource has no plain bytes to point at and is loaded through its path.
        if (font.compressionAlgorithm() == QResource::NoCompression)
            QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                reinterpret_cast<const char*>(font.data()), static_cast<qsizetype>(font.size())));
        else
            QFontDatabase::addApplicationFont(path);
    }
}

// Families are tried in the order given. The size is in pixels, so the lettering does not grow
// with the desktop's DPI; it must be above zero.
static QFont MakeFont(const QStringList& families, int pixelSize, bool bold) {
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont LabelFont(int pixelSize, bool bold) {
    return MakeFont({"PT Serif", "DejaVu Serif", "DejaVu Sans"}, pixelSize, bold);
}

QFont TitleFont(int pixelSize, bool bold) {
    return MakeFont({"Vollkorn", "PT Serif", "DejaVu Serif"}, pixelSize, bold);
}

void SetInk(QWidget* w, unsigned rgb) {
    QPalette p = w->palette();
    const QColor ink = QColor::fromRgb(rgb);
    // Labels draw with WindowText, fields with Text and buttons with ButtonText, so setting all
    // three inks whichever kind of widget is passed.
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::ButtonText, ink);
    w->setPalette(p);
    w->setAutoFillBackground(false);
}

void StyleField(QWidget* field) {
    QPalette p = field->palette();
    p.setColor(QPalette::Base, QColor(0xFB, 0xE8, 0xC0));
    p.setColor(QPalette::Text, QColor::fromRgb(InkNormal));
    p.setColor(QPalette::Highlight, QColor(0xC7, 0x9B, 0x5C));
    p.setColor(QPalette::HighlightedText, QColor::fromRgb(InkNormal));
    field->setPalette(p);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setFrame(true);
}

// Always answers Acceptable and edits the input in place instead of refusing it. For "aπb" with
// the cursor at 3, π is dropped: the text becomes "ab" and the cursor 2, the count of kept units
// that lay before it.
QValidator::State Cp1251Validator::validate(QString& input, int& cursor) const {
    QString kept;
    kept.reserve(input.size());
    int keptBeforeCursor = 0;
    for (qsizetype i = 0; i < input.size();) {
        // A surrogate pair is judged as one character, so half of it can never be kept.
        const qsizetype n = input[i].isHighSurrogate() && i + 1 < input.size() ? 2 : 1;
        const QString c = input.mid(i, n);
        // A new encoder for each character makes hasError speak of that character alone.
        QStringEncoder encode("windows-1251", QStringConverter::Flag::Stateless);
        const QByteArray bytes = encode(c);
        if (!encode.hasError() && bytes.size() == 1) {
            kept += c;
            if (i < cursor)
                keptBeforeCursor += static_cast<int>(n);
        }
        i += n;
    }
    // Characters are only ever dropped, so equal sizes mean nothing changed.
    if (kept.size() != input.size()) {
        input = kept;
        cursor = keptBeforeCursor;
    }
    return Acceptable;
}

QString SpokenWord(const QString& shown) {
    // One Cyrillic letter is enough to choose the Bulgarian words; a pattern with no letters yet
    // is spoken in English.
    bool cyrillic = false;
    for (QChar c : shown)
        cyrillic = cyrillic || c.script() == QChar::Script_Cyrillic;
    const QString blank = cyrillic ? QString::fromUtf8("празно") : QStringLiteral("blank");
    const QString space = cyrillic ? QString::fromUtf8("интервал") : QStringLiteral("space");
    const QString hyphen = cyrillic ? QString::fromUtf8("тире") : QStringLiteral("hyphen");
    // The pattern shows every place followed by one space, and a space of
    // the word as three.
    QStringList items;
    // With four spaces between the letters, "A    B" is read so: A at 0 moves i to 2, the three
    // spaces there give "space", and B follows at 5.
    for (qsizetype i = 0; i < shown.size();) {
        const QChar c = shown[i];
        if (c == QLatin1Char(' ')) {
            if (shown.mid(i, 3) == QLatin1String("   ")) {
                items << space;
                i += 3;
            } else {
                ++i;
            }
            continue;
        }
        items << (c == QLatin1Char('_') ? blank : c == QLatin1Char('-') ? hyphen : QString(c));
        i += 2;
    }
    return items.join(QStringLiteral(", "));
}

} // namespace zunt::ui
