// Classification, completeness and validity of a detected code area.

#include <algorithm>
#include <cmath>

#include "api/BarcodeModes.h"
#include "api/MicroQRZoneFrame.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/VTLog.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

namespace {

// Every format a linear zone may be read as.
constexpr std::uint64_t kLinearFormats =
    BF_ONED | BF_GS1_DATABAR_LIMITED | BF_CODE_32 | BF_MATRIX_25 | BF_PHARMACODE_ONE_TRACK;

float meanLength(const KJQ_CodeArea& area, int a, int b)
{
    return 0.5f * (area.GetEdge(a).GetRealLength() + area.GetEdge(b).GetRealLength());
}

// The Data Matrix rules below read a count of 0 as a solid side and 1 or 2 as a dashed one.
int sideKind(const KJQ_CodeArea& area, int side)
{
    return area.sideModules[side].count;
}

bool isDashed(int kind)
{
    return kind == 1 || kind == 2;
}

// The finder patterns of one QR Code stand seven modules or more apart; a
// pattern within five modules of a stronger one is data or timing that
// looks like one. Without module sizes every pattern counts.
int apartPatterns(const QRLocationPattern (&patterns)[4])
{
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const QRLocationPattern& p = patterns[i];
        if (p.score <= 0)
            continue;
        bool shadowed = false;
        for (int j = 0; j < 4 && !shadowed; ++j) {
            const QRLocationPattern& q = patterns[j];
            // On equal scores only the lower index may shadow the other, so two close patterns of
            // the same score leave one counted instead of striking each other out.
            if (j == i || q.score <= 0 || q.score < p.score || (q.score == p.score && j > i))
                continue;
            const float m = 0.5f * (p.moduleSize + q.moduleSize);
            // Seven modules off the centre distance leave the space between the two patterns'
            // facing borders. With modules of 4 pixels, centres 40 apart give 12, under the limit
            // of 20, so the weaker one is shadowed; centres 60 apart give 32 and both count.
            const float gap = std::hypot(p.centerX - q.centerX, p.centerY - q.centerY) - 7.0f * m;
            shadowed = p.moduleSize > 0.0f && q.moduleSize > 0.0f && gap < 5.0f * m;
        }
        count += shadowed ? 0 : 1;
    }
    return count;
}

}  // namespace

// Translates the caller's format bits into the locator's LBF bits and returns whether linear codes
// are among them. Only locatedType of out is written. In statistics mode MicroPDF417 and MaxiCode
// are left out.
bool CodeAreaBoundDetector::ConvertExternalBarcodeFormat(std::uint64_t formats, BarcodeFormatContainer& out,
                                                         bool statisticsMode)
{
    int type = 0;
    if (formats & BF_GS1_COMPOSITE)
        type = LBF_ONED | LBF_GS1_DATABAR;
    else if (formats & kLinearFormats)
        type = LBF_ONED;
    const std::pair<std::uint64_t, int> kinds[] = {{BF_PDF417, LBF_PDF417},       {BF_QR_CODE, LBF_QR_CODE},
                                                   {BF_DATAMATRIX, LBF_DATAMATRIX}, {BF_AZTEC, LBF_AZTEC},
                                                   {BF_GS1_DATABAR, LBF_GS1_DATABAR}, {BF_MICRO_QR, LBF_MICRO_QR}};
    for (const auto& kind : kinds) {
        if (formats & kind.first)
            type |= kind.second;
    }
    if (!statisticsMode) {
        if (formats & BF_MICRO_PDF417)
            type |= LBF_MICRO_PDF417;
        if (formats & BF_MAXICODE)
            type |= LBF_MAXICODE;
    }
    out.locatedType = type;
    return (type & LBF_ONED) != 0;
}

// Runs the classifier unless the candidate formats and all four vertices equal those of the last
// run; then the stored result is put back. Callers that restore the earlier formats after a failed
// attempt can so ask again without a second run.
void CodeAreaBoundDetector::ClassifyBarcodeFormat()
{
    if (!codeArea || !classifier)
        return;
    FunctionLogScope scope(1, "ClassifyBarcodeFormat");
    VTPoint_<int> now[4];
    codeArea->GetVertices(now, 4);
    if (classifiedOnce && Formats() == lastClassInput.locatedType) {
        bool same = true;
        for (int k = 0; k < 4; ++k)
            same = same && now[k] == lastVertices[k];
        if (same) {
            codeArea->formatContainer = lastClassResult;
            return;
        }
    }
    // The input is saved before the run because classification writes its result into the same
    // container.
    lastClassInput = codeArea->formatContainer;
    ClassifyAndUpdateBoundInfo(*classifier, allowedFormats);
    lastClassResult = codeArea->formatContainer;
    // The vertices are stored after the run, since the update step may have renumbered them;
    // storing the earlier order would make the next comparison fail on an unmoved zone.
    codeArea->GetVertices(lastVertices, 4);
    classifiedOnce = true;
}

// Maps the vertices and the located QR and Aztec patterns through m. The formats are read anew on
// each call, so patterns of a format that the classifier has just ruled out are not mapped on the
// way back.
void CodeAreaBoundDetector::MapClassifiedPoints(const VTMatrix* m, int allowed)
{
    VTPoint_<int> v[4], mapped[4];
    codeArea->GetVertices(v, 4);
    VTTransform::CalOperatePts(v, mapped, 4, m);
    codeArea->SetVertices(mapped);
    const int f = Formats();
    if ((f & LBF_QR_CODE) && (allowed & LBF_QR_CODE)) {
        for (QRLocationPattern& p : codeArea->qrFinderPatterns) {
            if (p.score < 0)
                continue;
            // The transform works on integer points, so the centre is rounded first and loses its
            // fraction: 10.6 goes in as 11.
            VTPoint_<int> c(static_cast<int>(std::lround(p.centerX)), static_cast<int>(std::lround(p.centerY)));
            VTTransform::CalOperatePt(c, c, m);
            p.centerX = static_cast<float>(c.x);
            p.centerY = static_cast<float>(c.y);
            VTTransform::CalOperatePts(p.vertices, mapped, 4, m);
            std::copy(mapped, mapped + 4, p.vertices);
        }
        for (QRTimingPatternInfo& t : codeArea->qrTimingPatterns) {
            if (t.score < 0)
                continue;
            VTTransform::CalOperatePt(t.startPoint, t.startPoint, m);
            VTTransform::CalOperatePt(t.endPoint, t.endPoint, m);
        }
    }
    if ((f & LBF_AZTEC) && (allowed & LBF_AZTEC) && codeArea->aztecState != 2) {
        VTPoint_<int> c(static_cast<int>(std::lround(codeArea->aztecCentre[0])),
                        static_cast<int>(std::lround(codeArea->aztecCentre[1])));
        VTTransform::CalOperatePt(c, c, m);
        codeArea->aztecCentre[0] = static_cast<float>(c.x);
        codeArea->aztecCentre[1] = static_cast<float>(c.y);
        VTTransform::CalOperatePts(codeArea->aztecCorners, mapped, 4, m);
        std::copy(mapped, mapped + 4, codeArea->aztecCorners);
    }
}

// With a transform set, the zone is taken through the inverse for the classifier and mapped
// forward again afterwards. The two calls must stay paired around Classify, and the renumbering at
// the end needs the zone back in its own frame.
void CodeAreaBoundDetector::ClassifyAndUpdateBoundInfo(BarcodeFormatClassifier& with,
                                                       const BarcodeFormatContainer& allowed)
{
    if (transform)
        MapClassifiedPoints(&inverseTransform, allowed.locatedType);
    with.Classify(allowed);
    if (transform)
        MapClassifiedPoints(transform, allowed.locatedType);
    // An area whose only bit is LBF_ONED_UNCONFIRMED counts as having no format here.
    const int f = Formats() & ~LBF_ONED_UNCONFIRMED;
    // A mixed set that still looks linear is settled as PDF417 once a start or stop pattern was
    // found, because that pattern tells it from a plain linear code.
    if (f != 0 && !IsCertainLocateBarcodeFormat() && IsSimilar1DBarcodeFormat(codeArea->formatContainer) &&
        (f & LBF_PDF417) && (codeArea->pdf417Info.hasStartPattern || codeArea->pdf417Info.hasStopPattern))
        SetFormats(LBF_PDF417);
    UpdateClassifedCodeAreaInfo();
}

void CodeAreaBoundDetector::UpdateClassifedCodeAreaInfo_QR()
{
    if (!codeArea->isFormatConfirmed)
        return;
    int missing = 0;
    for (int i = 0; i < 4; ++i) {
        if (codeArea->qrFinderPatterns[i].score < 0) {
            missing = i;
            break;
        }
    }
    // Turns the zone so that the corner without a finder pattern becomes vertex 2, opposite vertex
    // 0. If pattern 3 is missing the shift is 1 and old corner 3 lands at 2; if 2 is missing the
    // shift is 0 and ReOrder does nothing.
    boundsInfo->ReOrder((missing + 2) % 4);
    codeArea->angle = codeArea->GetOrientationAngle();
}

// Brings the vertex order into the form that later steps expect for the format and then takes the
// angle anew, as it depends on that order. The first matching branch wins, so a set holding QR is
// turned by the QR rule alone.
void CodeAreaBoundDetector::UpdateClassifedCodeAreaInfo()
{
    const int f = Formats();
    if (f & LBF_QR_CODE) {
        UpdateClassifedCodeAreaInfo_QR();
    } else if (f & (LBF_ONED | LBF_GS1_DATABAR)) {
        if (codeArea->barAxis == 2) {
            boundsInfo->ReOrder(1);
            // Setting the axis to 1 records that the turn is done; otherwise the next call would
            // turn the zone once more.
            codeArea->barAxis = 1;
        }
        codeArea->angle = codeArea->GetOrientationAngle();
    } else if (f & LBF_PDF417) {
        Pdf417LocationInfo& pdf = codeArea->pdf417Info;
        // The half turn adds two to the shift: axis 2 alone needs 1, axis 2 upside down needs 3,
        // and axis 1 upside down needs 2. Both marks are reset below so that the turn is not
        // repeated.
        if (codeArea->barAxis == 2)
            boundsInfo->ReOrder(pdf.isRotated180 ? 3 : 1);
        else if (codeArea->barAxis == 1 && pdf.isRotated180)
            boundsInfo->ReOrder(2);
        codeArea->barAxis = 1;
        pdf.isRotated180 = false;
        codeArea->angle = codeArea->GetOrientationAngle();
    } else if ((f & LBF_DATAMATRIX) && codeArea->isFormatConfirmed) {
        int solid[2] = {-1, -1}, found = 0;
        for (int s = 0; s < 4 && found < 2; ++s) {
            if (sideKind(*codeArea, s) == 0)
                solid[found++] = s;
        }
        // Without two solid sides there is no corner to turn to.
        if (found == 2) {
            // Two adjoining solid sides end up as sides 2 and 3, where IsValidCodeArea looks for
            // them. Solid 1 and 2 give shift 3, solid 0 and 1 give 2, solid 0 and 3 give 1, and
            // solid 2 and 3 give 0, which leaves the zone alone.
            const int shift = solid[0] != 0 ? (solid[0] + 2) % 4 : (solid[1] == 1 ? 2 : 1);
            boundsInfo->ReOrder(shift);
            codeArea->angle = codeArea->GetOrientationAngle();
        }
    } else if (f & LBF_AZTEC) {
        codeArea->angle = codeArea->GetOrientationAngle();
    }
}

// Tells whether the zone already holds a whole symbol, by trying to have its format confirmed.
// Success also adjusts the bounds to that format. Failure puts the formats back, but not a vertex
// order that classification may have changed.
bool CodeAreaBoundDetector::IsCodeAreaComplete()
{
    const int f = Formats();
    if (f == LBF_MAXICODE)
        return true;
    if (f == LBF_MICRO_QR)
        return codeArea->GetValidQRPatternNumber() == 1;
    if (!(f & (LBF_PDF417 | LBF_DATAMATRIX | LBF_QR_CODE)))
        return false;
    const BarcodeFormatContainer saved = codeArea->formatContainer;
    if (f & (LBF_DATAMATRIX | LBF_QR_CODE)) {
        const float l1 = codeArea->GetEdge(1).GetRealLength();
        // A side 1 of no length gives ratio 0, which fails the range test below instead of
        // dividing by zero.
        const float ratio = l1 > 0.0f ? codeArea->GetEdge(0).GetRealLength() / l1 : 0.0f;
        if (ratio > 0.9f && ratio < 1.2f) {
            // A nearly square zone is first tried with the two square matrix formats alone. Sides
            // of 100 and 90 give 1.11 and qualify; 80 and 100 give 0.8 and go straight to the full
            // set.
            SetFormats(f & (LBF_DATAMATRIX | LBF_QR_CODE));
            ClassifyBarcodeFormat();
            if (codeArea->isFormatConfirmed) {
                AdjustBoundsByBarcodeFormatFeature(nullptr);
                return true;
            }
            // The second attempt must start from the full candidate set, not from what the
            // narrowed one left.
            codeArea->formatContainer = saved;
        }
    }
    ClassifyBarcodeFormat();
    if (codeArea->isFormatConfirmed) {
        AdjustBoundsByBarcodeFormatFeature(nullptr);
        return true;
    }
    codeArea->formatContainer = saved;
    return false;
}

bool CodeAreaBoundDetector::IsCodeAreaGeometryValid(KJQ_CodeArea* area)
{
    if (!area || !area->IsConvex())
        return false;
    for (int s = 0; s < 2; ++s) {
        const float a = area->GetEdge(s).GetRealLength(), b = area->GetEdge(s + 2).GetRealLength();
        // Opposite sides of 200 and 9 fail, since 200 exceeds 180. One side of zero length against
        // a longer one fails as well.
        if (std::max(a, b) > 20.0f * std::min(a, b))
            return false;
    }
    return true;
}

// The whole set is compared, not single bits: LBF_QR_CODE alone is certain, while LBF_QR_CODE with
// LBF_ONED is not. Without an area the value is 0 and the answer false.
bool CodeAreaBoundDetector::IsCertainLocateBarcodeFormat() const
{
    // Single formats and the few pairs taken as certain.
    switch (codeArea ? codeArea->formatContainer.locatedType : 0) {
    case LBF_ONED: case LBF_PDF417: case LBF_ONED | LBF_PDF417: case LBF_DATAMATRIX: case LBF_QR_CODE:
    case LBF_DATAMATRIX | LBF_QR_CODE: case LBF_AZTEC: case LBF_GS1_DATABAR: case LBF_ONED | LBF_GS1_DATABAR:
    case LBF_MAXICODE: case LBF_MICRO_PDF417: case LBF_ONED | LBF_MICRO_PDF417: case LBF_PDF417 | LBF_MICRO_PDF417:
    case LBF_MICRO_QR: case LBF_QR_CODE | LBF_MICRO_QR: case LBF_POSTALCODE: case LBF_DOTCODE:
        return true;
    default:
        return false;
    }
}

// Strikes out the candidates whose size, sides or patterns do not fit and returns whether the rest
// is a certain set. It is more than a test: the reduced formats are written back to the area, and
// a Micro QR zone may be renumbered.
bool CodeAreaBoundDetector::IsValidCodeArea()
{
    if (!codeArea)
        return false;
    KJQ_CodeArea& area = *codeArea;
    int f = Formats();
    if (f == LBF_DATAMATRIX) {
        const float w = meanLength(area, 0, 2), h = meanLength(area, 1, 3);
        if (w <= 0.0f || h <= 0.0f || (w / h < 0.45f && h / w > 6.0f))
            return false;
        const float m = area.moduleSize;
        // Only a module size above 0 and below 9999 counts as measured; otherwise the size tests
        // are skipped.
        if (m > 0.0f && m < 9999.0f) {
            float shortest = area.GetEdge(0).GetRealLength();
            for (int s = 1; s < 4; ++s)
                shortest = std::min(shortest, area.GetEdge(s).GetRealLength());
            const float q = area.GetEdge(0).GetRealLength() / std::max(1.0f, area.GetEdge(1).GetRealLength());
            // The limit is twice the factor: 0.14 of the shortest side for nearly square zones,
            // 0.25 for others. With a shortest side of 100 pixels a square zone fails above
            // modules of 14 and a rectangular one above 25.
            const float factor = q > 0.8f && q < 1.2f ? 0.07f : 0.125f;
            if (m > 2 * factor * shortest) {
                SetFormats(0);
                return false;
            }
        }
        // Zones from these two locators get stricter checks: a dashed side must match the solid
        // ones in module width, and the solid sides must still lie near where they started.
        if (area.locationMode == LM_LINES || area.locationMode == LM_CONNECTED_BLOCKS) {
            bool solidMeasured = false;
            for (int s = 2; s < 4; ++s)
                solidMeasured = solidMeasured || (sideKind(area, s) == 0 && area.sideModules[s].width > 0.0f);
            int agreeing = -1;
            for (int d = 0; d < 2 && agreeing < 0; ++d) {
                if (!isDashed(sideKind(area, d)))
                    continue;
                const float v = area.sideModules[d].width;
                // When neither solid side has a measured width there is nothing to compare with,
                // and the first dashed side is accepted.
                bool agrees = !solidMeasured;
                for (int s = 2; s < 4 && !agrees; ++s) {
                    const float u = area.sideModules[s].width;
                    // The three pixels keep small modules from failing on rounding: widths 1 and 4
                    // miss the factor of three but differ by only 3. Widths 10 and 2 fail both
                    // tests.
                    if (sideKind(area, s) == 0 && u > 0.0f)
                        agrees = (0.3f * u < v && v < 3 * u) || std::fabs(v - u) <= 3.0f;
                }
                if (agrees)
                    agreeing = d;
            }
            if (agreeing < 0) {
                SetFormats(0);
                return false;
            }
            for (int s = 2; s < 4; ++s) {
                const VT_LineSegmentEnhanced& now = area.GetEdge(s);
                const VT_LineSegmentEnhanced& init = initEdges[s];
                // Angles wrap at 360, so directions of 5 and 355 degrees give 350 and pass as ten
                // degrees apart. A reversed side gives 180 and fails.
                int turn = std::abs(now.CalcAngle() - init.CalcAngle()) % 360;
                if (turn >= 26 && turn <= 334)
                    return false;
                // A locator's zone may lie a few modules off: on a small
                // symbol that is more than a fifth of its side.
                const float allowed = std::max(0.2f * init.GetRealLength(), m > 0.0f && m < 9999.0f ? 3.0f * m : 0.0f);
                if (std::fabs(init.CalcDistanceToPoint(now.CalcMiddlePointCoord())) > allowed)
                    return false;
            }
        }
        // Whatever the locator, a zone without a side of kind 1 is turned down; kind 2 is not
        // enough here.
        bool dashed = false;
        for (int s = 0; s < 4; ++s)
            dashed = dashed || sideKind(area, s) == 1;
        if (!dashed)
            return false;
    }
    if (f & (LBF_QR_CODE | LBF_MICRO_QR)) {
        const float w = meanLength(area, 0, 2), h = meanLength(area, 1, 3);
        const float s = std::min(w, h), S = std::max(w, h);
        // Both QR kinds are square, so a zone of 50 by 100 loses them, while the 0.6 leaves room
        // for slanted views.
        if (S <= 0.0f || s / S < 0.6f) {
            f &= ~(LBF_QR_CODE | LBF_MICRO_QR);
        } else {
            // Width and height of the largest valid pattern, each taken over all patterns, so pw
            // and ph may come from different ones.
            float pw = 0.0f, ph = 0.0f;
            int best = -1, valid = 0;
            for (int i = 0; i < 4; ++i) {
                const QRLocationPattern& p = area.qrFinderPatterns[i];
                if (p.score <= 0)
                    continue;
                ++valid;
                VT_Quad corners(p.vertices);
                pw = std::max(pw, 0.5f * (corners.GetEdge(0).GetRealLength() + corners.GetEdge(2).GetRealLength()));
                ph = std::max(ph, 0.5f * (corners.GetEdge(1).GetRealLength() + corners.GetEdge(3).GetRealLength()));
                if (best < 0 || p.score > area.qrFinderPatterns[best].score)
                    best = i;
            }
            // A Micro QR symbol has one finder pattern. With two or more
            // apart the area is a QR whatever the size test says: under
            // perspective the nearest pattern is much larger than the
            // others, and the largest one makes the area look small.
            auto largeFor = [&](float blurred) {
                // blurred is the number of pixels added to the pattern before comparing, so a
                // larger value makes the zone less likely to count as large. One of the two
                // directions is enough.
                return S >= kMicroQRSpan * (std::max(pw, ph) + blurred) ||
                       s >= kMicroQRSpan * (std::min(pw, ph) + blurred);
            };
            const int apart = apartPatterns(area.qrFinderPatterns);
            // Without a valid pattern pw and ph stay 0, the zone counts as large, and only Micro
            // QR is struck out below.
            bool large = apart >= 2 || largeFor(0.0f);
            // Below three pixels a module blur thins the finder pattern's
            // outer ring by about a pixel: a lone pattern within that of the
            // Micro QR size keeps Micro QR beside QR for the readers.
            const bool thin = std::min(pw, ph) < 3.0f * 7.0f;
            const bool either = apart == 1 && thin && large && !largeFor(1.0f) && (f & LBF_MICRO_QR);
            // One side shortened by perspective makes a Micro QR look large
            // for its finder pattern; in the zone's own frame it is not.
            if (large && apart == 1 && (f & LBF_MICRO_QR) &&
                SmallForPatternInZoneFrame(area, area.qrFinderPatterns[best]))
                large = false;
            // Three outcomes: a large zone keeps QR, a borderline one keeps both, and a small one
            // keeps Micro QR.
            if (large && !either) {
                f &= ~LBF_MICRO_QR;
            } else if (!large) {
                f &= ~LBF_QR_CODE;
                // A zone hardly larger than the finder pattern holds no symbol around it: for a
                // pattern of 70 pixels both sides would be under 79.8, while the smallest Micro QR
                // has 11 modules against the pattern's 7.
                if (S < 1.14f * std::max(pw, ph) && s < 1.14f * std::min(pw, ph))
                    f &= ~LBF_MICRO_QR;
            }
            SetFormats(f);
            if (f == LBF_MICRO_QR && best >= 0) {
                // Vertex 0 becomes the corner of the finder pattern. Further patterns, even
                // shadowed ones, leave the format unconfirmed.
                area.isFormatConfirmed = valid == 1;
                boundsInfo->ReOrder(best);
            }
        }
        SetFormats(f);
    }
    if (f & LBF_ONED) {
        // One-track Pharmacode has very few bars, so allowing it lowers the number of runs a
        // linear zone must show from 15 to 2.
        const int least = (formatMask & BF_PHARMACODE_ONE_TRACK) ? 2 : 15;
        if (area.oneDRunCount < least)
            f &= ~LBF_ONED;
        SetFormats(f);
    }
    if (f & LBF_PDF417) {
        const Pdf417LocationInfo& pdf = area.pdf417Info;
        // Without its patterns PDF417 goes, unless the other candidate is
        // a MicroPDF417, whose patterns were not found either: both are read.
        if (f != LBF_PDF417 && f != (LBF_PDF417 | LBF_MICRO_PDF417) && !pdf.hasStartPattern && !pdf.hasStopPattern)
            f &= ~LBF_PDF417;
        if (f == LBF_PDF417) {
            const VTPoint_<int>* v = area.GetVertices();
            const float top = 0.5f * (std::hypot(static_cast<float>(v[1].x - v[0].x), static_cast<float>(v[1].y - v[0].y)) +
                                      std::hypot(static_cast<float>(v[3].x - v[2].x), static_cast<float>(v[3].y - v[2].y)));
            // The length along sides 0 and 2 must reach three mean codeword widths: widths of 60
            // and 70 give 65, so anything under 195 is no PDF417. In height, modules of 3 pixels
            // need 27, and a mean of 25 counts as 26 and fails.
            const float patterns = 0.5f * (pdf.minCodewordWidth + pdf.maxCodewordWidth);
            const float m = area.moduleSize;
            // Three rows of three modules at the least; vertices lie on the
            // outer pixels, one pixel less apart than the symbol is tall.
            if (top < 3 * patterns || (m > 0.0f && static_cast<int>(meanLength(area, 1, 3)) + 1 < 9 * m))
                f &= ~LBF_PDF417;
        }
        SetFormats(f);
    }
    return IsCertainLocateBarcodeFormat();
}

}  // namespace kjq
}  // namespace veltrosan
