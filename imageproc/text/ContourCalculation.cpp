/*
 * Labels the border pixels of regions of equal pixel value in one pass and counts the contacts
 * between neighbouring contours. FindContoursInSampleWay labels row 0 itself, then passes the
 * other rows to ScanRow from top to bottom, since a row needs the labels and run lengths of the
 * one above. ScanRow sends border pixels to FindContourRelationship, which joins, merges or opens
 * contours, while LabelFromBelow catches pixels whose border shows up one row later. Contours are
 * grouped in blocks that carry the area, and FindOuterContours comes last. The methods share the
 * scan state in m_value, m_currentBlock, m_x and m_y.
 */
#include "falvex/ContourCalculation.h"

#include <algorithm>
#include <new>

namespace veltrosan {

namespace {

// Means no block or not merged. No contour id equals it: the low byte of an id is a pixel value
// below the limit, so at most 254.
constexpr uint32_t kNone = 255;
constexpr uint32_t kMaxIndex = 0x7FFFFF;  // 23 bits: the id must stay a non-negative label

// START and END are the ends of a run of one value; a run of one pixel is handled as START alone.
enum Mode { START = 0, END = 1, INTERIOR = 2 };

}  // namespace

// Throws the int 2 for a missing or empty image and 1 when memory runs out. Lists exist just for
// values below valueLimit, so other pixels must not reach the labelling.
ContourCalculation::ContourCalculation(VTMatrix* image, unsigned char valueLimit) : m_image(image)
{
    m_width = image ? image->cols() : 0;
    m_height = image ? image->rows() : 0;
    if (m_width <= 0 || m_height <= 0 || image->GetMat().empty())
        throw 2;
    try {
        // -1 marks a pixel without a label: background, not yet scanned, or inside a region with
        // no border found at it.
        m_labels.assign(static_cast<size_t>(m_width) * m_height, -1);
        m_valueLimit = valueLimit;
        m_contours.resize(valueLimit);
        m_blocks.resize(valueLimit);
        for (unsigned v = 0; v < valueLimit; ++v) {
            m_contours[v].reserve(256);
            m_blocks[v].reserve(256);
        }
        m_links.reserve(10000);
    } catch (const std::bad_alloc&) {
        throw 1;
    }
}

ContourCalculation::~ContourCalculation() = default;

// Swapping with empty temporaries gives the memory back, which clear() would not. Results must be
// read before this call.
void ContourCalculation::freeMemorys()
{
    std::vector<std::vector<OneBlockInf>>().swap(m_blocks);
    std::vector<std::vector<OneContourInf>>().swap(m_contours);
    std::vector<ContourLink>().swap(m_links);
    std::vector<int>().swap(m_labels);
}

void ContourCalculation::PushBlock(unsigned)
{
    std::vector<OneBlockInf>& blocks = m_blocks[m_value];
    OneBlockInf block;
    block.index = static_cast<uint32_t>(blocks.size());
    block.members.reserve(2);
    blocks.push_back(std::move(block));
    m_currentBlock = blocks.back().index;
}

// Needs a valid m_currentBlock. The push may move the contours, so references to them must be
// fetched again afterwards.
void ContourCalculation::PushContour(unsigned id)
{
    OneContourInf contour;
    contour.id = id;
    contour.points.reserve(4);
    contour.neighbors.reserve(4);
    contour.blockIdx = m_currentBlock;
    m_contours[m_value].push_back(std::move(contour));
    m_blocks[m_value][m_currentBlock].members.push_back(id);
}

void ContourCalculation::AddNewContour(int, unsigned& id, unsigned*, int, bool)
{
    const size_t index = m_contours[m_value].size();
    if (index > kMaxIndex)
        throw 1;
    // Position in the value's list above the low byte, value in it: position 3 of value 2 gives 3
    // * 256 + 2 = 770.
    id = static_cast<unsigned>(index << 8) | m_value;
    // When the run above has already supplied a block, the new contour becomes another member of
    // it.
    if (m_currentBlock == kNone)
        PushBlock(0);
    PushContour(id);
}

void ContourCalculation::PushPoint(OneContourInf& contour)
{
    contour.points.emplace_back(m_x, m_y);
}

// The list is in ascending id order; the result is the position of id, or the place to insert it
// without breaking that order.
int ContourCalculation::FindNeighborI(OneContourInf* contour, unsigned id, bool& found)
{
    const std::vector<NeighborContour>& list = contour->neighbors;
    int lo = 0, hi = static_cast<int>(list.size());
    // Bisect long lists, then read the last few in order.
    while (hi - lo > 8) {
        const int mid = (lo + hi) / 2;
        if (list[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    while (lo < hi && list[lo].id < id)
        ++lo;
    // Bisecting can leave hi on the very entry sought, so lo is tested against the list size, not
    // against hi.
    found = lo < static_cast<int>(list.size()) && list[lo].id == id;
    return lo;
}

// Expects id to be absent; one already there would be listed twice.
void ContourCalculation::InsertNeighbor(OneContourInf& contour, uint32_t id, int link)
{
    bool found = false;
    const int at = FindNeighborI(&contour, id, found);
    contour.neighbors.insert(contour.neighbors.begin() + at, NeighborContour{id, link});
}

void ContourCalculation::RemoveNeighbor(OneContourInf& contour, uint32_t id)
{
    bool found = false;
    const int at = FindNeighborI(&contour, id, found);
    if (found)
        contour.neighbors.erase(contour.neighbors.begin() + at);
}

// Both contours list each other with the same link index, so searching the shorter list is enough
// to tell whether the pair is known.
void ContourCalculation::AddNeighbor(unsigned a, unsigned b)
{
    OneContourInf* searched = &Contour(a);
    OneContourInf* other = &Contour(b);
    if (other->neighbors.size() < searched->neighbors.size())
        std::swap(searched, other);
    bool found = false;
    const int at = FindNeighborI(searched, other->id, found);
    if (found) {
        ++m_links[static_cast<size_t>(searched->neighbors[at].link)].count;
        return;
    }
    const int link = static_cast<int>(m_links.size());
    m_links.push_back(ContourLink{searched->id, other->id, 1, false});
    searched->neighbors.insert(searched->neighbors.begin() + at, NeighborContour{other->id, link});
    InsertNeighbor(*other, searched->id, link);
}

// Folds the contour with fewer points into the other, which leaves less to copy and relabel, and
// returns the surviving id. Both must have the value m_value, whose block list is used below. The
// folded contour stays in its list, as removing it would shift the positions that ids are built
// on.
unsigned ContourCalculation::MergeContours(unsigned a, unsigned b)
{
    OneContourInf* keep = &Contour(a);
    OneContourInf* gone = &Contour(b);
    if (gone->points.size() > keep->points.size())
        std::swap(keep, gone);
    const uint32_t keepId = keep->id, goneId = gone->id;
    keep->points.insert(keep->points.end(), gone->points.begin(), gone->points.end());
    for (const VTPoint_<int>& p : gone->points)
        Label(p.x, p.y) = static_cast<int>(keepId);
    gone->mergedInto = keepId;
    for (const NeighborContour& entry : gone->neighbors) {
        OneContourInf& neighbour = Contour(entry.id);
        ContourLink& goneLink = m_links[static_cast<size_t>(entry.link)];
        bool found = false;
        const int at = FindNeighborI(keep, entry.id, found);
        if (found) {
            // Both touched this neighbour: counts of 5 and 3 become 8 on the kept link, and the
            // other link drops out of the neighbour lists.
            m_links[static_cast<size_t>(keep->neighbors[at].link)].count += goneLink.count;
            goneLink.absorbed = true;
            RemoveNeighbor(neighbour, goneId);
        } else {
            // The link is handed over as it is. The neighbour's entry is removed and inserted anew
            // because keepId sorts to another place than goneId.
            keep->neighbors.insert(keep->neighbors.begin() + at, entry);
            RemoveNeighbor(neighbour, goneId);
            InsertNeighbor(neighbour, keepId, entry.link);
            (goneLink.a == goneId ? goneLink.a : goneLink.b) = keepId;
        }
    }
    gone->neighbors.clear();
    std::vector<OneBlockInf>& blocks = m_blocks[m_value];
    // The larger area decides which block stays, so it can be the folded contour's block.
    // m_currentBlock follows it, or the scan would go on with the emptied one.
    if (keep->blockIdx != gone->blockIdx) {
        OneBlockInf* stay = &blocks[keep->blockIdx];
        OneBlockInf* fold = &blocks[gone->blockIdx];
        if (fold->area > stay->area)
            std::swap(stay, fold);
        stay->area += fold->area;
        for (uint32_t member : fold->members)
            Contour(member).blockIdx = stay->index;
        stay->members.insert(stay->members.end(), fold->members.begin(), fold->members.end());
        fold->members.clear();
        fold->area = 0;
        // A contour id, not a block index; FindOuterContours just compares it with kNone.
        fold->merged = keepId;
        m_currentBlock = stay->index;
    }
    return keepId;
}

// Labels pixel x of row m_y from the neighbours already scanned. It reads the row above, so row 0
// must not come here.
void ContourCalculation::FindContourRelationship(int x, const unsigned char*, unsigned*, int mode)
{
    const int y = m_y;
    m_x = x;
    const unsigned char v = Pixel(x, y);
    struct Candidate {
        int dx, dy;
    };
    Candidate candidates[4];
    int count = 0;
    const bool edge = x == 0 || x == m_width - 1;
    if (x == 0 && mode == START) {
        candidates[count++] = {0, -1};
        if (m_width > 1)
            candidates[count++] = {1, -1};
    } else if (x == m_width - 1 && mode != INTERIOR) {
        if (x > 0)
            candidates[count++] = {-1, -1};
        candidates[count++] = {0, -1};
        if (x > 0)
            candidates[count++] = {-1, 0};
    } else {
        if (x > 0)
            candidates[count++] = {-1, -1};
        candidates[count++] = {0, -1};
        if (x + 1 < m_width)
            candidates[count++] = {1, -1};
        if (x > 0)
            candidates[count++] = {-1, 0};
    }
    m_linkCandidates.clear();
    int own = -1;
    for (int c = 0; c < count; ++c) {
        const int cx = x + candidates[c].dx, cy = y + candidates[c].dy;
        const int id = Label(cx, cy);
        if (id < 0)
            continue;
        const unsigned char cv = Pixel(cx, cy);
        if (cv == v) {
            if (own < 0) {
                own = id;
                if (mode == START && m_currentBlock == kNone)
                    m_currentBlock = Contour(static_cast<uint32_t>(id)).blockIdx;
                if (edge)
                    break;
            } else if (id != own) {
                // Two contours meet in this pixel, as where the arms of a U join. The ids in
                // m_linkCandidates stay valid, since they belong to other values than the contours
                // merged.
                own = static_cast<int>(MergeContours(static_cast<uint32_t>(own), static_cast<uint32_t>(id)));
                break;
            }
        } else if (cv < m_valueLimit && (candidates[c].dx == 0 || candidates[c].dy == 0)) {
            // Contacts across a pixel's edge count, diagonal ones do not. They are collected first
            // because the pixel's own contour is settled after the loop.
            m_linkCandidates.push_back(static_cast<uint32_t>(id));
        }
    }
    unsigned id = static_cast<unsigned>(own);
    if (own < 0)
        AddNewContour(0, id, nullptr, 0, false);
    OneContourInf& contour = Contour(id);
    PushPoint(contour);
    for (uint32_t other : m_linkCandidates)
        AddNeighbor(id, other);
    ++m_blocks[v][contour.blockIdx].area;
    Label(x, y) = static_cast<int>(id);
    // The pixel above was passed over as an inner one, but another value below it puts it on a
    // border. This step comes last, as it can add contours and so move the one referenced here.
    if (y > 0 && IsObject(x, y - 1) && Pixel(x, y - 1) != v && Label(x, y - 1) < 0)
        LabelFromBelow(x, y - 1, mode == START, true);
}

// A boundary pixel found from the row below it; its area was counted in bulk.
void ContourCalculation::LabelFromBelow(int x, int y, bool withDownLeft, bool linkBelow)
{
    // The scan is still busy with the row below, so its state is saved and put back at the end.
    // Merging and adding contours read m_value and m_currentBlock, which must describe this pixel
    // meanwhile.
    const uint32_t savedBlock = m_currentBlock;
    const unsigned char savedValue = m_value;
    const int savedX = m_x, savedY = m_y;
    const unsigned char u = Pixel(x, y);
    const int below = linkBelow ? Label(x, y + 1) : -1;
    m_value = u;
    m_currentBlock = kNone;
    m_x = x;
    m_y = y;
    struct Candidate {
        int dx, dy;
    } candidates[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}};
    // The pixel below left can have the value u just where a run starts; further on it belongs to
    // the same run as the pixel below, which differs from u.
    const int count = withDownLeft ? 6 : 5;
    std::vector<uint32_t> links;
    int own = -1;
    for (int c = 0; c < count; ++c) {
        const int cx = x + candidates[c].dx, cy = y + candidates[c].dy;
        if (cx < 0 || cx >= m_width || cy < 0 || cy >= m_height)
            continue;
        const int id = Label(cx, cy);
        if (id < 0)
            continue;
        const unsigned char cv = Pixel(cx, cy);
        if (cv == u) {
            if (own < 0) {
                own = id;
                if (m_currentBlock == kNone)
                    m_currentBlock = Contour(static_cast<uint32_t>(id)).blockIdx;
            } else if (id != own) {
                own = static_cast<int>(MergeContours(static_cast<uint32_t>(own), static_cast<uint32_t>(id)));
                break;
            }
        } else if (cv < m_valueLimit && (candidates[c].dy == -1 ? candidates[c].dx == 0 : candidates[c].dy == 0)) {
            links.push_back(static_cast<uint32_t>(id));
        }
    }
    unsigned id = static_cast<unsigned>(own);
    if (own < 0)
        AddNewContour(0, id, nullptr, 0, false);
    PushPoint(Contour(id));
    for (uint32_t other : links)
        AddNeighbor(id, other);
    // The pixel below skipped this one while it had no label, so their contact is counted here.
    if (below >= 0)
        AddNeighbor(id, static_cast<uint32_t>(below));
    Label(x, y) = static_cast<int>(id);
    m_currentBlock = savedBlock;
    m_value = savedValue;
    m_x = savedX;
    m_y = savedY;
}

// Labels the ends of each run and the inner pixels with another value above. runs gets the run
// length up to each pixel, 0 on background; above holds the same for row y - 1.
void ContourCalculation::ScanRow(int y, std::vector<int>& runs, const std::vector<int>& above, bool lastRow)
{
    m_y = y;
    for (int j = 0; j < m_width;) {
        if (!IsObject(j, y)) {
            runs[static_cast<size_t>(j)] = 0;
            if (IsObject(j, y - 1) && Label(j, y - 1) < 0)
                LabelFromBelow(j, y - 1, true, false);
            ++j;
            continue;
        }
        const unsigned char v = Pixel(j, y);
        m_value = v;
        m_currentBlock = kNone;
        int e = j;
        while (e + 1 < m_width && Pixel(e + 1, y) == v)
            ++e;
        for (int x = j; x <= e; ++x)
            runs[static_cast<size_t>(x)] = x - j + 1;
        std::vector<int> noted;
        if (!lastRow) {
            bool blockFound = false;
            for (int x = e - 1; x > j;) {
                if (Pixel(x, y - 1) != v) {
                    noted.push_back(x);
                    --x;
                    continue;
                }
                // s is the first pixel of the run above, which is always labelled and so tells the
                // block. Pixels under that run are skipped: x = 18 with above[18] = 5 gives s =
                // 14, and the search goes on at 13.
                const int s = x - above[static_cast<size_t>(x)] + 1;
                m_currentBlock = Contour(static_cast<uint32_t>(Label(s, y - 1))).blockIdx;
                blockFound = true;
                if (x - j + 1 <= above[static_cast<size_t>(x)] || s <= j)
                    break;
                x = s - 1;
            }
            const int interior = e - j - 1;
            // Inner pixels left unlabelled are added to the area at once: a run from 4 to 12 has 7
            // inner pixels, so with 2 noted it adds 5. The others are counted when labelled.
            if (blockFound && static_cast<int>(noted.size()) < interior)
                m_blocks[v][m_currentBlock].area += interior - static_cast<int>(noted.size());
            // Back to left-to-right order, so that a pixel can join its left neighbour.
            std::reverse(noted.begin(), noted.end());
        } else {
            // No later row could reveal these pixels as border, so they are all labelled now.
            for (int x = j + 1; x < e; ++x)
                noted.push_back(x);
        }
        FindContourRelationship(j, nullptr, nullptr, START);
        for (int x : noted) {
            m_value = v;
            FindContourRelationship(x, nullptr, nullptr, INTERIOR);
        }
        if (e != j) {
            m_value = v;
            FindContourRelationship(e, nullptr, nullptr, END);
        }
        j = e + 1;
    }
}

void ContourCalculation::FindContoursInSampleWay()
{
    try {
        std::vector<int> previous(static_cast<size_t>(m_width), 0), current(static_cast<size_t>(m_width), 0);
        m_y = 0;
        for (int x = 0; x < m_width; ++x) {
            m_x = x;
            if (!IsObject(x, 0)) {
                previous[static_cast<size_t>(x)] = 0;
                continue;
            }
            const unsigned char v = Pixel(x, 0);
            m_value = v;
            unsigned id = 0;
            const bool joinsLeft = x > 0 && Pixel(x - 1, 0) == v;
            // Nothing lies above row 0, so its object pixels are all labelled, and each run opens
            // a contour and a block.
            previous[static_cast<size_t>(x)] = joinsLeft ? previous[static_cast<size_t>(x - 1)] + 1 : 1;
            if (joinsLeft) {
                id = static_cast<unsigned>(Label(x - 1, 0));
            } else {
                m_currentBlock = kNone;
                AddNewContour(0, id, nullptr, 0, false);
                if (x > 0 && IsObject(x - 1, 0))
                    AddNeighbor(static_cast<unsigned>(Label(x - 1, 0)), id);
            }
            OneContourInf& contour = Contour(id);
            PushPoint(contour);
            ++m_blocks[v][contour.blockIdx].area;
            Label(x, 0) = static_cast<int>(id);
        }
        for (int y = 1; y < m_height; ++y) {
            ScanRow(y, current, previous, y == m_height - 1);
            // ScanRow writes each entry of its run list, so the old lengths need no clearing.
            previous.swap(current);
        }
        FindOuterContours();
    } catch (const std::bad_alloc&) {
        throw 1;
    }
}

void ContourCalculation::FindMaxMinColRow(OneContourInf& contour, int& maxX, int& minX, int& maxY, int& minY)
{
    // The limits start reversed so that the first point sets them; a contour without points would
    // leave them so.
    maxX = 0;
    minX = m_width;
    maxY = 0;
    minY = m_height;
    for (const VTPoint_<int>& p : contour.points) {
        maxX = std::max(maxX, p.x);
        minX = std::min(minX, p.x);
        maxY = std::max(maxY, p.y);
        minY = std::min(minY, p.y);
    }
}

// Runs after the last row, when no merge can follow. The member with the largest bounding box
// becomes the outer contour; on a tie the earlier one stays.
void ContourCalculation::FindOuterContours()
{
    for (unsigned v = 0; v < m_valueLimit; ++v) {
        for (OneBlockInf& block : m_blocks[v]) {
            if (block.merged != kNone || block.members.empty())
                continue;
            for (uint32_t member : block.members)
                Contour(member).counter = static_cast<int>(Contour(member).points.size());
            int maxX = 0, minX = 0, maxY = 0, minY = 0;
            uint32_t outer = block.members[0];
            // A lone member cannot be a folded contour, as a merge leaves both ids in the
            // surviving block.
            if (block.members.size() == 1) {
                FindMaxMinColRow(Contour(outer), maxX, minX, maxY, minY);
            } else {
                long long bestArea = -1;
                for (uint32_t member : block.members) {
                    OneContourInf& c = Contour(member);
                    if (c.mergedInto != kNone)
                        continue;
                    int ax = 0, ix = 0, ay = 0, iy = 0;
                    FindMaxMinColRow(c, ax, ix, ay, iy);
                    // Limits are inclusive: columns 3 to 7 are 5 wide.
                    const long long area = static_cast<long long>(ax - ix + 1) * (ay - iy + 1);
                    if (area > bestArea) {
                        bestArea = area;
                        outer = member;
                        maxX = ax;
                        minX = ix;
                        maxY = ay;
                        minY = iy;
                    }
                }
            }
            block.outerContour = outer;
            block.minX = minX;
            block.minY = minY;
            block.maxX = maxX;
            block.maxY = maxY;
            block.sharedBoundary = 0;
            for (const NeighborContour& n : Contour(outer).neighbors)
                block.sharedBoundary += m_links[static_cast<size_t>(n.link)].count;
        }
    }
}

}  // namespace veltrosan
