/*
 * Converts between doubles and text, leaving only the digits themselves to the C library. Going
 * out, snprintf and strtod are tried against each other to find the shortest digits, which are
 * then laid out by hand so that no exponent shows. Coming in, a hand-written scan accepts or
 * refuses the whole text before strtod sees it, and a refused text becomes NaN. The functions
 * share no state.
 */
#include "xpath/xpath_number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xpath {

std::string numberToString(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    // The shortest scientific form that reads back as the same double.
    char sci[40];
    // Seventeen significant digits are enough for any double, so the loop ends with a form that
    // reads back exactly.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(sci, sizeof sci, "%.*e", precision - 1, value);
        if (std::strtod(sci, nullptr) == value) break;
    }
    // Split into sign, digits and exponent, then write it out plainly.
    const char* p = sci;
    std::string out;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits.push_back(*p);
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // value = 0.d1d2d3... * 10^(exponent + 1)
    int point = exponent + 1;  // digits before the decimal point
    // 1500 gives digits "15" and point 4; 12.5 gives "125" and 2; 0.05 gives "5" and -1, so one
    // zero follows "0.".
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out.append(digits, 0, static_cast<size_t>(point));
        out.push_back('.');
        out.append(digits, static_cast<size_t>(point), std::string::npos);
    }
    return out;
}

namespace {
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

double stringToNumber(std::string_view text) {
    size_t i = 0, n = text.size();
    while (i < n && isSpace(text[i])) ++i;
    size_t start = i;
    if (i < n && text[i] == '-') ++i;
    size_t digits = 0;
    while (i < n && isDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) ++i, ++digits;
    }
    // Refuses "", "-" and "."; "5." and ".5" pass.
    if (digits == 0) return NAN;
    size_t end = i;
    while (i < n && isSpace(text[i])) ++i;
    if (i != n) return NAN;
    std::string number(text.substr(start, end - start));
    return std::strtod(number.c_str(), nullptr);
}

double roundNumber(double value) {
    if (std::isnan(value) || std::isinf(value) || value == 0) return value;
    // Floor plus one would turn -0.3 into +0, so the sign is kept here.
    if (value < 0 && value >= -0.5) return -0.0;
    // value - floor(value) is exact, where floor(value + 0.5) can round up
    // the largest double below a half.
    double whole = std::floor(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}

}  // namespace xpath
