#pragma once

namespace zxing {
namespace common {

// An Extended Channel Interpretation value.
class ECI {
public:
    explicit ECI(int value) : m_value(value) {}
    virtual ~ECI() = default;

    int getValue() const { return m_value; }

    // The character set of a value as an ECI; null for values outside
    // 0..899 or without an entry.
    static ECI* getECIByValue(int value);

private:
    int m_value;
};

}  // namespace common
}  // namespace zxing
