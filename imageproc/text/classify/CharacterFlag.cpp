/*
 * Numbers a word's bits from 1 (most significant) to 32; outside that range GetBit answers 2 and
 * SetBit does nothing.
 */
#include "falvex/CharacterFlag.h"

namespace veltrosan {

int CharacterFlag::GetBit(char position) const
{
    if (position < 1 || position > 32)
        return 2;
    return static_cast<int>((m_word >> (32 - position)) & 1u);
}

void CharacterFlag::SetBit(char position)
{
    if (position < 1 || position > 32)
        return;
    m_word |= 1u << (32 - position);
}

}  // namespace veltrosan
