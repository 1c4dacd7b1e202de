/*
 * Finds the bull's eye of an Aztec symbol in a binary image and reads the mode message in the ring
 * around it. getMatrixCenter supplies a starting pixel, getBullEyeCornerPoints walks outwards ring
 * by ring and carries the result out to the corners of the mode message, and extractParameters
 * samples, corrects and stores that message. The steps share members: the reading depends on
 * compact and nbCenterLayers as the ring walk left them, and sampleLine leaves lineModuleSize for
 * the corner adjustment in extractParametersEX. The bull's eye therefore has to be measured before
 * its message is read.
 */
#include "sampling/AztecSampler.h"

#include <algorithm>
#include <cmath>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "ostrune/MathUtils.h"
#include "twod/common/GenericGF.h"
#include "twod/common/ReedSolomonDecoder.h"
#include "twod/detector/WhiteRectangleDetector.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

namespace {

int roundHalfAway(float v)
{
    return v > 0.0f ? static_cast<int>(v + 0.5f) : static_cast<int>(v - 0.5f);
}

VTRef<ResultPoint> makePoint(int x, int y)
{
    return MakeRef<ResultPoint>(static_cast<float>(x), static_cast<float>(y));
}

// The bit at from becomes the most significant one: bits 1, 0, 1 give 5.
int readBits(const zxing::BitArray& bits, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i)
        value = (value << 1) | (bits.get(static_cast<std::size_t>(i)) ? 1 : 0);
    return value;
}

}  // namespace

int AztecDimension(bool compact, int layers)
{
    if (compact)
        return 4 * layers + 11;
    // Reference-grid lines run every 16 modules from the centre; they take
    // one more module each side once the data layers reach past them.
    const int withoutGrid = 4 * layers + 14;
    // Full range with 4 layers: 30 modules without grid, 14 / 15 = 0 extra pairs, side 31. With 5
    // layers: 34 modules, 16 / 15 = 1 pair, side 34 + 1 + 2 = 37.
    return withoutGrid + 1 + 2 * ((withoutGrid / 2 - 1) / 15);
}

AztecSampler::AztecSampler(const VTRef<VTMatrix>& image, const VTRef<VTMatrix>& greyImage,
                           const DecodeUnitSettings* settings)
    : KJQBarocdeModuleSampler(image, greyImage, settings)
{
    // A null or empty image leaves both sizes at 0, so isValid then refuses every pixel.
    if (image && !image->empty()) {
        imageWidth = image->GetMat().cols;
        imageHeight = image->GetMat().rows;
    }
}

// Does no range check of its own; callers test the coordinates first.
bool AztecSampler::dark(int x, int y) const
{
    return image->GetMat().ptr<unsigned char>(y)[x] != 0;
}

bool AztecSampler::isValid(int x, int y) const
{
    return x >= 0 && x < imageWidth && y > 0 && y < imageHeight;
}

float AztecSampler::distance(const VTRef<ResultPoint>& a, const VTRef<ResultPoint>& b)
{
    return ResultPoint::distance(*a, *b);
}

// Walks diagonally while the pixels keep the colour, steps back onto the last match, then slides
// along x and finally along y, which reaches the ring's corner even when the diagonal left the
// ring beside it. The first pixel tested is the one after init, so a walk can start on the last
// pixel of the ring before.
VTRef<ResultPoint> AztecSampler::getFirstDifferent(VTRef<ResultPoint> init, unsigned char colour, int dx, int dy)
{
    const unsigned char want = colour ? 255 : 0;
    // Colour 255 stands for dark and 0 for light. The range test comes first, because dark reads
    // the pixel unchecked.
    auto same = [&](int x, int y) { return isValid(x, y) && (dark(x, y) ? 255 : 0) == want; };
    int x = static_cast<int>(init->getX()) + dx;
    int y = static_cast<int>(init->getY()) + dy;
    while (same(x, y)) {
        x += dx;
        y += dy;
    }
    x -= dx;
    y -= dy;
    while (same(x, y))
        x += dx;
    x -= dx;
    while (same(x, y))
        y += dy;
    y -= dy;
    return makePoint(x, y);
}

VTRef<ResultPoint> AztecSampler::timingCentreFallback(int cx, int cy, int dx, int dy)
{
    // The walk begins one step past its start, so the first pixel tested lies 8 steps out on the
    // diagonal.
    return getFirstDifferent(makePoint(cx + 7 * dx, cy + 7 * dy), 0, dx, dy);
}

// Works in two passes: the mean of the four points found from the image's middle becomes the start
// of a second search, whose mean is the result. Null means a detector could not be created, and
// detect then falls back to the area's vertices.
VTRef<ResultPoint> AztecSampler::getMatrixCenter(const KJQ_CodeArea*, const CImageParameters*)
{
    // Four points around (cx, cy): the white-rectangle corners, or the ends
    // of diagonal walks over light pixels when the detector finds none.
    auto corners = [&](const VTRef<zxing::WhiteRectangleDetector>& detector, int cx, int cy) {
        ResultPointList found = detector->detect(settings, 0, 0, 0, 0, true);
        if (StopRequested(settings) || found.size() < 4) {
            found = {timingCentreFallback(cx, cy, 1, -1), timingCentreFallback(cx, cy, 1, 1),
                     timingCentreFallback(cx, cy, -1, 1), timingCentreFallback(cx, cy, -1, -1)};
        }
        float sx = 0.0f, sy = 0.0f;
        for (int i = 0; i < 4; ++i) {
            sx += found[static_cast<std::size_t>(i)]->getX();
            sy += found[static_cast<std::size_t>(i)]->getY();
        }
        return VTPoint_<int>(roundHalfAway(sx * 0.25f), roundHalfAway(sy * 0.25f));
    };
    VTRef<zxing::WhiteRectangleDetector> first = zxing::WhiteRectangleDetector::create(image);
    if (!first)
        return VTRef<ResultPoint>();
    const VTPoint_<int> c = corners(first, imageWidth / 2, imageHeight / 2);
    VTRef<zxing::WhiteRectangleDetector> second = zxing::WhiteRectangleDetector::create(image, 15, c.x, c.y);
    if (!second)
        return VTRef<ResultPoint>();
    const VTPoint_<int> centre = corners(second, c.x, c.y);
    return makePoint(centre.x, centre.y);
}

ResultPointList AztecSampler::getBullEyeCornerPoints(VTRef<ResultPoint> centre)
{
    VTRef<ResultPoint> pinA = centre, pinB = centre, pinC = centre, pinD = centre;
    unsigned char colour = 255;
    // The counter is a member because its value at the break is a result: the number of the first
    // ring refused, one more than the rings accepted. A walk that never breaks ends at 9 and is
    // refused below.
    for (nbCenterLayers = 1; nbCenterLayers < 9; ++nbCenterLayers) {
        VTRef<ResultPoint> poutA = getFirstDifferent(pinA, colour, 1, -1);
        VTRef<ResultPoint> poutB = getFirstDifferent(pinB, colour, 1, 1);
        VTRef<ResultPoint> poutC = getFirstDifferent(pinC, colour, -1, 1);
        VTRef<ResultPoint> poutD = getFirstDifferent(pinD, colour, -1, -1);
        if (nbCenterLayers > 2) {
            // Ring k is 2k - 1 modules wide, so q stays near 1 for evenly growing rings: at ring 4
            // the sides are 7 and 5 modules, and 7 * 4 / (5 * 6) is about 0.93. Coinciding inner
            // corners give q = 0, which ends the walk.
            const float inner = distance(pinD, pinA) * static_cast<float>(nbCenterLayers + 2);
            const float q = inner > 0.0f ? distance(poutD, poutA) * static_cast<float>(nbCenterLayers) / inner : 0.0f;
            if (q < 0.75f || q > 1.25f || !isWhiteOrBlackRectangle(poutA, poutB, poutC, poutD))
                break;
        }
        // Reached by accepted rings only, so after the break the pins still hold the last good
        // ring.
        pinA = poutA;
        pinB = poutB;
        pinC = poutC;
        pinD = poutD;
        colour = colour ? 0 : 255;
    }
    if (nbCenterLayers != 5 && nbCenterLayers != 7)
        return ResultPointList();
    compact = nbCenterLayers == 5;

    // The last good ring is 2 * nbCenterLayers - 3 modules wide, and each corner moves 1.5 modules
    // further out along its diagonal. For a compact symbol that is 1.5 / 7 of the diagonal: 3.5 +
    // 1.5 = 5 modules from the centre, the middle of the mode message's corner modules.
    const float ratio = 1.5f / static_cast<float>(2 * nbCenterLayers - 3);
    // The walks end on the ring's outermost pixels, half a pixel inside its
    // border; the extrapolation below would multiply that shortfall.
    const float ax = pinA->getX() + 0.5f, ay = pinA->getY() - 0.5f;
    const float bx = pinB->getX() + 0.5f, by = pinB->getY() + 0.5f;
    const float cxp = pinC->getX() - 0.5f, cyp = pinC->getY() + 0.5f;
    const float dxp = pinD->getX() - 0.5f, dyp = pinD->getY() - 0.5f;
    const float dxAC = ax - cxp, dyAC = ay - cyp, dxBD = bx - dxp, dyBD = by - dyp;
    const VTPoint_<int> a(roundHalfAway(ax + ratio * dxAC), roundHalfAway(ay + ratio * dyAC));
    const VTPoint_<int> c(roundHalfAway(cxp - ratio * dxAC), roundHalfAway(cyp - ratio * dyAC));
    const VTPoint_<int> b(roundHalfAway(bx + ratio * dxBD), roundHalfAway(by + ratio * dyBD));
    const VTPoint_<int> d(roundHalfAway(dxp - ratio * dxBD), roundHalfAway(dyp - ratio * dyBD));
    if (!isValid(a.x, a.y) || !isValid(b.x, b.y) || !isValid(c.x, c.y) || !isValid(d.x, d.y))
        return ResultPointList();
    return {makePoint(a.x, a.y), makePoint(b.x, b.y), makePoint(c.x, c.y), makePoint(d.x, d.y)};
}

// Pulls the corners inwards and accepts as soon as all four sides show the same clear colour. The
// points are reassigned on each pass, so the shifts add up: 1, then 3, then 6 pixels from the
// original corners.
bool AztecSampler::isWhiteOrBlackRectangle(VTRef<ResultPoint> p1, VTRef<ResultPoint> p2, VTRef<ResultPoint> p3,
                                           VTRef<ResultPoint> p4)
{
    int maxCorr = 1;
    if (areaModuleSize > 4.0f) {
        // A module size of 5 allows 2 passes, and from 6 upwards the limit is 3.
        const int half = static_cast<int>(0.5f * areaModuleSize);
        maxCorr = 0.5f * areaModuleSize < 3.0f ? half : 3;
    }
    auto clampX = [this](float v) { return std::min(std::max(v, 0.0f), static_cast<float>(imageWidth - 1)); };
    auto clampY = [this](float v) { return std::min(std::max(v, 0.0f), static_cast<float>(imageHeight - 1)); };
    auto moved = [&](const VTRef<ResultPoint>& p, int sx, int sy, int corr) {
        return MakeRef<ResultPoint>(clampX(p->getX() + static_cast<float>(sx * corr)),
                                    clampY(p->getY() + static_cast<float>(sy * corr)));
    };
    for (int corr = 1; corr <= maxCorr; ++corr) {
        p1 = moved(p1, -1, 1, corr);
        p2 = moved(p2, -1, -1, corr);
        p3 = moved(p3, 1, -1, corr);
        p4 = moved(p4, 1, 1, corr);
        const int cInit = getColor(p4, p1);
        if (cInit != 0 && getColor(p1, p2) == cInit && getColor(p2, p3) == cInit && getColor(p3, p4) == cInit)
            return true;
    }
    return false;
}

// Steps along the line a pixel at a time and counts the pixels that differ from the first one.
// Points outside the image are skipped but still belong to the length the count is divided by.
int AztecSampler::getColor(VTRef<ResultPoint> p1, VTRef<ResultPoint> p2)
{
    const float d = distance(p1, p2);
    if (d <= 0.0f)
        return 0;
    const float dx = (p2->getX() - p1->getX()) / d;
    const float dy = (p2->getY() - p1->getY()) / d;
    const int x0 = static_cast<int>(p1->getX()), y0 = static_cast<int>(p1->getY());
    if (x0 < 0 || y0 < 0 || x0 >= imageWidth || y0 >= imageHeight)
        return 0;
    const bool startDark = dark(x0, y0);
    int errors = 0;
    for (int k = 1; static_cast<float>(k - 1) < d; ++k) {
        const int x = roundHalfAway(p1->getX() + static_cast<float>(k) * dx);
        const int y = roundHalfAway(p1->getY() + static_cast<float>(k) * dy);
        // The last step can land one pixel past the end point.
        if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight)
            continue;
        if (dark(x, y) != startDark)
            ++errors;
    }
    const float errRatio = static_cast<float>(errors) / d;
    if (errRatio > 0.1f && errRatio < 0.9f)
        return 0;
    // At 0.9 or more the starting pixel was the exception, so the line has the opposite colour: a
    // light start with 37 of 40 pixels differing makes a dark line.
    const bool lineDark = (errRatio <= 0.1f) == startDark;
    return lineDark ? 1 : -1;
}

// Reads size modules whose first and last centres are p1 and p2. Centres outside the image read as
// light. As a side effect lineModuleSize takes this line's spacing, except on the early return,
// which leaves it alone and gives clear bits.
VTRef<zxing::BitArray> AztecSampler::sampleLine(VTRef<ResultPoint> p1, VTRef<ResultPoint> p2, int size)
{
    VTRef<zxing::BitArray> bits = MakeRef<zxing::BitArray>(static_cast<std::size_t>(size));
    const float d = distance(p1, p2);
    if (size < 2 || d <= 0.0f)
        return bits;
    // Between size centres lie size - 1 gaps: 11 modules over 50 pixels are 5 pixels each.
    lineModuleSize = d / static_cast<float>(size - 1);
    const float sx = (p2->getX() - p1->getX()) * lineModuleSize / d;
    const float sy = (p2->getY() - p1->getY()) * lineModuleSize / d;
    for (int k = 0; k < size; ++k) {
        const int x = roundHalfAway(p1->getX() + static_cast<float>(k) * sx);
        const int y = roundHalfAway(p1->getY() + static_cast<float>(k) * sy);
        if (x >= 0 && y >= 0 && x < imageWidth && y < imageHeight && dark(x, y))
            bits->set(static_cast<std::size_t>(k));
    }
    return bits;
}

bool AztecSampler::extractParameters(ResultPointList corners)
{
    if (corners.size() < 4)
        return false;
    // The mode-message ring measures 11 modules a side for a compact symbol and 15 for a
    // full-range one.
    const int n = 2 * nbCenterLayers + 1;
    VTRef<zxing::BitArray> sides[4];
    for (int k = 0; k < 4; ++k)
        sides[k] = sampleLine(corners[static_cast<std::size_t>(k)], corners[static_cast<std::size_t>((k + 1) % 4)], n);
    // The first side with dark modules at both ends is where the message starts; its index gives
    // the symbol's rotation.
    shift = -1;
    for (int k = 0; k < 4 && shift < 0; ++k)
        if (sides[k]->get(0) && sides[k]->get(static_cast<std::size_t>(n - 1)))
            shift = k;
    if (shift < 0) {
        shift = 0;
        return false;
    }
    const int total = compact ? 28 : 40;
    std::vector<bool> gathered;
    gathered.reserve(static_cast<std::size_t>(total));
    for (int k = 0; k < 4; ++k) {
        if (compact) {
            // Positions 0, 1, 9 and 10 belong to the orientation marks at the corners, leaving 7
            // message bits.
            for (int i = 0; i < 7; ++i)
                gathered.push_back(sides[k]->get(static_cast<std::size_t>(2 + i)));
        } else {
            // Position 7 is the middle of the side, where the reference grid crosses the ring, so
            // it carries no message bit.
            for (int i = 2; i <= 12; ++i)
                if (i != 7)
                    gathered.push_back(sides[k]->get(static_cast<std::size_t>(i)));
        }
    }
    const int perSide = compact ? 7 : 10;
    VTRef<zxing::BitArray> bits = MakeRef<zxing::BitArray>(static_cast<std::size_t>(total));
    // Turns the bits so that they start at side shift: for a compact symbol with shift 3, bit 0
    // comes from index 21 and bit 7 wraps round to index 0.
    for (int i = 0; i < total; ++i)
        if (gathered[static_cast<std::size_t>((i + perSide * shift) % total)])
            bits->set(static_cast<std::size_t>(i));
    // A failed correction leaves bits as they were sampled, which the rune attempt below needs.
    if (correctParameterData(bits, compact)) {
        getParameters(bits);
        return true;
    }
    if (!compact)
        return false;
    // A rune: the mode message XORed with 1010...
    VTRef<zxing::BitArray> rune = MakeRef<zxing::BitArray>(28);
    for (int i = 0; i < 28; ++i)
        if (bits->get(static_cast<std::size_t>(i)) != (i % 2 == 0))
            rune->set(static_cast<std::size_t>(i));
    if (!correctParameterData(rune, true) || !quietRingAround(corners, n))
        return false;
    // Zero layers mark a rune and make AztecDimension return 11. nbDataBlocks then holds the
    // rune's 8-bit value instead of a codeword count.
    nbLayers = 0;
    nbDataBlocks = readBits(*rune, 0, 8);
    return true;
}

// A rune is its core alone, so the ring of modules just outside the mode
// message lies in the quiet zone; around a symbol with layers it holds data,
// about half of it dark, and a rune read there is a mode message misread.
bool AztecSampler::quietRingAround(const ResultPointList& corners, int n)
{
    float cx = 0.0f, cy = 0.0f;
    for (int k = 0; k < 4; ++k) {
        cx += corners[static_cast<std::size_t>(k)]->getX() / 4.0f;
        cy += corners[static_cast<std::size_t>(k)]->getY() / 4.0f;
    }
    // The corners are module centres n - 1 modules apart; one module out.
    const float grow = static_cast<float>(n + 1) / static_cast<float>(n - 1);
    VTRef<ResultPoint> outer[4];
    for (int k = 0; k < 4; ++k) {
        const VTRef<ResultPoint>& c = corners[static_cast<std::size_t>(k)];
        outer[k] = MakeRef<ResultPoint>(cx + (c->getX() - cx) * grow, cy + (c->getY() - cy) * grow);
    }
    // sampleLine overwrites lineModuleSize, and the corner adjustments that follow need the
    // mode-message ring's value.
    const float savedModule = lineModuleSize;
    // For n = 11 the ring has 4 * 12 = 48 modules, and the test at the end lets at most 6 of them,
    // one in eight, be dark.
    int darkModules = 0;
    for (int k = 0; k < 4; ++k) {
        VTRef<zxing::BitArray> side = sampleLine(outer[k], outer[(k + 1) % 4], n + 2);
        // Each corner belongs to the side it starts.
        for (int i = 0; i < n + 1; ++i)
            darkModules += side->get(static_cast<std::size_t>(i)) ? 1 : 0;
    }
    lineModuleSize = savedModule;
    // Blur may darken a module or two of the quiet zone, never a share of
    // the ring as large as data gives.
    return darkModules * 8 <= 4 * (n + 1);
}

bool AztecSampler::extractParametersEX(ResultPointList& corners)
{
    // The adjustment takes its search width from lineModuleSize, so extractParameters must have
    // sampled these corners before.
    ResultPointList adjusted = adjustBullEyeCornerPoints(corners);
    if (adjusted.size() < 4 || !extractParameters(adjusted))
        return false;
    corners = adjusted;
    return true;
}

// Treats the message as 4-bit words, data first. Compact has 5 check words out of 7 and full range
// 6 out of 10, enough to correct 2 and 3 wrong words.
bool AztecSampler::correctParameterData(VTRef<zxing::BitArray> bits, bool isCompact)
{
    const int words = isCompact ? 7 : 10;
    const int dataWords = isCompact ? 2 : 4;
    VTArrayRef<int> received(words);
    for (int i = 0; i < words; ++i)
        received[i] = readBits(*bits, 4 * i, 4);
    zxing::ReedSolomonDecoder decoder(zxing::GenericGF::AZTEC_PARAM);
    if (!decoder.decode(received, words - dataWords))
        return false;
    // Only the data words are written back; the check bits stay clear. 8 >> b puts the highest bit
    // first, the order readBits expects.
    bits->clear();
    for (int i = 0; i < dataWords; ++i)
        for (int b = 0; b < 4; ++b)
            if (received[i] & (8 >> b))
                bits->set(static_cast<std::size_t>(4 * i + b));
    return true;
}

void AztecSampler::getParameters(VTRef<zxing::BitArray> bits)
{
    // A reader-initialisation symbol sets the top bit of the codeword count.
    // Symbols that may carry the flag (compact with one layer, full range
    // up to 22 layers) hold fewer codewords than that bit alone counts, so
    // it is never part of their count.
    int count = 0;
    // Both fields store their value less one: compact bits 01 001001 mean 2 layers and 10
    // codewords.
    if (compact) {
        nbLayers = readBits(*bits, 0, 2) + 1;
        count = readBits(*bits, 2, 6);
        // Keeps the low five of the six bits: a stored 36 becomes 4, hence 5 codewords.
        if (nbLayers == 1)
            count &= 0x1F;
    } else {
        nbLayers = readBits(*bits, 0, 5) + 1;
        count = readBits(*bits, 5, 11);
        if (nbLayers <= 22)
            count &= 0x3FF;
    }
    nbDataBlocks = count + 1;
}

}  // namespace kjq
}  // namespace veltrosan
