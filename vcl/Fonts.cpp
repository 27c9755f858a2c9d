#include "Fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace {

// Where Debian packages keep metric-compatible stand-ins, by family.
QString StandInFile(const QString& family) {
    if (family.compare("Tahoma", Qt::CaseInsensitive) == 0)
        return "/usr/share/wine/fonts/tahoma.ttf";
    return {};
}

bool HasFamily(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace

QFont ResolveFont(const QString& family, int pixelHeight) {
    QString chosen = family;
    if (!HasFamily(family)) {
        const QString file = StandInFile(family);
        const int id =
            file.isEmpty() || !QFile::exists(file) ? -1 : QFontDatabase::addApplicationFont(file);
        const QStringList loaded =
            id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        // The loaded file's own family name is used, as it may differ from the one asked for.
        chosen = loaded.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                                  : loaded.front();
    }
    QFont font(chosen);
    font.setPixelSize(pixelHeight);
    return font;
}
