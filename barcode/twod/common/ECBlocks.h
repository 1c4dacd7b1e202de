#pragma once

#include <utility>
#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace zxing {

// A group of Reed-Solomon blocks of equal size.
class ECB : public veltrosan::VTObjectBase {
public:
    ECB(int count, int dataCodewords) : m_count(count), m_dataCodewords(dataCodewords) {}
    int getCount() const { return m_count; }
    int getDataCodewords() const { return m_dataCodewords; }

private:
    int m_count;
    int m_dataCodewords;
};

// The block structure of one symbol (size and level): every block carries
// the same number of check codewords; with two groups the shorter blocks
// come first.
class ECBlocks : public veltrosan::VTObjectBase {
public:
    ECBlocks(int ecCodewords, std::vector<veltrosan::VTRef<ECB>> ecBlocks)
        : m_ecCodewords(ecCodewords), m_ecBlocks(std::move(ecBlocks))
    {
    }
    int getECCodewords() const { return m_ecCodewords; }
    const std::vector<veltrosan::VTRef<ECB>>& getECBlocks() const { return m_ecBlocks; }

private:
    int m_ecCodewords;
    std::vector<veltrosan::VTRef<ECB>> m_ecBlocks;
};

}  // namespace zxing
