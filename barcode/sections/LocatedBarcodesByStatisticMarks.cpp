// The statistic-marks mode of DP_CandidateBarcodeZones: DotCode and dotted
// direct part marks.

#include <algorithm>
#include <vector>

#include "api/CImageParameters.h"
#include "api/KJQModuleLoader.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "sections/DP_CandidateBarcodeZones.h"
#include "sections/DotCodeZoneRules.h"

namespace veltrosan {
namespace kjq {

namespace {

// Mark kinds of the statistic mark locator.
constexpr int kDirectPartMarks = 1;
constexpr int kDotCodeMarks = 3;

// One mode of the general kind is enough. A null setting or an empty list gives false, and the
// direct part mark step is then left out.
bool readsGeneralDpm(KJQ_BarcodeReaderTaskSetting* setting)
{
    if (!setting)
        return false;
    const std::vector<DPMCodeReadingModeStruct>& modes = setting->GetDpmCodeReadingModes();
    return std::any_of(modes.begin(), modes.end(),
                       [](const DPMCodeReadingModeStruct& m) { return m.GetMode() == DPMCRM_GENERAL; });
}

}  // namespace

// DotCode zones are searched first and direct part marks second, on the same binary image and
// contours. Zones that reach the end of their loop round join the section's entity whether or not
// they decoded.
void DP_CandidateBarcodeZones::LocatedBarcodesByStatisticMarks()
{
    if (VTRef<DP_ProcessLineSet> parent = GetParentData())
        InheritTransformMatFromSourceImage(parent.get());

    VTRef<DP_EnhanceImage> enhancer;
    VTRef<DP_TextFilteringImage> filter;
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        enhancer = m_enhancedGray;
        filter = m_textFilter;
    }
    VTRef<VTMatrix> gray = enhancer ? enhancer->GetEntityData(true) : nullptr;

    m_transform = MakeRef<VTMatrix>();
    VTRef<ContourImgAndTextFilter> filtered = filter ? filter->GetEntityData(true) : nullptr;
    // The image with text removed is preferred, then the plain contour binary; the section's own
    // GetBinImg() is the last resort when neither exists or the one found is empty.
    VTRef<VTMatrix> binary;
    if (filtered && filtered->textFilter)
        binary = filtered->textFilter->GetTextRemovedImage();
    else if (filtered && filtered->contourImg && filtered->contourImg->GetBinImg())
        binary = VTRef<VTMatrix>(filtered->contourImg->GetBinImg());
    // A clone, so that the scaling applied further down does not reach the filter's matrix.
    if (filter)
        m_transform = VTMatrix::CloneRefOrNone(filter->GetTransformMatFromSourceImage().get());
    if (!binary || binary->empty())
        binary = VTRef<VTMatrix>(GetBinImg());

    VTRef<VTMatrix> work = binary;
    float scale = 1.0f;
    // The grey image is doubled, enhanced if a mode is set and succeeds, and binarised anew into
    // work. binary keeps its original size, so from here on the two can differ in scale.
    if (gray && !gray->empty() && NeedsMarkEnlargement(gray->cols(), gray->rows())) {
        VTRef<VTMatrix> scaled = MakeRef<VTMatrix>();
        VTTransform::Scale(gray.get(), scaled.get(), 2.0, 2.0, 1);
        VTRef<VTMatrix> enhanced;
        VTLX_GrayscaleEnhancementModeStruct* mode = enhancer->GetGrayscaleEnhancementMode();
        gray = mode && VT_ImageProcess::PreprocessGrayImgByMode(mode, scaled, enhanced) && enhanced ? enhanced
                                                                                                   : scaled;
        // A fresh output: the binarizer must not write over the shared B.
        work.reset();
        // Without a binarization mode work stays null after the reset, and the check below ends
        // the method.
        if (m_binarizationMode)
            VT_ImageProcess::BinarizeImgByMode(m_binarizationMode, gray, work, 1, static_cast<int>(GetRemainTime()),
                                               nullptr, nullptr);
        // work now stems from the enhancer's image instead of the filter's, so the transform has
        // to come from there too.
        m_transform = VTMatrix::CloneRefOrNone(enhancer->GetTransformMatFromSourceImage().get());
        // Brings lengths measured in the doubled image back to the original size.
        scale = 0.5f;
    }
    if (!work || !work->IsValidColsRows())
        return;

    VTContourImg contours(work);
    contours.ResetSourceImageObject(m_decoder ? m_decoder->sourceImage.get() : nullptr);
    KJQ_BarcodeReaderTaskSetting* taskSetting = readerSetting();
    // A reference, so zones pushed to it go straight into the section's result.
    std::vector<VTRef<KJQ_CodeArea>>& entity = m_entity->values();
    std::vector<VTRef<KJQ_CodeArea>> zones;

    if (formats & BF_DOTCODE) {
        KJQModuleLoader::m_Instance.KJQ_StatisticMarkArea(work.get(), &contours, zones, kDotCodeMarks,
                                                          taskSetting);
        std::vector<int> decodedIds;
        CImageParameters noParameters;
        for (VTRef<KJQ_CodeArea>& zone : zones) {
            if (!zone)
                continue;
            MarkMatrixBarcodeInfo& marks = zone->markMatrixInfo;
            // Zones with the same roundId as a decoded one are passed over and do not join the
            // entity. A failed zone does not add its id, so the others of its round still get
            // their turn.
            if (std::find(decodedIds.begin(), decodedIds.end(), marks.roundId) != decodedIds.end())
                continue;
            marks.markCentres.clear();
            KJQMarkMatrixBoundDetector detector(work, work, &contours, zone, &noParameters);
            // The boundary search runs just for DotCode candidates, and its failure drops the
            // zone; other zones go on without it.
            if (marks.isDotCodeCandidate && !detector.FindDotcodeBoundaries())
                continue;
            if (IsNeedExiting())
                return;
            // The mean of both pitches, brought to the scale of binary: pitches 8 and 10 in a
            // doubled image give 9 * 0.5 = 4.5.
            zone->moduleSize = static_cast<float>(marks.modulePitchA + marks.modulePitchB) * 0.5f * scale;
            VTPoint_<int> vertices[4];
            DotCodeZoneVertices(marks.areaVertices, scale, vertices);
            zone->SetVertices(vertices);
            // The angle is taken from the rescaled vertices, so they must be computed first.
            zone->angle = DotCodeZoneAngle(vertices);
            zone->formatContainer.locatedType = LBF_DOTCODE;
            const int slot = BarcodeFormatContainer::GetIndex(LBF_DOTCODE);
            // A negative slot means there is no place for the score and must not be used as an
            // index.
            if (slot >= 0)
                zone->formatContainer.formatScores[slot] = static_cast<std::int8_t>(marks.latticeScore & 0xFF);

            // Corners and module size are those of B, so B is the zone's image.
            VTRef<LocalizedBarcodeObject> object;
            if (m_decoder)
                object = MakeRef<LocalizedBarcodeObject>(m_decoder->sourceImage, zone.get(), binary, m_transform,
                                                         GetGrayImgBeforeScale(), GetGrayImgBeforeScaleTransMat());
            VTRef<SectionResultUnitBase> result;
            DecodeArea(object, result);
            // object stays null without a decoder, so it is tested before its result is asked for.
            const bool decoded = object && object->GetDecodeResult<VTObjectBase>();
            zone->locationMode = LM_STATISTICS_MARKS;
            zone->locatedImage = binary;
            zone->isBoundFound = true;
            entity.push_back(zone);
            if (IsNeedExiting())
                return;
            if (decoded) {
                decodedIds.push_back(marks.roundId);
                // This leaves just the DotCode loop; the direct part mark step below still follows
                // if the setting asks for it.
                if (CheckSuccessCodeSuitableBarocdeMatch())
                    break;
            }
        }
    }

    if (readsGeneralDpm(taskSetting)) {
        KJQModuleLoader::m_Instance.KJQ_StatisticMarkArea(work.get(), &contours, zones,
                                                          kDirectPartMarks, taskSetting);
        if (IsNeedExiting())
            return;
        // Direct part mark zones keep the coordinates of the doubled image, so the transform has
        // to double as well: a point at 40 in the enhanced image lies at 80 in work. This must
        // wait until the DotCode step is over, since its zones are scaled back and use the
        // transform without the factor.
        if (scale != 1.0f && m_transform)
            VTTransform::AddScaleTimeToOperateMat(m_transform.get(), 2.0, 2.0);
        for (VTRef<KJQ_CodeArea>& zone : zones) {
            if (!zone)
                continue;
            if (m_decoder) {
                VTRef<LocalizedBarcodeObject> object =
                    MakeRef<LocalizedBarcodeObject>(m_decoder->sourceImage, zone.get(), binary, m_transform,
                                                    GetGrayImgBeforeScale(), GetGrayImgBeforeScaleTransMat());
                // After an enlargement gray is the doubled image too, so both images given here
                // share one scale.
                object->SetDPMImages(work, gray);
                // The Data Matrix bit is added to the located types already present, not put in
                // their place.
                object->formatContainer.locatedType |= LBF_DATAMATRIX;
                VTRef<SectionResultUnitBase> result;
                DecodeArea(object, result);
            }
            zone->locationMode = LM_STATISTICS_MARKS;
            // work rather than binary, because the corners of these zones were not scaled back.
            zone->locatedImage = work;
            zone->isBoundFound = true;
            entity.push_back(zone);
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
