#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Veltrosan {

// Non-negative decimal integer, digits least significant first; enough for
// the base-900 groups of numeric compaction (at most 45 digits).
class Bigint {
public:
    explicit Bigint(std::int64_t value = 0) { set(value); }

    void set(std::int64_t value);
    void copy(const Bigint& other) { m_digits = other.m_digits; }
    void add(const Bigint& other);
    void multiply(int factor);
    bool isZero() const { return m_digits.size() == 1 && m_digits[0] == 0; }
    std::string toString() const;

private:
    void normalise();

    std::vector<std::uint8_t> m_digits;
};

}  // namespace Veltrosan
