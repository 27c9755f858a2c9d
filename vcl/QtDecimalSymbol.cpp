#include "QtDecimalSymbol.h"

#include <QLocale>
#include <QString>

// Qt builds its system locale from the same name, so this is what the widgets show.
std::string QtDecimalSymbol(const std::string& localeName) {
    return QLocale(QString::fromStdString(localeName)).decimalPoint().toStdString();
}
