#pragma once

#include "DecimalSeparator.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>

// Tests run once under a Russian and once under an English locale (LC_ALL), the separator
// read from it as the batch mode reads it at start. A locale the machine has not generated
// would quietly give a period and prove nothing, so a Russian one must give a comma.
class UserLocale : public ::testing::Test {
protected:
    void SetUp() override {
        ReadDecimalSeparator();
        const std::string locale = UserNumericLocaleName();
        if (locale.starts_with("ru_RU")) {
            ASSERT_EQ(DecimalSeparator(), U',') << locale << " is not generated (run scripts/test)";
        }
    }

    // A text written with "," as the decimal separator, in the separator in use.
    static std::string Local(std::string text) {
        for (size_t at = text.find(','); at != std::string::npos; at = text.find(',', at + 1))
            text.replace(at, 1, EncodeUtf8(DecimalSeparator()));
        return text;
    }
};
