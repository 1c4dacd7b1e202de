/*
 * Does schoolbook decimal arithmetic on a vector of digits, lowest first, so that carries are
 * simply appended at the end. Zero is kept as a single 0 digit, which isZero depends on.
 */
#include "twod/pdf417/Bigint.h"

namespace Veltrosan {

// 1234 is stored as 4, 3, 2, 1; zero and negative values both become 0.
void Bigint::set(std::int64_t value)
{
    m_digits.clear();
    if (value <= 0) {
        m_digits.push_back(0);
        return;
    }
    while (value > 0) {
        m_digits.push_back(static_cast<std::uint8_t>(value % 10));
        value /= 10;
    }
}

void Bigint::add(const Bigint& other)
{
    if (m_digits.size() < other.m_digits.size())
        m_digits.resize(other.m_digits.size(), 0);
    int carry = 0;
    for (std::size_t i = 0; i < m_digits.size(); ++i) {
        int sum = m_digits[i] + carry + (i < other.m_digits.size() ? other.m_digits[i] : 0);
        m_digits[i] = static_cast<std::uint8_t>(sum % 10);
        carry = sum / 10;
    }
    if (carry)
        m_digits.push_back(static_cast<std::uint8_t>(carry));
}

// The carry may span several digits. For 25 * 900, digit 5 gives 4500 (write 0, carry 450), digit
// 2 gives 2250 (write 0, carry 225), and the loop after it appends 5, 2, 2 for 22500.
void Bigint::multiply(int factor)
{
    if (factor <= 0) {
        set(0);
        return;
    }
    std::vector<std::int64_t> wide(m_digits.begin(), m_digits.end());
    std::int64_t carry = 0;
    m_digits.clear();
    for (std::int64_t d : wide) {
        std::int64_t v = d * factor + carry;
        m_digits.push_back(static_cast<std::uint8_t>(v % 10));
        carry = v / 10;
    }
    while (carry > 0) {
        m_digits.push_back(static_cast<std::uint8_t>(carry % 10));
        carry /= 10;
    }
    normalise();
}

void Bigint::normalise()
{
    while (m_digits.size() > 1 && m_digits.back() == 0)
        m_digits.pop_back();
    if (m_digits.empty())
        m_digits.push_back(0);
}

std::string Bigint::toString() const
{
    std::string s;
    for (auto it = m_digits.rbegin(); it != m_digits.rend(); ++it)
        s.push_back(static_cast<char>('0' + *it));
    return s;
}

}  // namespace Veltrosan
