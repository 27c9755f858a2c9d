#include "DecimalSeparator.h"
#include "Exceptions.h"
#include "FuzzSupport.h"
#include "StrToFloat.h"
#include "VisibleText.h"

#include <cmath>
#include <cstdint>
#include <string>

// The first byte picks the separator; the rest is the cell text. A text either reads as a
// finite double or is refused with one of the two floating-point errors and its message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char* const separators[] = {",", ".", "\xd9\xab"};
    SetDecimalSeparator(separators[data[0] % 3]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        if (!std::isfinite(StrToFloat(text)))
            FuzzFailure("accepted a value that is not finite");
    } catch (const EOverflow& e) {
        if (e.Message != "Floating point overflow")
            FuzzFailure("wrong overflow message: " + e.Message);
    } catch (const EConvertError& e) {
        if (e.Message != "'" + VisibleName(text) + "' is not a valid floating point value")
            FuzzFailure("wrong message: " + e.Message);
    }
    return 0;
}
