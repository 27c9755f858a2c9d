#include "VisibleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VisibleText, ShowsControlsAndBadBytesAsEscapesAndCutsLongTexts) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"0,5", "0,5"},
        {"один", "один"},
        // A terminal's clear-screen and colour, a NUL that would end a C string, DEL, and C1's
        // NEL: each visible, none acting.
        {"\x1b[2J\x1b[31m", "\\x1B[2J\\x1B[31m"},
        {std::string("0,5\0x", 5), "0,5\\x00x"},
        {"a\x7f\u0085b", "a\\x7F\\u0085b"},
        // A right-to-left override would show "evil\u202Evsc.exe" as "evilexe.csv".
        {"evil\u202Evsc.exe", "evil\\u202Evsc.exe"},
        {"a\u2028b\u2066", "a\\u2028b\\u2066"},
        // Characters that draw nothing: «1» with a zero-width space pasted from a web page
        // would be refused as no number with nothing to show why.
        {"1\u200B", "1\\u200B"},
        {"\uFEFF0,5", "\\uFEFF0,5"},
        {"0\u200C,\u200D5\u2060", "0\\u200C,\\u200D5\\u2060"},
        {"0,\u00AD5", "0,\\u00AD5"},
        {"1\u2063\u180E\u3164", "1\\u2063\\u180E\\u3164"},
        {"1\U000E0031", "1\\U000E0031"},
        // What draws something stays: a no-break space, Cyrillic, an emoji with its variation
        // selector.
        {"1\u00A0000 \u0436 \u2764\uFE0F", "1\u00A0000 \u0436 \u2764\uFE0F"},
        // Bytes that are not UTF-8 are shown, not replaced, so the user can find them.
        {"\xff\xfe"
         "1",
         "\\xFF\\xFE1"},
        // Forty characters are kept, whatever their bytes; the forty-first becomes «…».
        {std::string(40, 'x'), std::string(40, 'x')},
        {std::string(41, 'x'), std::string(40, 'x') + "…"},
        {std::string(100000000, 'x'), std::string(40, 'x') + "…"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisibleText(c.text), c.shown);
    std::string cyrillic;
    for (int i = 0; i < 50; ++i)
        cyrillic += "ж";
    EXPECT_EQ(VisibleText(cyrillic), cyrillic.substr(0, 80) + "…");
}

TEST(VisibleText, ANameIsShownWhole) {
    const std::string name = "/home/student/" + std::string(300, 'm') + "\n.csv";
    EXPECT_EQ(VisibleName(name), "/home/student/" + std::string(300, 'm') + "\\x0A.csv");
}

} // namespace
