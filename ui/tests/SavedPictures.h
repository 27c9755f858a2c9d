#pragma once

#include "TFileDialog.h"
#include "TPicture.h"

#include <QAction>
#include <QString>
#include <QStringList>
#include <QTest>

#include <fstream>
#include <iterator>
#include <string>

// Saves a picture by its menu's commands, the file dialog answering `png` for «Сохранить как
// PNG…» and `svg` for «Сохранить как SVG…» (second and third, before a chart's data).
inline void SaveByMenu(TPicture* picture, const QString& png, const QString& svg) {
    QVERIFY(picture->actions().size() >= 3);
    QCOMPARE(picture->actions()[1]->text(), QString("Сохранить как PNG…"));
    QCOMPARE(picture->actions()[2]->text(), QString("Сохранить как SVG…"));
    for (const QString& path : {png, svg}) {
        SetFileChooser([&](TFileDialogKind) { return path.toStdString(); });
        picture->actions()[path == png ? 1 : 2]->trigger();
    }
    SetFileChooser(nullptr);
}

inline std::string FileText(const QString& path) {
    std::ifstream file(path.toStdString());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The font families of an SVG picture's texts, each once.
inline QStringList TextFamilies(const std::string& svg) {
    QStringList families;
    for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        const std::string attribute = "font-family=\"";
        const size_t found = svg.find(attribute, at);
        if (found == std::string::npos || found > svg.find('>', at))
            return {"a text without a font family"};
        const size_t from = found + attribute.size();
        const QString family = QString::fromStdString(svg.substr(from, svg.find('"', from) - from));
        if (!families.contains(family))
            families << family;
    }
    return families;
}
