#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

// WCAG's contrast ratio between two colours: 1 for equal ones, 21 for black on white.
inline double ContrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// A palette as a desktop theme sets it: light text on dark faces, or the other way round.
inline QPalette ThemePalette(bool dark) {
    const QColor face = dark ? QColor(0x35, 0x35, 0x35) : QColor(0xF0, 0xF0, 0xF0);
    const QColor base = dark ? QColor(0x24, 0x24, 0x24) : QColor(0xFF, 0xFF, 0xFF);
    const QColor text = dark ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x10, 0x10, 0x10);
    QPalette palette(face);
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    return palette;
}

// The theme the window tests run under: dark where MARKOV_TEST_THEME says "dark", as a
// desktop's dark theme would set it, else the platform's own.
inline bool DarkThemeAsked() {
    const char* theme = std::getenv("MARKOV_TEST_THEME");
    return theme != nullptr && std::string(theme) == "dark";
}

// Once, before the tests: a test may set a palette of its own for itself.
inline void UseThemeAsked() {
    if (DarkThemeAsked())
        QApplication::setPalette(ThemePalette(true));
}
