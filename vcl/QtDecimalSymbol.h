#pragma once

#include <string>

// The decimal symbol Qt's own locale data gives a locale name ("de_DE.UTF-8", "ru_RU"), the
// symbol the window's widgets show; "." for "C", "POSIX" and a name Qt does not know. Needs
// Qt Core only, no application object and no display, so the batch mode asks it too: the
// program has one separator for a locale name, whether or not the C library has that locale
// generated.
std::string QtDecimalSymbol(const std::string& localeName);
