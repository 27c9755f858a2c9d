/*
 * Keeps the separator in one variable, a period until the first set or read. A read takes the
 * locale name from the environment, passes it to the installed lookup and stores the symbol found,
 * so a new lookup counts only from the next read.
 */
#include "DecimalSeparator.h"

#include "Utf8.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>

namespace {

char32_t Separator = U'.';

std::string LookUpInCLibrary(const std::string& localeName) {
    if (localeName == "C" || localeName == "POSIX")
        return ".";
    locale_t locale = newlocale(LC_NUMERIC_MASK, localeName.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return ".";
    // Copied into a string before freelocale, since the pointer returned may not outlive the
    // locale.
    std::string symbol = nl_langinfo_l(RADIXCHAR, locale);
    freelocale(locale);
    return symbol;
}

DecimalSymbolLookup Lookup = LookUpInCLibrary;

} // namespace

char32_t DecimalSeparator() {
    return Separator;
}

void SetDecimalSeparator(const std::string& regionalSymbol) {
    const std::u32string codePoints = DecodeUtf8(regionalSymbol);
    // An empty symbol or one of several code points falls back to the period.
    Separator = codePoints.size() == 1 ? codePoints.front() : U'.';
}

std::string UserNumericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

void SetDecimalSymbolLookup(DecimalSymbolLookup lookup) {
    Lookup = lookup != nullptr ? lookup : LookUpInCLibrary;
}

void ReadDecimalSeparator() {
    SetDecimalSeparator(Lookup(UserNumericLocaleName()));
}
