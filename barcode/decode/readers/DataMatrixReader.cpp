/*
 * Decodes a DataMatrix zone in one or two passes, each dedicated to one symbol family, moving from
 * cheap sampling to more elaborate sampling until something decodes. The pass flag is shared
 * state: it selects sampler options, decoder and scoring, so it must still name the successful
 * pass when the result is built. The candidate is handed from step to step, as a hint at first and
 * then as the holder of corners and grid. Sizes that failed are collected along the way, and the
 * last one is reported if no pass succeeds. Stop requests are checked between the expensive steps
 * of the general path.
 */
#include "decode/readers/DataMatrixReader.h"

#include <algorithm>

#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/readers/ReaderResults.h"
#include "sampling/DMSampler.h"
#include "twod/datamatrix/DMM1Decoder.h"
#include "twod/datamatrix/DMVersion.h"
#include "twod/datamatrix/DataMatrixDecodeInfo.h"
#include "twod/datamatrix/Decoder.h"

namespace veltrosan {
namespace kjq {

namespace {

// ECC 200 symbols report this error-correction level.
constexpr int kEcc200Level = 5;

// The candidate with corner points of its own.
VTRef<KJQSamplerResult> detachedCopy(const KJQSamplerResult& c)
{
    // New point objects are needed because a copied list would still refer to the same points. A
    // null entry stays null, so the corner positions in the list do not shift. The sampled grid is
    // not carried over.
    ResultPointList points;
    for (const VTRef<zxing::ResultPoint>& p : c.getPoints())
        points.push_back(p ? MakeRef<zxing::ResultPoint>(p->getX(), p->getY()) : p);
    auto copy = MakeRef<KJQSamplerResult>(points, c.getTransform(), c.getModuleSize(), c.getWidth(), c.getHeight(),
                                          c.allowOutside);
    copy->setDimension(c.getDimension(), c.getDimensionY());
    return copy;
}

}  // namespace

DataMatrixReader::DataMatrixReader(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                   const KJQ_CodeArea* codeArea, VTContourImg* contourImage,
                                   const ReaderSamplerFactory& samplers)
    : GridReader(imageParameters, settings, codeArea, contourImage, samplers)
{
    // One pass records at most three sizes: after the axis-aligned attempt, after the general one
    // and after the refinement. A second pass may grow the list beyond this.
    m_triedSizes.reserve(3);
}

VTRef<zxing::Result> DataMatrixReader::decodeVTMatrix(const VTRef<VTMatrix>& binaryImage,
                                                      const VTRef<VTMatrix>& grayImage,
                                                      VTRef<VTMatrix>& samplingImage)
{
    if (!binaryImage)
        return VTRef<zxing::Result>();
    // Each pass inverts the flag first: the first pass reads ECC 000-140
    // exactly when the zone is a candidate for it.
    // Without ECC 000-140 enabled the single pass reads ECC 200, whatever
    // the candidate mark says.
    const bool enabled = m_codeArea && m_codeArea->dataMatrixEcc000To140Enabled;
    // Set to the opposite of the wanted first pass, as the loop flips it on entry. Enabled and
    // marked: false here, so the passes run ECC 000-140, then ECC 200. Enabled but unmarked: true
    // here, so the order is reversed. Not enabled: true here, and the single pass is ECC 200.
    m_ecc000Pass = !(enabled && m_codeArea->detailFlag2);
    m_triedSizes.clear();
    const int passes = enabled ? 2 : 1;

    VTRef<KJQSamplerResult> candidate;
    VTRef<zxing::DecoderResult> decoded;
    // The test on decoded ends the loop before another flip, which leaves the flag on the pass
    // that succeeded for buildResult.
    for (int pass = 0; pass < passes && !decoded; ++pass) {
        m_ecc000Pass = !m_ecc000Pass;
        // Image and candidate of the previous pass belong to the other symbol family and must not
        // serve as hints for this one.
        samplingImage.reset();
        candidate.reset();
        // When alignment partition is the only mode set, the ECC 200 pass goes straight to the
        // split regions. Combined with other modes, it is merely a fallback inside
        // doDefaultDecode.
        if (!m_ecc000Pass && m_partitionModes == kAlignmentPartition) {
            VTRef<DMReaderSampler> sampler =
                m_samplers.CreateDMSampler(binaryImage, grayImage, m_settings, m_contourImage, false, false);
            decodeBySplitRegions(*sampler, candidate, decoded);
            continue;
        }
        VTRef<DMReaderSampler> ortho =
            m_samplers.CreateDMSampler(binaryImage, grayImage, m_settings, m_contourImage, m_ecc000Pass, true);
        candidate = ortho->SupplementLocationInfo(m_codeArea, m_imageParameters, m_settings, 0, 0);
        const bool sampled = candidate && ortho->BarcodeModuleSampling(candidate, samplingImage);
        if (ReaderTimedOut(m_contourImage))
            continue;
        if (!sampled || !candidate) {
            // The candidate may be non-null here even though its sampling failed; its area points
            // and size then guide the general search.
            if (!doDefaultDecode(binaryImage, grayImage, samplingImage, candidate, decoded))
                decoded.reset();
            continue;
        }
        if (!candidate->getBits())
            continue;
        WriteSampleImage(candidate->getBits().get(), "DataMatrix_SAMPLE_IMAGE.png");
        decoded = decodeSampled(*candidate, samplingImage);
        if (decoded)
            break;
        // Must precede the general attempt, which replaces the candidate and with it the size.
        rememberSize(*candidate);
        if (!doDefaultDecode(binaryImage, grayImage, samplingImage, candidate, decoded))
            decoded.reset();
    }

    if (decoded && candidate)
        return buildResult(*decoded, *candidate);
    // No recorded size means there is nothing to report, so the caller gets null instead of an
    // information-only result.
    if (m_triedSizes.empty())
        return VTRef<zxing::Result>();
    auto info = MakeRef<zxing::DataMatrixDecodeInfo>(m_triedSizes.back().first, m_triedSizes.back().second);
    auto onlyInfo = MakeRef<zxing::Result>(VTRef<VTObjectBase>(info.get()));
    onlyInfo->setBarcodeFormat(BF_DATAMATRIX);
    return onlyInfo;
}

// Runs a ladder of attempts: locate, sample and decode; refine and decode; sample again if the
// refinement changed the size; fit to the fixed pattern; split regions. The first success ends it.
// A false return covers both failure and a stop request, and candidate and samplingImage may have
// changed by then.
bool DataMatrixReader::doDefaultDecode(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                                       VTRef<VTMatrix>& samplingImage, VTRef<KJQSamplerResult>& candidate,
                                       VTRef<zxing::DecoderResult>& decoded)
{
    if (!binaryImage)
        return false;
    VTRef<DMReaderSampler> sampler =
        m_samplers.CreateDMSampler(binaryImage, grayImage, m_settings, m_contourImage, m_ecc000Pass, false);
    // Zero for both sizes means that no size is known, the same values the axis-aligned search
    // passes.
    int columns = 0;
    int rows = 0;
    if (candidate) {
        sampler->SetStartPoints(candidate->areaPoints);
        columns = candidate->getDimension();
        rows = candidate->getDimensionY();
    }
    candidate = sampler->SupplementLocationInfo(m_codeArea, m_imageParameters, m_settings, columns, rows);
    if (StopRequested(m_settings))
        return false;
    // The last resort. A null candidate is acceptable here, because the search over regions takes
    // it only as a starting hint and replaces it.
    auto splitRegions = [&] {
        if (!(m_partitionModes & kAlignmentPartition))
            return false;
        decodeBySplitRegions(*sampler, candidate, decoded);
        return static_cast<bool>(decoded);
    };
    auto succeed = [&] {
        moveCornersOut(*binaryImage, *candidate);
        return true;
    };
    // Samples through the candidate's transform and decodes: false when a
    // stop request came in meanwhile.
    auto sampleAndDecode = [&] {
        const bool sampled = sampler->BarcodeModuleSampling(candidate, samplingImage);
        if (StopRequested(m_settings))
            return false;
        if (sampled)
            decoded = decodeSampled(*candidate, samplingImage);
        return true;
    };
    if (!candidate)
        return splitRegions();

    if (!sampleAndDecode())
        return false;
    if (decoded)
        return succeed();

    // Reached both when the sampling failed and when the sampled grid did not decode.
    rememberSize(*candidate);
    // The refinement moves the corners it measures in place: the fit below
    // starts from the corners found first.
    const VTRef<KJQSamplerResult> found = detachedCopy(*candidate);
    // Corners a pixel or two off (small modules at a keystone's narrow end,
    // a light top-right module) sample the grid across the rows, and the
    // timing edges between them do not count their modules: the corners
    // that fit the L, the timing edges and the quiet zone best. False for a
    // stop request.
    auto fitted = [&] {
        VTRef<KJQSamplerResult> fit = sampler->FitToFixedPattern(found);
        if (!fit)
            return true;
        // A separate image, so that a fit that does not decode leaves samplingImage and candidate
        // as they were. The three outputs are replaced together once the fit has decoded.
        VTRef<VTMatrix> modules;
        const bool sampled = sampler->BarcodeModuleSampling(fit, modules);
        if (StopRequested(m_settings))
            return false;
        if (sampled)
            if (VTRef<zxing::DecoderResult> d = decodeSampled(*fit, modules)) {
                decoded = d;
                candidate = fit;
                samplingImage = modules;
            }
        return true;
    };
    // Fits first and splits only if the fit brought no result; a stop request during the fit skips
    // the split too.
    auto fitOrSplit = [&] {
        if (!fitted())
            return false;
        return decoded ? succeed() : splitRegions();
    };
    // The refinement works on candidate in place and may clear it, hence the null test that
    // follows.
    sampler->SupplementLocationInfoEx(candidate);
    if (!candidate)
        return splitRegions();
    if (StopRequested(m_settings))
        return false;
    const bool sampled = sampler->BarcodeModuleSamplingEx(candidate);
    // A failed sampling is not final if the refinement arrived at a new size: the code then goes
    // on to sample again with that size below.
    if (!sampled && !candidate->dimensionReestimated)
        return fitOrSplit();
    // This sampling yields no grey module image, so the grid goes to the plain decoder without the
    // grey judgement.
    if (sampled)
        decoded = decodeCandidate(*candidate);
    if (StopRequested(m_settings)) {
        // A stop request outranks a result that has just been decoded: it is dropped so that a
        // false return leaves none behind.
        decoded.reset();
        return false;
    }
    if (decoded)
        return succeed();

    rememberSize(*candidate);
    // The changed size calls for another sampling through the transform, this time with grey
    // modules available to decodeSampled.
    if (candidate->dimensionReestimated) {
        if (!sampleAndDecode())
            return false;
        if (decoded)
            return succeed();
    }
    return fitOrSplit();
}

// Leaves decoded untouched unless the regions were sampled into a grid, so callers judge success
// by decoded and not by candidate, which is replaced either way.
void DataMatrixReader::decodeBySplitRegions(DMReaderSampler& sampler, VTRef<KJQSamplerResult>& candidate,
                                            VTRef<zxing::DecoderResult>& decoded)
{
    // Only ECC 200 symbols are sampled by regions; in the other pass this is a no-op, which is why
    // the ECC 200 decoder can be used directly below.
    if (m_ecc000Pass)
        return;
    candidate = sampler.SupplementLocationInfoBySplitRegions(m_codeArea, m_imageParameters, m_settings, candidate);
    if (StopRequested(m_settings) || !candidate)
        return;
    const bool sampled = sampler.BarcodeModuleSamplingBySplitRegions(candidate);
    if (StopRequested(m_settings))
        return;
    if (sampled && candidate->getBits())
        decoded = zxing::datamatrix::Decoder(m_mirrorMode).decode(candidate->getBits());
}

VTRef<zxing::DecoderResult> DataMatrixReader::decodeCandidate(const KJQSamplerResult& candidate) const
{
    VTRef<zxing::BitMatrix> bits = candidate.getBits();
    if (!bits)
        return VTRef<zxing::DecoderResult>();
    // The two families need different decoders, and the pass flag is the only thing that selects
    // between them.
    if (m_ecc000Pass)
        return zxing::datamatrix::DMM1Decoder(static_cast<unsigned>(m_mirrorMode)).decode(bits);
    return zxing::datamatrix::Decoder(m_mirrorMode).decode(bits);
}

VTRef<zxing::DecoderResult> DataMatrixReader::decodeSampled(KJQSamplerResult& candidate,
                                                            const VTRef<VTMatrix>& greyModules) const
{
    VTRef<zxing::DecoderResult> decoded = decodeCandidate(candidate);
    // Keeps hold of the first grid, since the candidate's own reference is about to be replaced.
    const VTRef<zxing::BitMatrix> sampled = candidate.getBits();
    // The fixed pattern the grey judgement reads is that of ECC 200.
    if (decoded || m_ecc000Pass || !greyModules || !sampled)
        return decoded;
    VTRef<zxing::BitMatrix> judged =
        DMSampler::judgeModulesByGrey(*greyModules, candidate.getDimension(), candidate.getDimensionY());
    if (!judged)
        return decoded;
    // The judged grid has to be installed before the call, as decodeCandidate reads the bits from
    // the candidate. If it fails as well, the first grid goes back.
    candidate.setBits(judged);
    decoded = decodeCandidate(candidate);
    if (!decoded)
        candidate.setBits(sampled);
    return decoded;
}

void DataMatrixReader::moveCornersOut(const VTMatrix& binaryImage, KJQSamplerResult& candidate) const
{
    // Half a module, rounded down, but at least one pixel: a module size of 5.0 gives 2, and 1.5
    // gives 1.
    const int m = std::max(1, static_cast<int>(candidate.getModuleSize() * 0.5f));
    const float right = static_cast<float>(binaryImage.cols() - 1);
    const float bottom = static_cast<float>(binaryImage.rows() - 1);
    // Clockwise from the top-left: each corner moves away from the symbol.
    static const int kDirections[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The list is a copy, but its entries refer to the candidate's own points, so the setters
    // below move the real corners. Calling this twice would move them twice.
    ResultPointList points = candidate.getPoints();
    for (std::size_t i = 0; i < points.size() && i < 4; ++i) {
        if (!points[i])
            continue;
        const float x = points[i]->getX() + static_cast<float>(kDirections[i][0] * m);
        const float y = points[i]->getY() + static_cast<float>(kDirections[i][1] * m);
        // Keeps the corner inside the image: with 640 columns, 638 + 2 is cut back to 639.
        points[i]->setX(std::min(std::max(x, 0.0f), right));
        points[i]->setY(std::min(std::max(y, 0.0f), bottom));
    }
}

// Depends on m_ecc000Pass still naming the pass that decoded; with the wrong flag the level, the
// region data and the score would be those of the other family.
VTRef<zxing::Result> DataMatrixReader::buildResult(const zxing::DecoderResult& decoded,
                                                   const KJQSamplerResult& candidate) const
{
    VTRef<zxing::Result> result =
        BuildGridResult(decoded, candidate, candidate.getPoints(), BF_DATAMATRIX, m_codeArea);
    const int columns = candidate.getDimension();
    const int rows = candidate.getDimensionY();
    int regions = 1;
    int regionColumns = columns - 1;
    int regionRows = rows - 1;
    if (!m_ecc000Pass) {
        // For ECC 200 the region layout comes from the decoded version; -1 remains in all three
        // values if the decoder supplied none.
        regions = regionColumns = regionRows = -1;
        if (auto version = decoded.getDataMatrixVersion()) {
            regions = version->getDataRegionNumber();
            regionColumns = version->getDataRegionSizeColumns();
            regionRows = version->getDataRegionSizeRows();
        }
    }
    // Rows come before columns in these details, whereas the candidate gives columns as its first
    // dimension.
    result->setResultDetails(BF_DATAMATRIX, CDataMatrixDetails(rows, columns, regionRows, regionColumns, regions));

    int conf = candidate.getConfScore();
    int base = 0;
    // The base score of ECC 000-140 depends on the level as well as the size. Only ECC 200 has its
    // sampler score corrected by the decoder result.
    if (m_ecc000Pass) {
        const int digit = LevelDigit(decoded.getECLevel());
        base = DataMatrixEcc000BaseScore(digit, columns, rows);
        result->setEcLevel(digit);
    } else {
        base = DataMatrixBaseScore(columns, rows);
        result->setEcLevel(kEcc200Level);
        conf = CorrectedSamplerScore(conf, decoded);
    }
    result->setConfScore(ReaderConfidence(base, conf));
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
