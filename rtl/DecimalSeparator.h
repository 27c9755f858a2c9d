#pragma once

#include <string>

// The one process-wide decimal separator that every conversion between text and
// floating-point numbers uses, so that what the window writes it can read back.
//
// It is the user's regional decimal symbol when that symbol is a single character, and a
// period otherwise: a Russian locale gives a comma, an English one a period.

char32_t DecimalSeparator();

// Applies the single-character rule to a regional decimal symbol (UTF-8).
void SetDecimalSeparator(const std::string& regionalSymbol);

// The name of the locale the user's number settings come from: the first non-empty of
// LC_ALL, LC_NUMERIC and LANG, the order Qt's system locale reads them on Linux; "C" when
// all three are empty.
std::string UserNumericLocaleName();

// Where the decimal symbol of a locale name is looked up. The program installs Qt's locale
// data here (QtDecimalSymbol, in vcl/) in both its modes, the window and the batch mode, so
// a locale name gives one separator whichever mode reads it: also a name the C library has
// no locale for, where the C library would say "." (de_DE.UTF-8 where it is not generated:
// Qt's data says ","). Without it, as in the tests of the folders below the window's, a "C"
// or "POSIX" locale gives a period and any other name is asked of the C library's locales.
using DecimalSymbolLookup = std::string (*)(const std::string& localeName);
void SetDecimalSymbolLookup(DecimalSymbolLookup lookup);

// Reads the separator again from the user's locale: at start, and whenever the system
// announces that its settings changed.
void ReadDecimalSeparator();
