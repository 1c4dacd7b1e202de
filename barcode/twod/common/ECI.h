#pragma once

namespace zxing {
namespace common {

// An Extended Channel Interpretation value.
class ECI {
public:
    // 8-bit binary data: a valid designator of no character set, taken by
    // every decoder and recorded like any other.
    static constexpr int BINARY = 899;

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
