#include "StrToFraction.h"

#include "Exceptions.h"

#include <gmpxx.h>

#include <cmath>
#include <cstdint>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipSpaces(std::string_view text, size_t& i) {
    while (i < text.size() && text[i] == ' ')
        ++i;
}

std::string Digits(std::string_view text, size_t& i) {
    const size_t start = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return std::string(text.substr(start, i - start));
}

// The double's smallest exponent: its least subnormal is 2^-1074.
constexpr long LeastBit = -1074;

} // namespace

std::optional<TypedFraction> ReadFraction(std::string_view text) {
    TypedFraction fraction;
    size_t i = 0;
    SkipSpaces(text, i);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        fraction.negative = text[i] == '-';
        ++i;
        SkipSpaces(text, i);
    }
    fraction.numerator = Digits(text, i);
    SkipSpaces(text, i);
    if (fraction.numerator.empty() || i >= text.size() || text[i] != '/')
        return std::nullopt;
    ++i;
    SkipSpaces(text, i);
    fraction.denominator = Digits(text, i);
    SkipSpaces(text, i);
    if (fraction.denominator.empty() || i != text.size())
        return std::nullopt;
    return fraction;
}

bool HasZeroDenominator(const TypedFraction& fraction) {
    return fraction.denominator.find_first_not_of('0') == std::string::npos;
}

double NearestDouble(const TypedFraction& fraction) {
    const mpz_class p(fraction.numerator, 10);
    const mpz_class q(fraction.denominator, 10);
    if (p == 0)
        return fraction.negative ? -0.0 : 0.0;
    // The quotient is p/q = m·2^e with m taken to at least 55 bits, truncated, and a sticky
    // bit for the remainder: enough to round once, exactly, to 53 bits or to a subnormal.
    const long pBits = static_cast<long>(mpz_sizeinbase(p.get_mpz_t(), 2));
    const long qBits = static_cast<long>(mpz_sizeinbase(q.get_mpz_t(), 2));
    // p/q lies in [2^(pBits-qBits-1), 2^(pBits-qBits+1)).
    const long top = pBits - qBits + 1;
    if (top > 1025) // at least 2^1024: beyond every double
        throw EOverflow("Floating point overflow");
    if (top < LeastBit - 2) // below half the least subnormal
        return fraction.negative ? -0.0 : 0.0;
    const long shift = 56 - (pBits - qBits); // m has 55 or 56 bits
    mpz_class scaled = p, divisor = q;
    if (shift >= 0)
        scaled <<= static_cast<mp_bitcnt_t>(shift);
    else
        divisor <<= static_cast<mp_bitcnt_t>(-shift);
    mpz_class m, r;
    mpz_tdiv_qr(m.get_mpz_t(), r.get_mpz_t(), scaled.get_mpz_t(), divisor.get_mpz_t());
    long exponent = -shift; // p/q = (m + r/divisor)·2^exponent
    const long mBits = static_cast<long>(mpz_sizeinbase(m.get_mpz_t(), 2));
    // The value's leading bit stands at 2^(exponent + mBits - 1); 53 bits are kept, fewer
    // where that would go below the least subnormal.
    long drop = mBits - 53;
    if (exponent + drop < LeastBit)
        drop = LeastBit - exponent;
    const bool inexact = r != 0;
    mpz_class kept = m >> static_cast<mp_bitcnt_t>(drop);
    const mpz_class rest = m - (kept << static_cast<mp_bitcnt_t>(drop));
    const mpz_class half = mpz_class(1) << static_cast<mp_bitcnt_t>(drop - 1);
    if (rest > half || (rest == half && (inexact || mpz_odd_p(kept.get_mpz_t()))))
        ++kept;
    exponent += drop;
    // kept has at most 54 bits (54 when rounding carried), exactly representable; ldexp
    // scales it without rounding again, to infinity only where it is beyond every double.
    const double value = std::ldexp(kept.get_d(), static_cast<int>(exponent));
    if (std::isinf(value))
        throw EOverflow("Floating point overflow");
    return fraction.negative ? -value : value;
}

std::string FractionLabel(const TypedFraction& fraction) {
    return (fraction.negative ? "−" : "") + fraction.numerator + "/" + fraction.denominator;
}
