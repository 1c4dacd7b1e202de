/*
 * Turns tables of block layouts into one shared list of version objects and answers lookups from
 * it. The list is built whole on first use, and its order matters because getVersionForNumber
 * finds a version by adding an offset to its number. Decoding a version word and estimating from a
 * dimension both end in that lookup, so the pointers returned belong to the list. Each version can
 * also mark the modules that hold no codewords, in a grid built once and then shared.
 */
#include "twod/qr/QRVersion.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "twod/qr/FormatInformation.h"

namespace zxing {
namespace qrcode {

using veltrosan::MakeRef;
using veltrosan::VTRef;

namespace {

// Per level: check codewords per block, then up to two (count, data) groups.
struct LevelRow {
    // A count2 of 0 means a single group. Version 5 at level Q is {18, 2, 15, 2, 16}: two blocks
    // of 15 data codewords and two of 16, each with 18 check codewords, so 2 * 33 + 2 * 34 = 134
    // in all.
    int ec, count1, data1, count2, data2;
};

// A level's position here becomes its slot in m_ecBlocks, which is indexed by ordinal, so the
// order must not change.
struct VersionRow {
    LevelRow levels[4];  // L, M, Q, H
};

// QR Model 2 error-correction characteristics, versions 1..40.
const VersionRow kModel2[40] = {
    {{{7, 1, 19, 0, 0}, {10, 1, 16, 0, 0}, {13, 1, 13, 0, 0}, {17, 1, 9, 0, 0}}},
    {{{10, 1, 34, 0, 0}, {16, 1, 28, 0, 0}, {22, 1, 22, 0, 0}, {28, 1, 16, 0, 0}}},
    {{{15, 1, 55, 0, 0}, {26, 1, 44, 0, 0}, {18, 2, 17, 0, 0}, {22, 2, 13, 0, 0}}},
    {{{20, 1, 80, 0, 0}, {18, 2, 32, 0, 0}, {26, 2, 24, 0, 0}, {16, 4, 9, 0, 0}}},
    {{{26, 1, 108, 0, 0}, {24, 2, 43, 0, 0}, {18, 2, 15, 2, 16}, {22, 2, 11, 2, 12}}},
    {{{18, 2, 68, 0, 0}, {16, 4, 27, 0, 0}, {24, 4, 19, 0, 0}, {28, 4, 15, 0, 0}}},
    {{{20, 2, 78, 0, 0}, {18, 4, 31, 0, 0}, {18, 2, 14, 4, 15}, {26, 4, 13, 1, 14}}},
    {{{24, 2, 97, 0, 0}, {22, 2, 38, 2, 39}, {22, 4, 18, 2, 19}, {26, 4, 14, 2, 15}}},
    {{{30, 2, 116, 0, 0}, {22, 3, 36, 2, 37}, {20, 4, 16, 4, 17}, {24, 4, 12, 4, 13}}},
    {{{18, 2, 68, 2, 69}, {26, 4, 43, 1, 44}, {24, 6, 19, 2, 20}, {28, 6, 15, 2, 16}}},
    {{{20, 4, 81, 0, 0}, {30, 1, 50, 4, 51}, {28, 4, 22, 4, 23}, {24, 3, 12, 8, 13}}},
    {{{24, 2, 92, 2, 93}, {22, 6, 36, 2, 37}, {26, 4, 20, 6, 21}, {28, 7, 14, 4, 15}}},
    {{{26, 4, 107, 0, 0}, {22, 8, 37, 1, 38}, {24, 8, 20, 4, 21}, {22, 12, 11, 4, 12}}},
    {{{30, 3, 115, 1, 116}, {24, 4, 40, 5, 41}, {20, 11, 16, 5, 17}, {24, 11, 12, 5, 13}}},
    {{{22, 5, 87, 1, 88}, {24, 5, 41, 5, 42}, {30, 5, 24, 7, 25}, {24, 11, 12, 7, 13}}},
    {{{24, 5, 98, 1, 99}, {28, 7, 45, 3, 46}, {24, 15, 19, 2, 20}, {30, 3, 15, 13, 16}}},
    {{{28, 1, 107, 5, 108}, {28, 10, 46, 1, 47}, {28, 1, 22, 15, 23}, {28, 2, 14, 17, 15}}},
    {{{30, 5, 120, 1, 121}, {26, 9, 43, 4, 44}, {28, 17, 22, 1, 23}, {28, 2, 14, 19, 15}}},
    {{{28, 3, 113, 4, 114}, {26, 3, 44, 11, 45}, {26, 17, 21, 4, 22}, {26, 9, 13, 16, 14}}},
    {{{28, 3, 107, 5, 108}, {26, 3, 41, 13, 42}, {30, 15, 24, 5, 25}, {28, 15, 15, 10, 16}}},
    {{{28, 4, 116, 4, 117}, {26, 17, 42, 0, 0}, {28, 17, 22, 6, 23}, {30, 19, 16, 6, 17}}},
    {{{28, 2, 111, 7, 112}, {28, 17, 46, 0, 0}, {30, 7, 24, 16, 25}, {24, 34, 13, 0, 0}}},
    {{{30, 4, 121, 5, 122}, {28, 4, 47, 14, 48}, {30, 11, 24, 14, 25}, {30, 16, 15, 14, 16}}},
    {{{30, 6, 117, 4, 118}, {28, 6, 45, 14, 46}, {30, 11, 24, 16, 25}, {30, 30, 16, 2, 17}}},
    {{{26, 8, 106, 4, 107}, {28, 8, 47, 13, 48}, {30, 7, 24, 22, 25}, {30, 22, 15, 13, 16}}},
    {{{28, 10, 114, 2, 115}, {28, 19, 46, 4, 47}, {28, 28, 22, 6, 23}, {30, 33, 16, 4, 17}}},
    {{{30, 8, 122, 4, 123}, {28, 22, 45, 3, 46}, {30, 8, 23, 26, 24}, {30, 12, 15, 28, 16}}},
    {{{30, 3, 117, 10, 118}, {28, 3, 45, 23, 46}, {30, 4, 24, 31, 25}, {30, 11, 15, 31, 16}}},
    {{{30, 7, 116, 7, 117}, {28, 21, 45, 7, 46}, {30, 1, 23, 37, 24}, {30, 19, 15, 26, 16}}},
    {{{30, 5, 115, 10, 116}, {28, 19, 47, 10, 48}, {30, 15, 24, 25, 25}, {30, 23, 15, 25, 16}}},
    {{{30, 13, 115, 3, 116}, {28, 2, 46, 29, 47}, {30, 42, 24, 1, 25}, {30, 23, 15, 28, 16}}},
    {{{30, 17, 115, 0, 0}, {28, 10, 46, 23, 47}, {30, 10, 24, 35, 25}, {30, 19, 15, 35, 16}}},
    {{{30, 17, 115, 1, 116}, {28, 14, 46, 21, 47}, {30, 29, 24, 19, 25}, {30, 11, 15, 46, 16}}},
    {{{30, 13, 115, 6, 116}, {28, 14, 46, 23, 47}, {30, 44, 24, 7, 25}, {30, 59, 16, 1, 17}}},
    {{{30, 12, 121, 7, 122}, {28, 12, 47, 26, 48}, {30, 39, 24, 14, 25}, {30, 22, 15, 41, 16}}},
    {{{30, 6, 121, 14, 122}, {28, 6, 47, 34, 48}, {30, 46, 24, 10, 25}, {30, 2, 15, 64, 16}}},
    {{{30, 17, 122, 4, 123}, {28, 29, 46, 14, 47}, {30, 49, 24, 10, 25}, {30, 24, 15, 46, 16}}},
    {{{30, 4, 122, 18, 123}, {28, 13, 46, 32, 47}, {30, 48, 24, 14, 25}, {30, 42, 15, 32, 16}}},
    {{{30, 20, 117, 4, 118}, {28, 40, 47, 7, 48}, {30, 43, 24, 22, 25}, {30, 10, 15, 67, 16}}},
    {{{30, 19, 118, 6, 119}, {28, 18, 47, 31, 48}, {30, 34, 24, 34, 25}, {30, 20, 15, 61, 16}}},
};

// Alignment pattern centres of versions 2..40 (the last of each row is
// 4 * version + 10; rows end at the first 0).
const int kAlignmentCenters[39][7] = {
    {6, 18}, {6, 22}, {6, 26}, {6, 30}, {6, 34},
    {6, 22, 38}, {6, 24, 42}, {6, 26, 46}, {6, 28, 50}, {6, 30, 54}, {6, 32, 58}, {6, 34, 62},
    {6, 26, 46, 66}, {6, 26, 48, 70}, {6, 26, 50, 74}, {6, 30, 54, 78}, {6, 30, 56, 82}, {6, 30, 58, 86},
    {6, 34, 62, 90},
    {6, 28, 50, 72, 94}, {6, 26, 50, 74, 98}, {6, 30, 54, 78, 102}, {6, 28, 54, 80, 106},
    {6, 32, 58, 84, 110}, {6, 30, 58, 86, 114}, {6, 34, 62, 90, 118},
    {6, 26, 50, 74, 98, 122}, {6, 30, 54, 78, 102, 126}, {6, 26, 52, 78, 104, 130},
    {6, 30, 56, 82, 108, 134}, {6, 34, 60, 86, 112, 138}, {6, 30, 58, 86, 114, 142},
    {6, 34, 62, 90, 118, 146},
    {6, 30, 54, 78, 102, 126, 150}, {6, 24, 50, 76, 102, 128, 154}, {6, 28, 54, 80, 106, 132, 158},
    {6, 32, 58, 84, 110, 136, 162}, {6, 26, 54, 82, 110, 138, 166}, {6, 30, 58, 86, 114, 142, 170},
};

// Micro QR M1..M4: check codewords and data codewords of the levels they have
// (index 0 L or detection only, 1 M, 2 Q); ec 0 marks a missing level.
const int kMicro[4][3][2] = {
    {{2, 3}, {0, 0}, {0, 0}},
    {{5, 5}, {6, 4}, {0, 0}},
    {{6, 11}, {8, 9}, {0, 0}},
    {{8, 16}, {10, 14}, {14, 10}},
};

// QR Model 1 versions 1..14: check codewords of the level, blocks, data per block.
const int kModel1[14][4][3] = {
    {{7, 1, 19}, {10, 1, 16}, {13, 1, 13}, {17, 1, 9}},
    {{10, 1, 36}, {16, 1, 30}, {22, 1, 24}, {30, 1, 16}},
    {{15, 1, 57}, {28, 1, 44}, {36, 1, 36}, {48, 1, 24}},
    {{20, 1, 80}, {40, 1, 60}, {50, 1, 50}, {66, 1, 34}},
    {{26, 1, 108}, {52, 1, 82}, {66, 1, 68}, {88, 2, 23}},
    {{34, 1, 136}, {64, 2, 53}, {84, 2, 43}, {112, 2, 29}},
    {{42, 1, 170}, {80, 2, 66}, {104, 2, 54}, {138, 3, 24}},
    {{48, 2, 104}, {96, 2, 80}, {128, 2, 64}, {168, 3, 29}},
    {{60, 2, 123}, {120, 2, 93}, {150, 3, 52}, {204, 3, 34}},
    {{68, 2, 145}, {136, 2, 111}, {174, 3, 61}, {232, 4, 31}},
    {{80, 2, 168}, {160, 4, 64}, {208, 4, 52}, {270, 5, 29}},
    {{92, 2, 192}, {184, 4, 73}, {232, 4, 61}, {310, 5, 33}},
    {{108, 3, 144}, {208, 4, 83}, {264, 4, 69}, {348, 6, 32}},
    {{120, 3, 163}, {240, 4, 92}, {300, 5, 62}, {396, 6, 35}},
};

VTRef<ECBlocks> makeBlocks(int ec, int count1, int data1, int count2, int data2)
{
    std::vector<VTRef<ECB>> groups;
    groups.reserve(count2 > 0 ? 2 : 1);
    groups.push_back(MakeRef<ECB>(count1, data1));
    if (count2 > 0)
        groups.push_back(MakeRef<ECB>(count2, data2));
    return MakeRef<ECBlocks>(ec, std::move(groups));
}

// BCH(18,6) code of a version number, generator x^12+x^11+x^10+x^9+x^8+x^5+x^2+1.
unsigned int versionWord(unsigned int version)
{
    unsigned int value = version << 12;
    // Division runs from the top bit down, because each XOR clears the tested bit and may change
    // lower ones still to be tested. For version 7, 0x7000 XOR (0x1F25 << 2) leaves 0x0C94; bits
    // 13 and 12 are clear, so the word becomes 0x7C94.
    for (int bit = 17; bit >= 12; --bit)
        if (value & (1u << bit))
            value ^= 0x1F25u << (bit - 12);
    return (version << 12) | value;
}

// Each vector is sized once and handed on rather than copied.
std::vector<VTRef<QRVersion>> buildVersions()
{
    std::vector<VTRef<QRVersion>> versions;
    versions.reserve(4 + 40 + 14);
    for (int m = 0; m < 4; ++m) {
        // Levels that a Micro version lacks stay null, as does slot 3, since kMicro has no fourth
        // column.
        std::vector<VTRef<ECBlocks>> blocks(4);
        for (int k = 0; k < 3; ++k)
            if (kMicro[m][k][0] > 0)
                blocks[static_cast<std::size_t>(k)] = makeBlocks(kMicro[m][k][0], 1, kMicro[m][k][1], 0, 0);
        // Negative numbers keep M1 to M4 distinct from Model 2 versions 1 to 4.
        versions.push_back(MakeRef<QRVersion>(-(m + 1), std::vector<int>(), std::move(blocks), true));
    }
    for (int v = 1; v <= 40; ++v) {
        std::vector<int> centers;
        if (v >= 2) {
            // Rows start at version 2. Stopping at the first 0 drops the unused tail, so version 7
            // keeps 6, 22, 38; a full row of seven ends at row + 7.
            const int* row = kAlignmentCenters[v - 2];
            centers.assign(row, std::find(row, row + 7, 0));
        }
        std::vector<VTRef<ECBlocks>> blocks;
        blocks.reserve(4);
        for (const LevelRow& r : kModel2[v - 1].levels)
            blocks.push_back(makeBlocks(r.ec, r.count1, r.data1, r.count2, r.data2));
        versions.push_back(MakeRef<QRVersion>(v, std::move(centers), std::move(blocks), false));
    }
    for (int v = 1; v <= 14; ++v) {
        // Version 5 at level H is {88, 2, 23}: 88 / 2 = 44 check codewords per block, and 2 * (44
        // + 23) = 134 in all.
        std::vector<VTRef<ECBlocks>> blocks;
        blocks.reserve(4);
        // The table holds a level's check codewords for all its blocks;
        // they divide evenly among them.
        for (const auto& r : kModel1[v - 1])
            blocks.push_back(makeBlocks(r[0] / r[1], r[1], r[2], 0, 0));
        // isModel1 and the dimension formula both rely on Model 1 numbers lying above 40.
        versions.push_back(MakeRef<QRVersion>(40 + v, std::vector<int>(), std::move(blocks), false));
    }
    return versions;
}

}  // namespace

QRVersion::QRVersion(int versionNumber, std::vector<int> alignmentPatternCenters, std::vector<VTRef<ECBlocks>> ecBlocks,
                     bool isMicro)
    : m_versionNumber(versionNumber),
      m_alignmentPatternCenters(std::move(alignmentPatternCenters)),
      m_ecBlocks(std::move(ecBlocks)),
      m_totalCodewords(0),
      m_isMicro(isMicro)
{
    // Short lists are padded with null references so that all four ordinals can be indexed.
    m_ecBlocks.resize(4);
    // The total comes from slot 0 alone: 1 * (7 + 19) = 26 for version 1. Without that slot it
    // stays 0.
    if (m_ecBlocks[0]) {
        int ec = m_ecBlocks[0]->getECCodewords();
        for (const auto& group : m_ecBlocks[0]->getECBlocks())
            m_totalCodewords += group->getCount() * (ec + group->getDataCodewords());
    }
}

int QRVersion::getDimensionForVersion() const
{
    // Micro numbers are negative, so the subtraction adds: M1 gives 11 modules and M4 gives 17.
    if (m_isMicro)
        return 9 - 2 * m_versionNumber;
    if (m_versionNumber <= 40)
        return 4 * m_versionNumber + 17;
    // Equals 4 * (number - 40) + 17, so 41 gives 21 modules and 54 gives 73.
    return 4 * m_versionNumber - 143;
}

VTRef<ECBlocks> QRVersion::getECBlocksForLevel(const ErrorCorrectionLevel& level) const
{
    int ordinal = level.ordinal();
    if (ordinal < 0 || ordinal >= 4)
        return VTRef<ECBlocks>();
    return m_ecBlocks[static_cast<std::size_t>(ordinal)];
}

// Takes the number within a family, so M1 is 1 with isMicro set, not the stored -1. isMicro wins
// if both flags are set. The shared list owns the result; callers must not delete it.
QRVersion* QRVersion::getVersionForNumber(int number, bool isMicro, bool isModel1)
{
    if (number < 1 || number > (isMicro ? 4 : 40) || (number > 14 && isModel1 && !isMicro))
        return nullptr;
    // The offsets mirror buildVersions: Micro at 0 to 3, Model 2 at 4 to 43, Model 1 at 44 to 57.
    int position = isMicro ? number - 1 : (isModel1 ? number + 43 : number + 3);
    const std::vector<VTRef<QRVersion>>& all = versions();
    if (position < 0 || position >= static_cast<int>(all.size()))
        return nullptr;
    return all[static_cast<std::size_t>(position)].get();
}

QRVersion* QRVersion::getProvisionalVersionForDimension(int dimension)
{
    // Only sizes of the form 4 * version + 17 can match. 45 gives 28 >> 2 = 7, while 17 gives 0,
    // which the range check refuses. Model 1 shares these sizes, but the answer is the Model 2
    // version.
    if (dimension % 4 != 1)
        return nullptr;
    return getVersionForNumber((dimension - 17) >> 2, false, false);
}

const std::vector<unsigned int>& QRVersion::versionDecodeInfo()
{
    static const std::vector<unsigned int> words = [] {
        std::vector<unsigned int> out;
        // Entry i belongs to version i + 7, which decodeVersionInformation relies on. The count
        // must stay equal to N_VERSION_DECODE_INFOS, the bound of its loop.
        for (unsigned int v = 7; v <= 40; ++v)
            out.push_back(versionWord(v));
        return out;
    }();
    return words;
}

QRVersion* QRVersion::decodeVersionInformation(unsigned int versionBits)
{
    const auto& words = versionDecodeInfo();
    int bestDifference = INT_MAX;
    int bestVersion = 0;
    for (int i = 0; i < N_VERSION_DECODE_INFOS; ++i) {
        unsigned int target = words[static_cast<std::size_t>(i)];
        if (target == versionBits)
            return getVersionForNumber(i + 7);
        int difference = FormatInformation::numBitsDiffering(versionBits, target);
        if (difference < bestDifference) {
            bestDifference = difference;
            bestVersion = i + 7;
        }
    }
    // Words of this code differ from each other in at least 8 bits, so at most one lies within 3
    // bits of the input and scan order cannot change the answer.
    if (bestDifference <= 3)
        return getVersionForNumber(bestVersion);
    return nullptr;
}

VTRef<BitMatrix> QRVersion::buildFunctionPattern() const
{
    int d = getDimensionForVersion();
    VTRef<BitMatrix> bits = MakeRef<BitMatrix>(d);
    auto mark = [&](int left, int top, int width, int height) {
        // Tested before the casts, since a negative int would become a huge unsigned value. Empty
        // regions count as failures too.
        if (left < 0 || top < 0 || width <= 0 || height <= 0)
            return false;
        return bits->setRegion(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                               static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    };
    bool ok = mark(0, 0, 9, 9);
    if (m_isMicro) {
        // Micro symbols have one finder; their timing patterns fill the rest of the top row and
        // left column, 2 modules each in M1.
        ok = ok && mark(0, 9, 1, d - 9) && mark(9, 0, d - 9, 1);
        return ok ? bits : VTRef<BitMatrix>();
    }
    // The ninth row or column beside each 8-module finder area holds format bits.
    ok = ok && mark(d - 8, 0, 8, 9) && mark(0, d - 8, 9, 8);
    std::size_t n = m_alignmentPatternCenters.size();
    for (std::size_t x = 0; x < n && ok; ++x) {
        int row = m_alignmentPatternCenters[x] - 2;
        for (std::size_t y = 0; y < n && ok; ++y) {
            // Three corners of the lattice fall on the finders. With centres 6 and 18 only (18,
            // 18) remains, covering 16 to 20 both ways; three centres leave 9 - 3 = 6 patterns.
            if ((x == 0 && (y == 0 || y == n - 1)) || (x == n - 1 && y == 0))
                continue;
            ok = mark(m_alignmentPatternCenters[y] - 2, row, 5, 5);
        }
    }
    ok = ok && mark(6, 9, 1, d - 17) && mark(9, 6, d - 17, 1);
    // Two copies of the version word sit directly before the finder areas. The upper bound keeps
    // Model 1 numbers out.
    if (m_versionNumber >= 7 && m_versionNumber <= 40)
        ok = ok && mark(d - 11, 0, 3, 6) && mark(0, d - 11, 6, 3);
    if (m_versionNumber > 40) {
        int model1 = m_versionNumber - 40;
        // Model 1 has 4 by 2 blocks every 8 modules along the bottom and right edges, plus a 2 by
        // 2 corner. Version 4 gets two per edge, at 13 and 21; version 3 gets one, at 17; version
        // 1 gets none.
        int start = (model1 & 1) ? 17 : 13;
        for (int k = 0; k < (model1 >> 1) && ok; ++k) {
            int offset = start + 8 * k;
            ok = mark(offset, d - 2, 4, 2) && mark(d - 2, offset, 2, 4);
        }
        ok = ok && mark(d - 2, d - 2, 2, 2);
    }
    return ok ? bits : VTRef<BitMatrix>();
}

const BitMatrix* QRVersion::functionPattern() const
{
    // Threads arriving together wait until the grid is complete. A failed build is kept as well,
    // so null is then returned without another try. The version owns the grid.
    std::call_once(m_functionPatternBuilt, [this] { m_functionPattern = buildFunctionPattern(); });
    return m_functionPattern.get();
}

const std::vector<VTRef<QRVersion>>& QRVersion::versions()
{
    // A local static is initialised once even when threads race here. The list keeps its
    // references, so raw pointers taken from it outlive the calls that return them.
    static const std::vector<VTRef<QRVersion>> all = buildVersions();
    return all;
}

}  // namespace qrcode
}  // namespace zxing
