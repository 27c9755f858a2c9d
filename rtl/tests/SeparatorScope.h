#pragma once

#include "DecimalSeparator.h"
#include "Utf8.h"

// Puts a decimal separator in place for one test and the previous one back after it.
class SeparatorScope {
public:
    explicit SeparatorScope(const char* symbol) : previous_(DecimalSeparator()) {
        SetDecimalSeparator(symbol);
    }
    ~SeparatorScope() { SetDecimalSeparator(EncodeUtf8(previous_)); }

private:
    char32_t previous_;
};
