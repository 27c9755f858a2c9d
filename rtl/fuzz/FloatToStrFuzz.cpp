#include "DecimalSeparator.h"
#include "Exceptions.h"
#include "FloatToStr.h"
#include "FuzzSupport.h"
#include "StrToFloat.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Every finite double is written so that it reads back within the 15 digits it was rounded
// to, with either separator. Only the largest doubles may round up past the double range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + sizeof(double))
        return 0;
    SetDecimalSeparator(data[0] % 2 ? "," : ".");
    double value;
    std::memcpy(&value, data + 1, sizeof value);
    if (!std::isfinite(value))
        return 0;
    const std::string text = FloatToStr(value);
    try {
        const double back = StrToFloat(text);
        // 15 digits keep 1e-14 of the value; subnormals lose up to half their spacing more.
        if (std::fabs(back - value) > std::fabs(value) * 1e-14 + 0x1p-1074)
            FuzzFailure(text + " does not read back");
    } catch (const EOverflow&) {
        if (std::fabs(value) < 1.797693134862315e308)
            FuzzFailure(text + " overflows when read back");
    }
    return 0;
}
