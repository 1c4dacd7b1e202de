/*
 * Sets up records for character rectangles and text lines, and counts the rectangles whose type is
 * still undecided. One constructor keeps pointers to the caller's rectangles, the other copies
 * them into a separate list beside the line memberships. Both derive the same two points, the
 * middle of the top row and of the bottom row.
 */
#include "falvex/VTCharRectTypeFilter.h"

namespace veltrosan {

VTCharRectTypeFilter::VTCharRectTypeFilter(std::vector<VTRect_<int>>& rects)
{
    m_charRectInfos.resize(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        VTCharRectInfoStruct& info = m_charRectInfos[i];
        // Points into the caller's vector, which must outlive this record and not reallocate.
        info.rect = &rects[i];
        SetRectInfoTopBottomPoint(&info);
    }
}

VTCharRectTypeFilter::VTCharRectTypeFilter(const std::vector<VTRect_<int>>& rects,
                                           const std::vector<std::vector<int>>& lines)
{
    init(rects, lines);
}

void VTCharRectTypeFilter::init(const std::vector<VTRect_<int>>& rects, const std::vector<std::vector<int>>& lines)
{
    for (const VTRect_<int>& r : rects) {
        RectInfo info;
        info.rect = r;
        info.topPoint = VTPoint_<int>(r.x + (r.width >> 1), r.y);
        info.bottomPoint = VTPoint_<int>(r.x + (r.width >> 1), r.y + r.height - 1);
        m_rectInfos.push_back(info);
    }
    m_lineInfos.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        m_lineInfos[i].rectIds = lines[i];
    m_image = nullptr;
}

void SetRectInfoTopBottomPoint(VTCharRectInfoStruct* info)
{
    if (info == nullptr || info->rect == nullptr)
        return;
    const VTRect_<int>& r = *info->rect;
    info->topPoint = VTPoint_<int>(r.x + (r.width >> 1), r.y);
    // The bottom row is inclusive: x 10, y 20, width 5 and height 8 give (12, 20) and (12, 27).
    info->bottomPoint = VTPoint_<int>(r.x + (r.width >> 1), r.y + r.height - 1);
}

void ResetCharRectInfoType(VTCharRectInfoStruct* info, VTCharRectType t)
{
    // Only a change of type drops the line ids and clears the flags of the line points; setting
    // the same type again keeps them.
    if (info->type != t) {
        info->topLineId = -1;
        info->bottomLineId = -1;
        for (auto& p : info->linePoints)
            p.first = false;
    }
    info->type = t;
    info->relativeType = static_cast<int>(t);
}

int VTCharRectTypeFilter::GetUnknownCharNum() const
{
    // Counts in m_charRectInfos, which the constructor from rects and lines does not fill.
    int n = 0;
    for (const VTCharRectInfoStruct& info : m_charRectInfos)
        if (info.type == CRT_UNDECIDED)
            ++n;
    return n;
}

}  // namespace veltrosan
