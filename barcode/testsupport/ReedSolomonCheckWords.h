#pragma once

// Reed-Solomon check words computed by shift and reduce, independent of the
// kit's field tables, for tests that build or verify coded blocks.

#include <cstddef>
#include <vector>

namespace symboltools {

inline int slowMultiply(int a, int b, int primitive, int size)
{
    int product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        b >>= 1;
        a <<= 1;
        if (a & size)
            a ^= primitive;
    }
    return product;
}

inline int slowPower(int exponent, int primitive, int size)
{
    int value = 1;
    for (int i = 0; i < exponent; ++i)
        value = slowMultiply(value, 2, primitive, size);
    return value;
}

// Systematic encoder: check codewords are the remainder of data * x^n by the
// generator whose roots are alpha^base .. alpha^(base + n - 1).
inline std::vector<int> encode(const std::vector<int>& data, int n, int primitive, int size, int base)
{
    std::vector<int> generator{1};
    for (int i = 0; i < n; ++i) {
        int root = slowPower(base + i, primitive, size);
        std::vector<int> next(generator.size() + 1, 0);
        for (std::size_t k = 0; k < generator.size(); ++k) {
            next[k] ^= generator[k];
            next[k + 1] ^= slowMultiply(generator[k], root, primitive, size);
        }
        generator = next;
    }
    std::vector<int> remainder(static_cast<std::size_t>(n), 0);
    for (int d : data) {
        int factor = d ^ remainder[0];
        remainder.erase(remainder.begin());
        remainder.push_back(0);
        for (int k = 0; k < n; ++k)
            remainder[static_cast<std::size_t>(k)] ^=
                slowMultiply(generator[static_cast<std::size_t>(k + 1)], factor, primitive, size);
    }
    std::vector<int> out = data;
    out.insert(out.end(), remainder.begin(), remainder.end());
    return out;
}

}  // namespace symboltools
