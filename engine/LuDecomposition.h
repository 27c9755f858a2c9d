#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

using Square = std::vector<std::vector<long double>>;

// P·a = L·U with partial pivoting in extended precision, factored once for every system of one
// matrix (the exact law solves three, the exact solution's check two): on 200 states a factoring
// costs about 5·10^6 products, a solve 4·10^4.
class LuDecomposition {
public:
    // None when a is singular.
    static std::optional<LuDecomposition> Of(Square a) {
        const size_t n = a.size();
        std::vector<size_t> order(n);
        for (size_t row = 0; row < n; ++row)
            order[row] = row;
        for (size_t column = 0; column < n; ++column) {
            size_t pivot = column;
            for (size_t row = column + 1; row < n; ++row)
                if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                    pivot = row;
            if (a[pivot][column] == 0)
                return std::nullopt;
            std::swap(a[pivot], a[column]);
            std::swap(order[pivot], order[column]);
            for (size_t row = column + 1; row < n; ++row) {
                const long double factor = a[row][column] / a[column][column];
                a[row][column] = factor; // L below the diagonal, U on and above it
                for (size_t k = column + 1; k < n; ++k)
                    a[row][k] -= factor * a[column][k];
            }
        }
        return LuDecomposition(std::move(a), std::move(order));
    }

    // x with a·x = b.
    std::vector<long double> Solve(const std::vector<long double>& b) const {
        const size_t n = b.size();
        std::vector<long double> x(n);
        for (size_t row = 0; row < n; ++row) {
            long double sum = b[order_[row]];
            for (size_t k = 0; k < row; ++k)
                sum -= lu_[row][k] * x[k];
            x[row] = sum;
        }
        for (size_t row = n; row-- > 0;) {
            long double sum = x[row];
            for (size_t k = row + 1; k < n; ++k)
                sum -= lu_[row][k] * x[k];
            x[row] = sum / lu_[row][row];
        }
        return x;
    }

    // x with aᵀ·x = b: Uᵀ·Lᵀ·P·x = b.
    std::vector<long double> SolveTransposed(const std::vector<long double>& b) const {
        const size_t n = b.size();
        std::vector<long double> y(n);
        for (size_t row = 0; row < n; ++row) {
            long double sum = b[row];
            for (size_t k = 0; k < row; ++k)
                sum -= lu_[k][row] * y[k];
            y[row] = sum / lu_[row][row];
        }
        for (size_t row = n; row-- > 0;) {
            long double sum = y[row];
            for (size_t k = row + 1; k < n; ++k)
                sum -= lu_[k][row] * y[k];
            y[row] = sum;
        }
        std::vector<long double> x(n);
        for (size_t row = 0; row < n; ++row)
            x[order_[row]] = y[row];
        return x;
    }

private:
    LuDecomposition(Square lu, std::vector<size_t> order)
        : lu_(std::move(lu)), order_(std::move(order)) {}

    Square lu_;
    std::vector<size_t> order_; // row i of P·a is row order_[i] of a
};
