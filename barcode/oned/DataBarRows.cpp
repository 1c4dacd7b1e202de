/*
 * Copies and assigns row records that are allocated on first write, and supplies the shared
 * default row that is read before that.
 */
#include "oned/DataBarRows.h"

#include <algorithm>
#include <iterator>

namespace veltrosan {
namespace kjq {

DataBarRows::DataBarRows(const DataBarRows& other)
    : m_block(other.m_block ? std::make_unique<Block>(*other.m_block) : nullptr)
{
}

DataBarRows& DataBarRows::operator=(const DataBarRows& other)
{
    if (this == &other)
        return *this;
    // A target that owns a block keeps it, even when reset to defaults, because references into
    // its rows must stay valid.
    if (other.m_block && m_block)
        *m_block = *other.m_block;
    else if (other.m_block)
        m_block = std::make_unique<Block>(*other.m_block);
    else if (m_block)
        std::fill(std::begin(m_block->rows), std::end(m_block->rows), BuiltRow());
    return *this;
}

const DataBarRow& DataBarRows::BuiltRow()
{
    static const DataBarRow row;
    return row;
}

}  // namespace kjq
}  // namespace veltrosan
