#include "Exceptions.h"
#include "FloatToStr.h"
#include "ProcessLocaleScope.h"
#include "SeparatorScope.h"
#include "StrToFloat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Under a Russian process locale the C library itself writes and reads a comma; the
// conversions must still follow only the separator in use, whichever it is.
TEST(ProcessLocale, ConversionsFollowOnlyTheSeparatorInUse) {
    ProcessLocaleScope russian("ru_RU.UTF-8");
    for (const std::string separator : {",", "."}) {
        SCOPED_TRACE("separator " + separator);
        SeparatorScope scope(separator.c_str());
        const std::string other = separator == "," ? "." : ",";
        EXPECT_EQ(FloatToStr(3371.0L / 100), "33" + separator + "71");
        EXPECT_EQ(FloatToStr(2.0L / 3), "0" + separator + "666666666666667");
        EXPECT_EQ(FloatToStr(1.5e20L), "1" + separator + "5E20");
        EXPECT_EQ(FloatToStr(1.25e-7L), "1" + separator + "25E-7");
        EXPECT_EQ(StrToFloat("0" + separator + "5"), 0.5);
        EXPECT_EQ(StrToFloat("2" + separator + "5e+2"), 250.0);
        EXPECT_EQ(StrToFloat("1e-1"), 0.1);
        EXPECT_EQ(StrToFloat(FloatToStr(0.3L)), 0.3);
        try {
            StrToFloat("0" + other + "5");
            ADD_FAILURE() << "0" << other << "5 was accepted";
        } catch (const EConvertError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "'0" + other + "5' is not a valid floating point value");
        }
    }
}

} // namespace
