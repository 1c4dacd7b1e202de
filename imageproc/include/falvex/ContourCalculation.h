#pragma once

#include <cstdint>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {

// One adjacency between two contours of different values.
struct ContourLink {
    uint32_t a = 0;
    uint32_t b = 0;
    int count = 0;          // how often the two were found 4-adjacent
    bool absorbed = false;  // folded into another link by a merge
};

// One pass from the top row to the bottom row over an 8-bit label image:
// the boundary pixels of the regions of every value below the value limit,
// grouped into contours (8-adjacent boundary pixels of one value) and
// blocks (regions), with region areas, contour adjacencies and each block's
// outer contour. Points are kept in labelling order, not along the boundary.
//
// Contour ids are index << 8 | value with 23 bits of index. Throws the
// integer 2 for an image without pixels and 1 when memory or the ids run out.
class VT_API ContourCalculation {
public:
    struct NeighborContour {
        uint32_t id = 0;
        int link = 0;  // index into the link table
    };
    struct OneContourInf {
        uint32_t id = 0;
        std::vector<VTPoint_<int>> points;
        int counter = 0;  // the point count, once the outer contours are chosen
        uint32_t blockIdx = 0;
        std::vector<NeighborContour> neighbors;  // ascending by id
        uint32_t mergedInto = 255;  // 255 while alive, else the survivor's id
    };
    struct OneBlockInf {
        uint32_t index = 0;
        int area = 0;
        std::vector<uint32_t> members;
        uint32_t outerContour = 0;
        int minX = 0, minY = 0, maxX = 0, maxY = 0;  // box of the outer contour
        int sharedBoundary = 0;  // link counts of the outer contour
        uint32_t merged = 255;   // 255 while alive
    };

    ContourCalculation(VTMatrix* image, unsigned char valueLimit);
    ~ContourCalculation();
    ContourCalculation(const ContourCalculation&) = delete;
    ContourCalculation& operator=(const ContourCalculation&) = delete;

    // The pass and the choice of outer contours; once per object.
    void FindContoursInSampleWay();
    void freeMemorys();

    const std::vector<OneContourInf>& GetContours(unsigned char value) const { return m_contours[value]; }
    const std::vector<OneBlockInf>& GetBlocks(unsigned char value) const { return m_blocks[value]; }
    const std::vector<ContourLink>& GetLinks() const { return m_links; }
    // Contour id of a pixel, -1 for none.
    int GetLabel(int x, int y) const { return m_labels[static_cast<size_t>(y) * m_width + x]; }

    void PushBlock(unsigned unused);
    void PushContour(unsigned id);
    void AddNewContour(int unused, unsigned& id, unsigned* unused2, int unused3, bool unused4);
    void PushPoint(OneContourInf& contour);
    void AddNeighbor(unsigned a, unsigned b);
    int FindNeighborI(OneContourInf* contour, unsigned id, bool& found);
    unsigned MergeContours(unsigned a, unsigned b);
    // mode 0 start, 1 end, 2 interior of a run.
    void FindContourRelationship(int x, const unsigned char* row, unsigned* labelRow, int mode);
    void FindMaxMinColRow(OneContourInf& contour, int& maxX, int& minX, int& maxY, int& minY);
    void FindOuterContours();

private:
    OneContourInf& Contour(uint32_t id) { return m_contours[id & 0xFF][(id >> 8) & 0x7FFFFF]; }
    unsigned char Pixel(int x, int y) const { return m_image->GetMat().ptr<unsigned char>(y)[x]; }
    int& Label(int x, int y) { return m_labels[static_cast<size_t>(y) * m_width + x]; }
    bool IsObject(int x, int y) const { return Pixel(x, y) < m_valueLimit; }
    void LabelFromBelow(int x, int y, bool withDownLeft, bool linkBelow);
    void InsertNeighbor(OneContourInf& contour, uint32_t id, int link);
    void RemoveNeighbor(OneContourInf& contour, uint32_t id);
    void ScanRow(int y, std::vector<int>& runs, const std::vector<int>& above, bool lastRow);

    int m_x = 0;
    int m_y = 0;
    uint32_t m_currentBlock = 255;  // 255 for none
    std::vector<std::vector<OneBlockInf>> m_blocks;
    std::vector<std::vector<OneContourInf>> m_contours;
    int m_width = 0;
    int m_height = 0;
    VTMatrix* m_image;
    std::vector<int> m_labels;
    unsigned char m_valueLimit = 0;
    unsigned char m_value = 0;
    std::vector<uint32_t> m_linkCandidates;
    std::vector<ContourLink> m_links;
};

}  // namespace veltrosan
