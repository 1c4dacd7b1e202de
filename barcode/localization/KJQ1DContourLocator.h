#pragma once

#include <vector>

#include "falvex/VTContourImg.h"
#include "localization/KJQBarcodeZoneContourLocator.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// Turns groups of bar blocks into one-dimensional, DataBar, PDF417 and
// MicroPDF417 zones, and re-judges whether the contours of a zone crop
// still form a one-dimensional code. Keeps pointers into its contour
// image, which must outlive it.
class VT_API KJQ1DContourLocator : public KJQBarcodeZoneContourLocator {
public:
    using Factory = VTRef<KJQ1DContourLocator> (*)(VTContourImg* contours, int maxThreads);

    explicit KJQ1DContourLocator(VTContourImg* img);
    ~KJQ1DContourLocator() override;

    // A locator over contours with maxThreads put on the image first; a
    // factory installed by tests replaces it.
    static VTRef<KJQ1DContourLocator> Create(VTContourImg* contours, int maxThreads);
    static void SetFactory(Factory factory);

    // Builds at most one zone from a group grown from seedId (main pass)
    // and appends it. Reorders group.positions and overwrites their
    // distances with the gaps between neighbours, dropping the entries of a
    // second PDF417 symbol beside the seed's; marks consumed blocks in bit 0
    // of usedFlags.
    bool AssemblingOneDAndPdf417CodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones, int seedId,
                                         AssembledContourGroupInfo& group, std::vector<unsigned char>& usedFlags);
    // Whether the image's contours look like a one-dimensional code (or are
    // too few to tell); minContourLength below 1 picks the default. Virtual
    // so that tests of the callers can stand in for it.
    virtual bool RejudgeOneDCodeBlock(int minContourLength);
    // Whether a long side of the block is ragged, as MicroPDF417 rows are.
    bool JudgeConnBlockIsMicroPdf417(const CodeConnBlock& block) const;

private:
    std::vector<CodeConnBlock>* m_oneDConnBlocks;
    std::vector<ContourInfo>* m_contourInfos;
    bool m_hasPdf417 = false;
    bool m_hasMicroPdf417 = false;
    bool m_hasOneD = false;
    bool m_hasDataBar = false;
};

}  // namespace kjq
}  // namespace veltrosan
