/*
 * Turns the parent's candidate zones into localized barcodes with bounds and a format.
 * CalcEntityData runs the inherited boundary search and wraps the units it returns.
 * DetectCodeAreaBds extends the base's bound detection for zones located by statistics: it tests
 * QR kinds against their finder patterns and sends doubtful zones to reclassify, which binarizes
 * another image and runs a new detector on it. The verdict travels in formatContainer.locatedType,
 * a bit set in which 0 means that no format is left. The image stages come in through setters, may
 * be absent, and are read under m_preDataLock.
 */
#include "sections/DP_TypedBarcodeZones.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "api/MicroQRZoneFrame.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kQRKinds = LBF_QR_CODE | LBF_MICRO_QR;

float edge(const VT_Quad& quad, int k)
{
    return quad.GetEdge(k).GetRealLength();
}

bool present(const VTRef<VTMatrix>& m)
{
    return m && !m->empty();
}

}  // namespace

// The transform's factor is target size over source size, so its inverse is rounded: 0.5 gives 2,
// 0.3 gives 3, and 4.0 gives 0, which is raised to 1. The negated comparison also catches NaN, and
// an infinite factor gives 1 as well.
int ScaleFromSourceTransform(const VTMatrix* transform)
{
    const float factor = GetScaleLevelFromTransformMat(transform);
    if (!(factor > 0.0f) || !std::isfinite(factor))
        return 1;
    return std::max(1, static_cast<int>(std::lround(1.0 / factor)));
}

DP_TypedBarcodeZones::DP_TypedBarcodeZones(DP_CandidateBarcodeZones* parent, const BarcodeColourModeStruct* colourMode,
                                           std::uint64_t formats, VT_TaskSettingBase* setting)
    : DP_Template(parent), DP_BarcodeLocaterBase(formats, setting), m_colourMode(colourMode)
{
    m_processName = "DP_TypedBarcodeZones";
}

DP_TypedBarcodeZones::~DP_TypedBarcodeZones() = default;

// The slot is replaced under the lock that held() takes to copy it, so a reader gets either the
// old stage or the new one and keeps its own reference while using it.
#define KJQ_TYPED_SETTER(Name, Type, slot)                  \
    void DP_TypedBarcodeZones::Name(Type* process)          \
    {                                                       \
        std::lock_guard<std::mutex> guard(m_preDataLock);   \
        slot = VTRef<Type>(process);                        \
    }
KJQ_TYPED_SETTER(SetColourImageData, DP_ColourImage, m_colour)
KJQ_TYPED_SETTER(SetColourConvertImageData, DP_ColourConvertImage, m_colourConvert)
KJQ_TYPED_SETTER(SetGrayTransformImageData, DP_GrayTransformImage, m_grayTransform)
KJQ_TYPED_SETTER(SetBinarizeImageData, DP_BinarizeImage, m_binarize)
KJQ_TYPED_SETTER(SetTextureDetectImageData, DP_TextureDetectImage, m_textureDetect)
KJQ_TYPED_SETTER(SetBinImgData, DP_TextFilteringImage, m_textFilter)
#undef KJQ_TYPED_SETTER

void DP_TypedBarcodeZones::SetDecoder(VTRef<KJQ_CodeAreaDecoder> decoder)
{
    m_decoder = decoder;
    ResetSourceImageObject(decoder ? decoder->sourceImage.get() : nullptr);
}

// Lets go of the parent and the text filter stage only; the image slots that DetectCodeAreaBds and
// reclassify read stay filled.
void DP_TypedBarcodeZones::DeletePreData()
{
    std::lock_guard<std::mutex> guard(m_preDataLock);
    m_parent.reset();
    m_textFilter.reset();
}

VTRef<LocalizedBarcodeList> DP_TypedBarcodeZones::Elements()
{
    return GetEntityData(false);
}

bool DP_TypedBarcodeZones::IsCodeAreaPostionValidAccordingToSucessDecodeResult(VT_Quad& quad)
{
    return IsQuadFreeOfDecodedCodes(m_decoder.get(), quad);
}

void DP_TypedBarcodeZones::CalcEntityData()
{
    VTRef<DP_CandidateBarcodeZones> parent = GetParentData();
    if (!parent)
        return;
    VTRef<CandidateZoneList> candidates = parent->GetEntityData(true);
    InheritTransformMatFromSourceImage(parent.get());
    VTRef<DP_TextureDetectImage> texture = held(m_textureDetect);
    // Links texture-image coordinates to this stage's by joining the inverted source-to-texture
    // matrix with m_transform. It is built once, and on a clone, because Invert works in place and
    // would otherwise change the matrix the texture stage handed out.
    if (!locaterTransform && present(m_transform) && texture) {
        VTRef<VTMatrix> m = VTMatrix::CloneRefOrNone(texture->GetTransformMatFromSourceImage().get());
        if (m) {
            m->Invert();
            VTTransform::AddPrespectiveMatToOperateMat(m.get(), m_transform.get());
            locaterTransform = m;
        }
    }
    // Created before the empty check, so a parent without candidates yields an empty list rather
    // than a null one.
    m_entity = MakeRef<LocalizedBarcodeList>();
    if (!candidates || candidates->values().empty())
        return;
    std::vector<VTRef<KJQCodeAreaUnit>> found;
    std::vector<VTRef<KJQCodeAreaUnit>> lowConfidence;
    VTRef<VTMatrix> boundaryImage = m_decoder ? m_decoder->boundaryImage : nullptr;
    FindBoundaryBySuspectedArea(candidates->values(), boundaryImage, parent->GetTransformMatFromSourceImage().get(),
                                found, lowConfidence, nullptr);
    // Empties the parent's own list, so this must follow the search, and code that needs the
    // candidates has to read them before this stage runs.
    candidates->values().clear();
    // Units from found come before the low-confidence ones in the published list; those without a
    // code area are left out.
    for (const std::vector<VTRef<KJQCodeAreaUnit>>* list : {&found, &lowConfidence}) {
        for (const VTRef<KJQCodeAreaUnit>& unit : *list) {
            if (unit && unit->codeArea)
                m_entity->values().push_back(
                    MakeRef<LocalizedBarcodeObject>(unit->codeArea.get(), unit->codeArea->locatedImage.get()));
        }
    }
}

// Lets the base find the bounds, then checks the answer for LM_STATISTICS zones; other zones keep
// the base's verdict. A zone that passes the checks returns true at once after the coordinate
// round trip, while a failed one is either reclassified or given type 0.
bool DP_TypedBarcodeZones::DetectCodeAreaBds(VTRef<KJQCodeAreaUnit> unit, BoundStatus& status, VTRef<VTMatrix> image)
{
    bool ok = DP_BarcodeLocaterBase::DetectCodeAreaBds(unit, status, image);
    if (!unit || !unit->codeArea || unit->codeArea->locationMode != LM_STATISTICS)
        return ok;
    KJQ_CodeArea& zone = *unit->codeArea;
    VTRef<DP_TextureDetectImage> textureProcess = held(m_textureDetect);
    VTRef<DPTextureDetectResult> textureResult = textureProcess ? textureProcess->GetEntityData(true) : nullptr;
    const bool texture = textureResult && textureResult->stripesFound;
    const int s = status.state;
    if (!present(m_transform)) {
        if (VTRef<DP_CandidateBarcodeZones> parent = GetParentData())
            InheritTransformMatFromSourceImage(parent.get());
    }
    // Without a transform no scale can be derived, so the base's verdict stands.
    if (!present(m_transform))
        return ok;
    // From the transform's scale, not its diagonal: a region cut by
    // predetection may be rotated.
    const int scale = ScaleFromSourceTransform(m_transform.get());

    if (zone.formatContainer.locatedType & kQRKinds)
        RejudgeCodeAreaWithQRFinderPattern(zone, 50, (formats & BF_MICRO_QR) != 0);
    // Clears just the 1D bit: a zone that was also located as another kind keeps that kind, and
    // one left with 0 fails in the next step.
    if ((zone.formatContainer.locatedType & LBF_ONED) && zone.oneDInfo.level == 1 && !zone.sideBoundFound[0] &&
        !zone.sideBoundFound[2] && zone.oneDInfo.value1 == 2)
        zone.formatContainer.locatedType &= ~LBF_ONED;
    // The pruning above may have emptied the type, so the base's success is tested again. A zone
    // in state 2 that is purely 1D must also score above 49 when the image is reduced or stripes
    // were found.
    if (ok) {
        if (zone.formatContainer.locatedType == 0)
            ok = false;
        else if (s == 2 && zone.formatContainer.locatedType == LBF_ONED && (scale > 1 || texture))
            ok = zone.formatContainer.GetFormatScore(LBF_ONED) > 49;
    }

    // Into the coordinates of the texture-detection image.
    VTPoint_<int> kept[4];
    zone.GetVertices(kept, 4);
    VTRef<VTMatrix> forward;
    VTRef<VTMatrix> textureTransform = textureProcess ? textureProcess->GetTransformMatFromSourceImage() : nullptr;
    if (present(textureTransform)) {
        VTMatrix* toSource = GetTransformMatToSourceImage();
        VTPoint_<int> moved[4];
        // Each corner goes through the source image to the texture image, and the four pairs
        // define forward, which warps the zone's remaining geometry. Without toSource, forward
        // stays null and the zone is judged in its own coordinates.
        for (int k = 0; k < 4 && toSource; ++k) {
            VTPoint_<int> source;
            VTTransform::VTPerspectiveTransform(kept[k], source, toSource);
            VTTransform::VTPerspectiveTransform(source, moved[k], textureTransform.get());
        }
        forward = toSource ? VTTransform::GetPerspectiveTransform(kept, moved, 4) : nullptr;
        if (present(forward)) {
            if (VTRef<KJQ_CodeArea> warped = zone.WarpPerspective(forward.get()))
                warped->CopyTo(&zone);
            zone.SetVertices(moved);
            zone.angle = zone.GetOrientationAngle();
        }
    }

    bool result = true;
    // A failed zone gets a second look in two cases: state 2 with stripes or a reduced image, or a
    // convex zone in a nonzero state that nearly fills its located image. The rest lose their
    // type.
    if (!ok) {
        // Limits for the size test below: with a located image of 200 by 100, the longer edge must
        // exceed 160 and the shorter 80. Without a located image both limits are 0, so any edges
        // longer than 0 pass.
        const int longer = zone.locatedImage ? std::max(zone.locatedImage->cols(), zone.locatedImage->rows()) : 0;
        const int shorter = zone.locatedImage ? std::min(zone.locatedImage->cols(), zone.locatedImage->rows()) : 0;
        const float d01 = edge(zone, 0);
        const float d12 = edge(zone, 1);
        if (s == 2 && (texture || scale > 1)) {
            result = reclassify(zone, true, scale);
        } else if (!zone.IsConvex() || s == 0) {
            zone.formatContainer.locatedType = 0;
            result = false;
        } else if (std::max(d01, d12) > 0.8 * longer && std::min(d01, d12) > 0.8 * shorter) {
            result = reclassify(zone, scale != 1, scale);
        } else {
            zone.formatContainer.locatedType = 0;
            result = false;
        }
    }

    // Takes the zone back to its own coordinates. The corners are restored from kept instead of
    // being warped, since two passes through integer points could shift them by rounding.
    if (present(forward)) {
        VTRef<VTMatrix> back = forward->CloneRef();
        back->Invert();
        if (VTRef<KJQ_CodeArea> warped = zone.WarpPerspective(back.get()))
            warped->CopyTo(&zone);
        zone.SetVertices(kept);
        zone.angle = zone.GetOrientationAngle();
    }
    return result;
}

// Classifies the zone again on a fresh binary image. With hiRes a normalized cut-out of an
// enlarged zone is used, otherwise the gray transform stage's image with the zone's corners as
// they are. The callers pass hiRes as false only when scale is 1, so the divisions by scale
// further down change nothing on that path. Where no usable image can be made the result is false
// and the located type is left alone, so go by the return value.
bool DP_TypedBarcodeZones::reclassify(KJQ_CodeArea& zone, bool hiRes, int scale)
{
    // On a request to exit the type is cleared as well, so an unfinished zone does not go on as a
    // located one.
    if (IsNeedExiting()) {
        zone.formatContainer.locatedType = 0;
        return false;
    }
    VTRef<DP_BinarizeImage> binarize = held(m_binarize);
    VTRef<VTMatrix> standard;
    VTRef<VTMatrix> stdTransform;
    VTPoint_<int> corners[4];
    int block = 0;
    bool fill = false;
    if (hiRes) {
        fill = binarize && binarize->GetBinarizationMode() && binarize->GetBinarizationMode()->GetEnableFillBinaryVacancy();
        VTPoint_<int> q[4];
        // Brings the corners up to the larger image: at scale 2 the corner (10, 20) becomes (20,
        // 40).
        for (int k = 0; k < 4; ++k)
            q[k] = VTPoint_<int>(zone.GetVertex(k).x * scale, zone.GetVertex(k).y * scale);
        const VT_Quad scaled(q);
        // Opposite edges are averaged, so a zone in perspective with edges of 100 and 110 is cut
        // out 105 wide. Averages below 1 truncate to 0 and are turned away before normalizing.
        const int w = static_cast<int>((edge(scaled, 0) + edge(scaled, 2)) / 2);
        const int h = static_cast<int>((edge(scaled, 3) + edge(scaled, 1)) / 2);
        VTRef<VTMatrix> gray;
        if (m_decoder) {
            const VT_Quad quad(zone.GetVertices());
            // The region and the source image are set on the zone first because
            // CalcGrayImgBeforeScale is given nothing but the zone; its output is then picked up
            // from the decoder.
            zone.InitVTRegionObject(static_cast<RegionObjectElementType>(1), zone.locatedImage.get(), quad);
            zone.SetSourceImageObject(m_decoder->sourceImage);
            m_decoder->CalcGrayImgBeforeScale(&zone);
            gray = m_decoder->grayImageBeforeScale;
        }
        // With no image from the decoder, the colour image is converted here, using the modes of
        // the two gray stages but not their results.
        if (!present(gray)) {
            VTRef<DP_ColourImage> colour = held(m_colour);
            VTRef<DP_ColourConvertImage> convert = held(m_colourConvert);
            VTRef<DP_GrayTransformImage> transform = held(m_grayTransform);
            VTRef<VTMatrix> colourImage = colour ? colour->GetEntityData(true) : nullptr;
            if (present(colourImage) && convert && transform) {
                VTLX_ColourConversionModeStruct conversion = convert->GetColourConversionModeMode();
                VTLX_GrayscaleTransformationModeStruct transformation = transform->GetGrayscaleTransformationMode();
                VTRef<VTMatrix> converted;
                VT_ImageProcess::ConversionToGrayImageByMode(&conversion, colourImage, converted);
                if (present(converted))
                    VT_ImageProcess::GrayscaleTransformedImageByMode(&transformation, converted, gray);
            }
        }
        if (!present(gray) || w <= 0 || h <= 0)
            return false;
        standard = MakeRef<VTMatrix>();
        stdTransform = MakeRef<VTMatrix>();
        // Also fills stdTransform, which the Aztec step inverts to get back to the gray image, and
        // corners, the zone's place within the cut-out.
        VT_ImageProcess::BarcodeImgNormalized(gray.get(), q, standard.get(), w, h, stdTransform.get(), corners, -1,
                                              -1);
    } else {
        VTRef<DP_GrayTransformImage> transform = held(m_grayTransform);
        standard = transform ? transform->GetEntityData(true) : nullptr;
        zone.GetVertices(corners, 4);
        // The block spans ten modules or twice the stage's block size, whichever is larger: a
        // module size of 3.5 and a block size of 20 give max(35, 40) = 40. With hiRes it stays 0.
        block = static_cast<int>(10 * zone.moduleSize);
        if (binarize)
            block = std::max(block, 2 * binarize->GetBinBlockSize());
    }
    if (!present(standard))
        return false;
    VTMatrix bin;
    VT_ImageProcess::BinImgWithFillInnerSpace(standard.get(), &bin, block, block, 10,
                                              binarize ? binarize->GetMaxThreads() : 1, fill, -1, -1, -1);
    if (bin.empty())
        return false;

    // The detector works on a probe as large as the binary image, so the zone's type is not
    // overwritten until the outcome proves valid.
    KJQ_CodeArea probe(bin.cols(), bin.rows());
    probe.SetVertices(corners);
    probe.locationMode = LM_STATISTICS;
    CodeAreaBoundDetector::ConvertExternalBarcodeFormat(formats, probe.formatContainer, true);
    AreaBoundsInfo bounds(&probe);
    VTRef<CodeAreaBoundDetector> detector =
        CodeAreaBoundDetector::Create(&bounds, &bin, &bin, nullptr, formats, setting);
    if (!detector)
        return zone.formatContainer.locatedType != 0;
    detector->ClassifyBarcodeFormat();
    // Classifying may change which corner the probe starts from, and the zone has to follow: if
    // the probe's vertex 0 now equals corners[2], the zone is reordered by 2. An unchanged start
    // matches no k and needs no turn.
    for (int k = 1; k < 4; ++k) {
        if (probe.GetVertex(0) == corners[k]) {
            zone.ReorderVertices(static_cast<VT_Quad_Vertex_Index>(k));
            break;
        }
    }
    if (probe.formatContainer.locatedType & kQRKinds)
        RejudgeCodeAreaWithQRFinderPattern(probe, 60, (formats & BF_MICRO_QR) != 0);
    // Sizes measured in the enlarged image are divided by scale, so a module of 6 at scale 2 is
    // stored as 3. When the probe is not valid the zone keeps its earlier type, and that type
    // decides the return value.
    if (detector->IsValidCodeArea()) {
        zone.moduleSize = probe.moduleSize / scale;
        zone.formatContainer = probe.formatContainer;
        zone.angle = probe.angle;
        zone.pdf417Info = probe.pdf417Info;
        zone.pdf417Info.minCodewordWidth /= scale;
        zone.pdf417Info.maxCodewordWidth /= scale;
        zone.aztecModuleSize = probe.aztecModuleSize;
        std::copy(probe.aztecCentre, probe.aztecCentre + 2, zone.aztecCentre);
        std::copy(probe.aztecCorners, probe.aztecCorners + 4, zone.aztecCorners);
        zone.aztecValue = probe.aztecValue;
        zone.aztecState = probe.aztecState;
        // The Aztec corners lie in the cut-out: the inverse matrix leads to the enlarged image and
        // the division by scale to the zone. Without hiRes there is no stdTransform and they need
        // no mapping.
        if (zone.formatContainer.locatedType == LBF_AZTEC && present(stdTransform)) {
            VTRef<VTMatrix> inverse = stdTransform->CloneRef();
            inverse->Invert();
            for (VTPoint_<int>& corner : zone.aztecCorners) {
                VTPoint_<int> back;
                VTTransform::VTPerspectiveTransform(corner, back, inverse.get());
                corner = VTPoint_<int>(back.x / scale, back.y / scale);
            }
        }
    }
    return zone.formatContainer.locatedType != 0;
}

// Applies three tests in turn, to shape, pattern score and size against the pattern, and clears
// bits through a reference into the zone. The type may end as 0, which callers have to expect.
void DP_TypedBarcodeZones::RejudgeCodeAreaWithQRFinderPattern(KJQ_CodeArea& zone, int minScore, bool microQRAsked)
{
    int& type = zone.formatContainer.locatedType;
    if ((type & kQRKinds) == 0)
        return;
    float l[4];
    for (int k = 0; k < 4; ++k)
        l[k] = edge(zone, k);
    // Neighbouring edges may differ by a factor of up to 1.5: 100 beside 150 passes, 100 beside
    // 160 loses both QR kinds, as does an edge of length 0.
    for (int k = 0; k < 4; ++k) {
        const float a = l[k];
        const float b = l[(k + 1) % 4];
        const float shorter = std::min(a, b);
        if (shorter == 0 || std::max(a, b) > 1.5f * shorter) {
            type &= ~kQRKinds;
            return;
        }
    }
    float across = -1;
    float along = -1;
    int strong = 0;
    // Patterns with a negative score are ignored. Those from 0 up to minScore still count for the
    // size but not as strong: with minScore 50, a score of 50 is not enough and 51 is.
    for (const QRLocationPattern& p : zone.qrFinderPatterns) {
        if (p.score < 0)
            continue;
        const VT_Quad quad(p.vertices);
        across = std::max(across, (edge(quad, 1) + edge(quad, 3)) / 2);
        along = std::max(along, (edge(quad, 0) + edge(quad, 2)) / 2);
        strong += p.score > minScore ? 1 : 0;
    }
    if (strong == 0) {
        type &= ~kQRKinds;
        return;
    }
    const QRLocationPattern* best = nullptr;
    for (const QRLocationPattern& p : zone.qrFinderPatterns)
        if (p.score > 0 && (!best || p.score > best->score))
            best = &p;
    const float sa = (l[0] + l[2]) / 2;
    const float sb = (l[1] + l[3]) / 2;
    // Both the longer and the shorter mean side must be under the limit, so a zone that is narrow
    // in one direction only is not taken as small.
    bool small = std::max(sa, sb) < kMicroQRSpan * std::max(across, along) &&
                 std::min(sa, sb) < kMicroQRSpan * std::min(across, along);
    // A Micro QR in perspective is longer on its far side than its finder
    // pattern's scale says, and its finder may have been taken for a QR
    // Code's: in the zone's own frame it is small all the same.
    if (!small && microQRAsked && best && SmallForPatternInZoneFrame(zone, *best)) {
        small = true;
        type |= LBF_MICRO_QR;
    }
    if (small) {
        type &= ~LBF_QR_CODE;
        if ((type & LBF_MICRO_QR) == 0 || !best)
            return;
        // A Micro QR symbol has a single finder pattern, at one corner, so the zone corner nearest
        // its centre is made the start. Squared distances are enough for comparing, and -1 marks
        // that no corner has been measured yet. The angle is taken after the reordering.
        const VTPoint_<int> centre(static_cast<int>(best->centerX), static_cast<int>(best->centerY));
        int nearest = 0;
        double bestDistance = -1;
        for (int k = 0; k < 4; ++k) {
            const double dx = zone.GetVertex(k).x - centre.x;
            const double dy = zone.GetVertex(k).y - centre.y;
            const double d = dx * dx + dy * dy;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                nearest = k;
            }
        }
        zone.ReorderVertices(static_cast<VT_Quad_Vertex_Index>(nearest));
        zone.angle = zone.GetOrientationAngle();
    } else {
        type &= ~LBF_MICRO_QR;
    }
}

}  // namespace kjq
}  // namespace veltrosan
