#pragma once

#include <cstdint>
#include <string_view>

// Reads a whole text as a signed 32-bit integer:
//   leading spaces, one optional "+" or "-", then decimal digits, or a hexadecimal prefix
//   ("$", "x", "X", "0x", "0X") and hexadecimal digits in either case; nothing after them.
// Decimals must lie in -2147483648 ... 2147483647. A hexadecimal value may use all 32 bits
// and is read as a two's-complement pattern, negated after a minus: "$FFFFFFFF" is -1.
// Anything else raises EConvertError "''<text>'' is not a valid integer value", the text
// quoted as VisibleName shows it: a pasted right-to-left override or escape is named, not
// obeyed, by the box that shows the message.
int32_t StrToInt(std::string_view text);
