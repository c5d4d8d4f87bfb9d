#include "toolkit/text.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QStringDecoder>
#include <QStringEncoder>

namespace zunt::ui {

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
    loaded = true;
    QDirIterator it(":/fonts", QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString path = it.next();
        if (path.endsWith(".ttf", Qt::CaseInsensitive) ||
            path.endsWith(".otf", Qt::CaseInsensitive))
            QFontDatabase::addApplicationFont(path);
    }
}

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

} // namespace zunt::ui
