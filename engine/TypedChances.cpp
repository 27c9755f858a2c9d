/*
 * Parses each positive matrix entry into decimal digits and brings all of them to one common
 * number of decimals, so that stepping the chain is exact arithmetic on whole numbers kept as base
 * 10^9 pieces. The constructor builds the scaled entries and places the walk in state 0; StepTo
 * then moves the chances on one draw at a time, keeping those still running apart from those
 * ended. The queries read the step last reached, and rounding happens only there, on the finished
 * number.
 */
#include "TypedChances.h"

#include "Endings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

namespace {

using Number = TypedChances::Number;
constexpr uint32_t Base = 1000000000;
constexpr int PieceDigits = 9;

// Zero is the empty number and a top piece is nonzero: the emptiness tests and DigitCount rely on
// both.
void Trim(Number& number) {
    while (!number.empty() && number.back() == 0)
        number.pop_back();
}

// a += b·c
void AddProduct(Number& a, const Number& b, const Number& c) {
    if (b.empty() || c.empty())
        return;
    if (a.size() < b.size() + c.size())
        a.resize(b.size() + c.size(), 0);
    // Long multiplication, added straight into a, which must be a different object from b and c
    // because its pieces change while theirs are still read.
    for (size_t i = 0; i < b.size(); ++i) {
        unsigned __int128 carry = 0;
        size_t j = 0;
        for (; j < c.size(); ++j) {
            const unsigned __int128 sum =
                static_cast<unsigned __int128>(b[i]) * c[j] + a[i + j] + carry;
            a[i + j] = static_cast<uint32_t>(sum % Base);
            carry = sum / Base;
        }
        // The carry can run on through pieces of a that earlier sums filled, and past its end.
        for (size_t at = i + j; carry != 0; ++at) {
            if (at == a.size())
                a.push_back(0);
            const unsigned __int128 sum = a[at] + carry;
            a[at] = static_cast<uint32_t>(sum % Base);
            carry = sum / Base;
        }
    }
    Trim(a);
}

void Add(Number& a, const Number& b) {
    AddProduct(a, b, Number{1});
}

// number·10^digits
Number Shifted(const Number& number, int digits) {
    if (number.empty())
        return number;
    // Whole pieces of zeros take care of the nines in digits, and one small factor the rest: 11
    // digits are one zero piece and a factor of 100.
    Number shifted(static_cast<size_t>(digits / PieceDigits), 0);
    shifted.insert(shifted.end(), number.begin(), number.end());
    uint32_t times = 1;
    for (int i = 0; i < digits % PieceDigits; ++i)
        times *= 10;
    Number result;
    AddProduct(result, shifted, Number{times});
    return result;
}

// The decimal digit at 10^place.
int DigitAt(const Number& number, int64_t place) {
    // Rounded asks for places below the units when the scale has fewer than three digits; those
    // digits are zeros.
    if (place < 0)
        return 0;
    const auto piece = static_cast<size_t>(place / PieceDigits);
    if (piece >= number.size())
        return 0;
    uint32_t value = number[piece];
    for (int64_t i = 0; i < place % PieceDigits; ++i)
        value /= 10;
    return static_cast<int>(value % 10);
}

int64_t DigitCount(const Number& number) {
    if (number.empty())
        return 0;
    int64_t count = static_cast<int64_t>(number.size() - 1) * PieceDigits;
    for (uint32_t top = number.back(); top != 0; top /= 10)
        ++count;
    return count;
}

// The entry as the shortest decimal that reads back as it: digits and how many of them lie
// after the point.
std::pair<std::string, int> ShortestDecimal(double entry) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, entry);
    std::string written(text, end);
    int exponent = 0;
    if (const size_t e = written.find('e'); e != std::string::npos) {
        exponent = std::atoi(written.c_str() + e + 1);
        written.resize(e);
    }
    int decimals = 0;
    if (const size_t point = written.find('.'); point != std::string::npos) {
        decimals = static_cast<int>(written.size() - point - 1);
        written.erase(point, 1);
    }
    // 1.5e-07 gives the digits 15 with 1 + 7 = 8 decimals; 1e+20 gives -20, made up by appending
    // 20 zeros.
    decimals -= exponent;
    if (decimals < 0) {
        written.append(static_cast<size_t>(-decimals), '0');
        decimals = 0;
    }
    return {written, decimals};
}

Number FromDigits(const std::string& digits) {
    Number number;
    // Cut from the end, so the least piece comes first. The 0 before the point can form a piece of
    // its own, as in 0123456789, which Trim removes.
    for (auto end = static_cast<int64_t>(digits.size()); end > 0; end -= PieceDigits) {
        const int64_t begin = std::max<int64_t>(0, end - PieceDigits);
        number.push_back(static_cast<uint32_t>(std::stoul(
            digits.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)))));
    }
    Trim(number);
    return number;
}

} // namespace

TypedChances::TypedChances(const TMatrix& matrix, int32_t matrixSize)
    : ending_(EndingStates(matrix, matrixSize)) {
    const auto size = static_cast<size_t>(matrixSize);
    std::vector<std::vector<std::pair<int, std::pair<std::string, int>>>> decimal(size);
    for (size_t state = 0; state < size; ++state)
        for (size_t column = 0; column < size; ++column)
            if (const double entry = matrix[state][column]; entry > 0) {
                decimal[state].push_back({static_cast<int>(column), ShortestDecimal(entry)});
                decimals_ = std::max(decimals_, decimal[state].back().second.second);
            }
    entries_.resize(size);
    for (size_t state = 0; state < size; ++state)
        for (const auto& [column, written] : decimal[state]) {
            // Needs the largest count of decimals over the whole matrix, hence the second pass:
            // beside 0.25, an entry 0.5 becomes 50.
            Number entry = Shifted(FromDigits(written.first), decimals_ - written.second);
            products_ += entry.size();
            entries_[state].push_back({column, std::move(entry)});
        }
    StepTo(0);
}

uint64_t TypedChances::CostTo(uint64_t k) const {
    // Step j multiplies numbers of about decimals·j digits.
    const uint64_t pieces = static_cast<uint64_t>(decimals_) * k / PieceDigits + 1;
    // The numbers grow evenly from one piece, so on average they are about half as long as at step
    // k.
    return products_ * (k + 1) * (pieces / 2 + 1);
}

void TypedChances::StepTo(uint64_t k) {
    // The constructor's first call finds running_ empty and sets up step 0 here.
    if (k < k_ || running_.empty()) {
        running_.assign(ending_.size(), Number{});
        ended_.assign(ending_.size(), Number{});
        running_[0] = Number{1};
        k_ = 0;
    }
    for (; k_ < k; ++k_) {
        std::vector<Number> next(running_.size());
        // A product with an entry gains decimals_ digits of scale by itself; chances already ended
        // must be shifted to keep the same scale.
        for (Number& ended : ended_)
            ended = Shifted(ended, decimals_);
        for (size_t state = 0; state < running_.size(); ++state) {
            if (running_[state].empty())
                continue;
            for (const auto& [column, entry] : entries_[state]) {
                const auto to = static_cast<size_t>(column);
                // What enters an ending state leaves the running chances for good, so no later
                // step moves it.
                AddProduct(ending_[to] ? ended_[to] : next[to], running_[state], entry);
            }
        }
        running_ = std::move(next);
    }
}

RoundedChance TypedChances::Rounded(const Number& number) const {
    // The number counts units of 10^-(decimals·k): its hundredths are its digits from
    // 10^(decimals·k − 2) up, and the digit below them rounds.
    const auto scale = static_cast<int64_t>(decimals_) * static_cast<int64_t>(k_);
    RoundedChance rounded;
    rounded.positive = !number.empty();
    int64_t hundredths = 0;
    for (int64_t place = std::max(DigitCount(number) - 1, scale - 2); place >= scale - 2; --place)
        hundredths = hundredths * 10 + DigitAt(number, place);
    // One digit decides half up: 585 at scale 3 gives 58, and the 5 below makes it 59.
    if (DigitAt(number, scale - 3) >= 5)
        ++hundredths;
    // A row's decimals may add up to slightly more than one.
    rounded.hundredths = static_cast<int>(std::min<int64_t>(hundredths, 100));
    // Below one: fewer digits than the scale's one, 10^scale itself.
    rounded.belowOne = DigitCount(number) <= scale;
    return rounded;
}

RoundedChance TypedChances::Running(int state) const {
    return Rounded(running_[static_cast<size_t>(state)]);
}

RoundedChance TypedChances::Ended(int state) const {
    return Rounded(ended_[static_cast<size_t>(state)]);
}

RoundedChance TypedChances::In(int state) const {
    // Both numbers share one scale, so they add without shifting.
    Number sum = running_[static_cast<size_t>(state)];
    Add(sum, ended_[static_cast<size_t>(state)]);
    return Rounded(sum);
}

RoundedChance TypedChances::AllRunning() const {
    // Summed exactly and rounded once: three states at 0.004 give 0.01, where rounded parts would
    // give 0.
    Number sum;
    for (const Number& running : running_)
        Add(sum, running);
    return Rounded(sum);
}
