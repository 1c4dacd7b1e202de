#pragma once

#include <cstdint>

#include "ostrune/VTExport.h"

namespace veltrosan {

// The character classes a classifier model can produce. Position p (1..32)
// is bit 32 - p of the word, so position 1 is the most significant bit.
class VT_API CharacterFlag {
public:
    CharacterFlag() : m_word(0) {}

    // 1 or 0 for the bit of position p, 2 for p outside 1..32.
    int GetBit(char position) const;
    // Does nothing outside 1..32.
    void SetBit(char position);
    bool FlagValue(char position) const { return GetBit(position) == 1; }

    bool HasNumber() const { return (m_word & 0x01u) != 0; }
    bool HasLowcase() const { return (m_word & 0x02u) != 0; }
    bool HasUpcase() const { return (m_word & 0x04u) != 0; }
    bool HasDot() const { return (m_word & 0x08u) != 0; }
    bool HasUnderline() const { return (m_word & 0x10u) != 0; }
    bool HasMinusSign() const { return (m_word & 0x20u) != 0; }
    bool HasColon() const { return (m_word & 0x40u) != 0; }
    bool HasSpace() const { return (m_word & 0x80u) != 0; }
    void SetNumber() { m_word |= 0x01u; }
    void SetLowcase() { m_word |= 0x02u; }
    void SetUpcase() { m_word |= 0x04u; }
    void SetDot() { m_word |= 0x08u; }
    void SetUnderline() { m_word |= 0x10u; }
    void SetMinusSign() { m_word |= 0x20u; }
    void SetColon() { m_word |= 0x40u; }
    void SetSpace() { m_word |= 0x80u; }

    // Dot, underline, minus sign, colon or space.
    bool HasSpecial() const { return (m_word & 0xF8u) != 0; }
    bool IsOnlyLowcase() const { return m_word == 0x02u; }

    uint32_t GetValue() const { return m_word; }

private:
    uint32_t m_word;
};

}  // namespace veltrosan
