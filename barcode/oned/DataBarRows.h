#pragma once

#include <memory>

#include "api/KJQ_CodeAreaDetails.h"

namespace veltrosan {
namespace kjq {

// The per-row finder records of a DataBar record, kept out of line: zones and
// decoders are built and copied far more often than a DataBar is read into
// them, and the rows take about 4 KB. Until a row is written every row reads
// as built; once written the rows live in a block of their own that copies
// copy and assignments overwrite in place, so a row reference stays valid
// as long as its record.
class DataBarRows {
public:
    static constexpr int kCount = 11;

    DataBarRows() = default;
    DataBarRows(const DataBarRows& other);
    DataBarRows& operator=(const DataBarRows& other);

    const DataBarRow& operator[](int r) const { return m_block ? m_block->rows[r] : BuiltRow(); }
    DataBarRow& operator[](int r) { return Own().rows[r]; }

private:
    struct Block {
        DataBarRow rows[kCount];
    };

    static const DataBarRow& BuiltRow();
    Block& Own()
    {
        if (!m_block)
            m_block = std::make_unique<Block>();
        return *m_block;
    }

    std::unique_ptr<Block> m_block;  // null: no row written yet
};

}  // namespace kjq
}  // namespace veltrosan
