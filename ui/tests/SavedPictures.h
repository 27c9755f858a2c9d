#pragma once

#include <QString>
#include <QStringList>

#include <string>

// The font families of an SVG picture's texts, each once.
inline QStringList TextFamilies(const std::string& svg) {
    QStringList families;
    for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        const std::string attribute = "font-family=\"";
        const size_t from = svg.find(attribute, at) + attribute.size();
        const QString family = QString::fromStdString(svg.substr(from, svg.find('"', from) - from));
        if (!families.contains(family))
            families << family;
    }
    return families;
}
