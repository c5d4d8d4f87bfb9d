// SPDX-License-Identifier: MIT
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zunt {

namespace {

// Every finite float is a dyadic fraction with at most 149 fraction digits, so
// this many digits print it exactly.
constexpr int ExactFractionDigits = 150;

// The exact decimal digits of a finite, non-negative value: integer part
// (without a sign, "0" when below one) and the fraction digits.
void ExactDigits(float v, std::string& integerPart, std::string& fraction) {
    char buf[64 + ExactFractionDigits];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v),
                                   std::chars_format::fixed, ExactFractionDigits);
    const std::string text(buf, res.ptr);
    const auto dot = text.find('.');
    integerPart = text.substr(0, dot);
    fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
}

// Adds one unit in the last place of a string of decimal digits; returns true
// when the carry runs out of the front (all nines).
bool Increment(std::string& digits) {
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    return true;
}

Bytes NonFiniteText(float v) {
    if (std::isnan(v)) {
        return "NAN";
    }
    return v < 0 ? "-INF" : "INF";
}

} // namespace

Bytes GeneralText(float v, char decimalSeparator) {
    if (!std::isfinite(v)) {
        return NonFiniteText(v);
    }
    if (v == 0.0f) {
        return "0";
    }
    const bool negative = std::signbit(v);
    std::string integerPart;
    std::string fraction;
    ExactDigits(std::fabs(v), integerPart, fraction);

    // value = 0.<digits> x 10^exponent, digits without leading zeros.
    std::string digits;
    int exponent = 0;
    if (integerPart != "0") {
        digits = integerPart + fraction;
        exponent = static_cast<int>(integerPart.size());
    } else {
        const auto first = fraction.find_first_not_of('0');
        digits = fraction.substr(first);
        exponent = -static_cast<int>(first);
    }

    constexpr std::size_t Significant = 15;
    if (digits.size() > Significant) {
        const bool up = digits[Significant] >= '5';
        digits.resize(Significant);
        if (up && Increment(digits)) {
            digits = "1" + digits.substr(0, Significant - 1);
            ++exponent;
        }
    }
    const auto last = digits.find_last_not_of('0');
    digits.resize(last + 1);

    Bytes out = negative ? "-" : "";
    if (exponent < -4 || exponent > static_cast<int>(Significant)) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent - 1);
        return out;
    }
    if (exponent <= 0) {
        out += '0';
        out += decimalSeparator;
        out += std::string(static_cast<std::size_t>(-exponent), '0');
        out += digits;
        return out;
    }
    const auto intDigits = static_cast<std::size_t>(exponent);
    if (digits.size() <= intDigits) {
        out += digits + std::string(intDigits - digits.size(), '0');
    } else {
        out += digits.substr(0, intDigits);
        out += decimalSeparator;
        out += digits.substr(intDigits);
    }
    return out;
}

Bytes NumberText(float v, char decimalSeparator) {
    Bytes text = GeneralText(v, decimalSeparator);
    return v < 10.0f ? "0" + text : text;
}

float ComputeCoefficient(float points, float words, char /*decimalSeparator*/) {
    const float q = points / words;
    if (!std::isfinite(q)) {
        return q;
    }
    // Four decimals of the exact value, halves away from zero.
    std::string integerPart;
    std::string fraction;
    ExactDigits(std::fabs(q), integerPart, fraction);
    std::string digits = integerPart + fraction.substr(0, 4);
    if (fraction[4] >= '5' && Increment(digits)) {
        digits = "1" + digits;
    }
    std::string text = (std::signbit(q) ? "-" : "") + digits.substr(0, digits.size() - 4) + "." +
                       digits.substr(digits.size() - 4);
    // Read back, rounded to the nearest float.
    float result = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

std::int32_t FoldIndex(std::int32_t i) {
    std::int32_t sum = 0;
    for (std::int32_t rest = i < 0 ? -i : i; rest > 0; rest /= 10) {
        sum += rest % 10;
    }
    return sum;
}

} // namespace zunt
