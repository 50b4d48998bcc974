// XPath's conversions between numbers and strings.
// - numberToString: NaN, Infinity, -Infinity; integers without a decimal
//   point; other numbers in plain decimal notation (never an exponent) with
//   the fewest digits that read back as the same double; -0 is "0".
// - stringToNumber: optional whitespace, an optional minus, digits with an
//   optional fraction (or a fraction alone), optional whitespace; anything
//   else is NaN. No plus sign, no exponent, no hexadecimal.
#pragma once

#include <string>
#include <string_view>

namespace xpath {

std::string numberToString(double value);
double stringToNumber(std::string_view text);
// XPath's round(): the nearest integer, halves towards positive infinity;
// NaN, infinities and zeros unchanged; -0.5 <= x < 0 gives -0.
double roundNumber(double value);

}  // namespace xpath
