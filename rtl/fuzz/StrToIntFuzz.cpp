#include "Exceptions.h"
#include "FuzzSupport.h"
#include "StrToInt.h"
#include "VisibleText.h"

#include <cstdint>
#include <string>

// Any text either reads as an integer whose decimal form reads back the same, or is refused
// with exactly the integer message; nothing else may escape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const int32_t value = StrToInt(text);
        if (StrToInt(std::to_string(value)) != value)
            FuzzFailure("decimal form does not read back");
    } catch (const EConvertError& e) {
        if (e.Message != "''" + VisibleName(text) + "'' is not a valid integer value")
            FuzzFailure("wrong message: " + e.Message);
    }
    return 0;
}
