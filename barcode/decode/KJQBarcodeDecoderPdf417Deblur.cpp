// PDF417 recovery of the legacy road: the information-only results of a
// zone's attempts voted into one codeword table and decoded, else handed to
// the deblurring stage; and the deep-analysis re-run of a PDF417 zone whose
// results disagree.
#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "api/CImageParameters.h"
#include "api/KJQModuleLoader.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/readers/ReaderResults.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "falvex/VT_ImageProcess.h"
#include "sections/MultiThreadUnit.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/ResultPoint.h"
#include "twod/pdf417/MicroPDF417Common.h"
#include "twod/pdf417/PDF417Common.h"
#include "twod/pdf417/PDF417ScanningDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

using zxing::PDF417DecodeInfo;
using zxing::pdf417::BarcodeValue;
using InfoList = std::vector<VTRef<PDF417DecodeInfo>>;

// The pointer is borrowed from settings, which keeps ownership. Null comes back for missing
// settings as well as for a contour image of another type, so callers must accept it.
VTContourImg* contourOf(const DecodeUnitSettings* settings)
{
    return settings ? dynamic_cast<VTContourImg*>(settings->contourImg.get()) : nullptr;
}

// The fraction is cut off, not rounded: from (0,0) to (3,3) the length 4.24 becomes 4.
int truncatedDistance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return static_cast<int>(std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y)));
}

// The reported result of a decoded or deblurred symbol, placed on the zone.
VTRef<zxing::Result> ZoneResult(const zxing::DecoderResult& decoded, const KJQ_CodeArea& zone, int scale,
                                ALGBarcodeFormat format, int rows, int columns, bool rowAddressFlag,
                                const zxing::pdf417::CandidateRows& candidates,
                                const zxing::pdf417::CodewordList& codewords)
{
    // Corners keep the zone's vertex order 0 to 3 and are multiplied by scale.
    zxing::Result::Points points;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int> v = zone.GetVertex(i);
        points.push_back(MakeRef<zxing::ResultPoint>(static_cast<float>(v.x * scale), static_cast<float>(v.y * scale)));
    }
    const VTPoint_<int> v[4] = {zone.GetVertex(0), zone.GetVertex(1), zone.GetVertex(2), zone.GetVertex(3)};
    // Width is the longer of sides 0-1 and 2-3, height the longer of 0-3 and 1-2. Sides are
    // truncated before scaling, so lengths 200.9 and 196 at scale 2 give 400, not 401.
    const int width = static_cast<int>(scale * std::max(truncatedDistance(v[0], v[1]), truncatedDistance(v[2], v[3])));
    const int height = static_cast<int>(scale * std::max(truncatedDistance(v[0], v[3]), truncatedDistance(v[1], v[2])));
    const float codewordWidth = zone.pdf417Info.minCodewordWidth;
    // A PDF417 codeword is 17 modules wide, and adding 0.5 rounds to the nearest integer: a
    // codeword width of 40 at scale 1 is 2.35 modules and gives 2, while 45 is 2.65 and gives 3.
    const int moduleSize = static_cast<int>(codewordWidth / 17.0f * static_cast<float>(scale) + 0.5f);
    auto result = MakeRef<zxing::Result>(decoded.getText(), decoded.getRawBytes(), decoded.getFullBytes(), points,
                                         format, moduleSize, width, height, zone.angle);
    const int level = LevelDigit(decoded.getECLevel());
    result->setEcLevel(level);
    result->setConfScore(static_cast<int>(decoded.getScore()));
    if (format == BF_PDF417) {
        // Data columns, as the ordinary PDF417 read reports them.
        result->setResultDetails(BF_PDF417,
                                 CPDF417Details(rows, columns - 2, level, zone.pdf417Info.hasStartPattern ? 1 : 0,
                                                zone.pdf417Info.hasStopPattern ? 1 : 0));
        result->setSamplingResult(zxing::pdf417::PDF417Common::GenBitMatrixByCodewords(
            nullptr, candidates, codewords, columns - 2, rows, level, false));
    } else {
        // The micro form has no indicator-based layout to rebuild from; its matrix needs the start
        // value looked up from the data columns, the rows and the flag the micro deblurring
        // reported.
        const int start =
            KJQModuleLoader::m_Instance.KJQ_MicroPdf417getRAPStartValue(columns - 2, rows, rowAddressFlag);
        result->setSamplingResult(zxing::pdf417::MicroPDF417Common::GenBitMatrixByCodewords(
            nullptr, candidates, codewords, columns - 2, rows, level, start));
    }
    return result;
}

// What both forms of deblurPdf417 share; combinedImage gives the image of
// the combined decode once voting is reached.
template <class CombinedImage>
VTRef<zxing::Result> DeblurPdf417Zone(const VTMatrix* grayImage, const CImageParameters* imageParameters,
                                      const DecodeUnitSettings* settings, VTContourImg* contourImage,
                                      KJQ_CodeArea& zone, int scale, bool locatedByLines, InfoList& infos,
                                      bool unitHasResults, CombinedImage combinedImage)
{
    KJQModuleLoader& loader = KJQModuleLoader::m_Instance;
    // The loader's entries are called with non-const pointers, hence the casts on the image and
    // the parameters.
    CImageParameters* params = const_cast<CImageParameters*>(imageParameters);
    VTMatrix* gray = const_cast<VTMatrix*>(grayImage);
    const int located = zone.formatContainer.locatedType;
    // The codeword list and the table are filled by the decoding steps below and read again when
    // the result is built, so they have to live through the whole function.
    zxing::pdf417::CodewordList codewords;
    PDF417DecodeInfo table;
    VTRef<zxing::DecoderResult> decoded;
    ALGBarcodeFormat format = BF_PDF417;
    bool rowAddressFlag = false;
    // -1 marks a value as not known. Rows, columns and level are tested against it before any
    // voting.
    int rows = -1, columns = -1, level = -1, fourth = -1;
    if (located == LBF_MICRO_PDF417) {
        std::vector<std::pair<int, int>> pairs;
        // The first info alone supplies the micro symbol's size; an empty list hands a null
        // reference to the loader.
        const entry::DecodeInfoRef first = infos.empty() ? entry::DecodeInfoRef() : infos.front();
        decoded = loader.KJQ_DeblurMircoP417(params, settings, contourImage, first, gray, &zone, scale,
                                             locatedByLines, codewords, pairs, rowAddressFlag);
        format = BF_MICRO_PDF417;
        if (first) {
            rows = first->rowCount;
            // columnCount holds data columns only. Adding 2 matches the convention used throughout
            // here, where columns includes both side columns and readers subtract 2 again: 4 data
            // columns are carried as 6.
            columns = first->columnCount + 2;
        }
    } else if (located == LBF_PDF417) {
        // The infos are fed to the deblurrer in attempt order, and equal indices keep their
        // present order. The caller's own list is reordered, and the comparator dereferences
        // entries, so they must not be null.
        std::stable_sort(infos.begin(), infos.end(), [](const VTRef<PDF417DecodeInfo>& a, const VTRef<PDF417DecodeInfo>& b) {
            return a->attemptIndex < b->attemptIndex;
        });
        // The deblurrer is used in a fixed sequence: create it, hand over every info, calculate,
        // and only then fetch the agreed dimensions.
        entry::ObjectRef deblurrer = loader.KJQ_InitPdf417Deblur(params, settings, contourImage);
        for (const VTRef<PDF417DecodeInfo>& info : infos)
            loader.KJQ_SetPDF417DecodeInfo(deblurrer, info);
        loader.KJQ_CalcDecodeInfo(deblurrer, 0);
        loader.KJQ_GetDeccodeInfo(deblurrer, rows, columns, level, fourth);
        // Voting needs at least one info and known rows, columns and level. Without them, or when
        // the unit already has results, the zone goes straight to deblurring and the combined
        // image is never requested.
        if (infos.empty() || rows == -1 || columns == -1 || level == -1 || unitHasResults) {
            decoded = loader.KJQ_PDF417DeblurDecode(deblurrer, gray, &zone);
        } else {
            VTArrayRef<BarcodeValue*> rowPtrs;
            VTArrayRef<BarcodeValue> cells;
            KJQBarcodeDecoder::CalcCombineCodeWordsMatrix(rowPtrs, cells, infos, rows, columns, 0);
            // The matrix holds pointers into cells, not copies, so cells must stay alive until the
            // decode returns.
            zxing::pdf417::PDF417ScanningDecoder::Matrix matrix(rowPtrs->begin(), rowPtrs->end());
            // The image is requested only here, so a form that has to scale it pays for that only
            // when voting is reached.
            const VTRef<VTMatrix> image = combinedImage();
            decoded = zxing::pdf417::PDF417ScanningDecoder::createDecoderResult(
                image, table, codewords, rows, columns, level, nullptr, fourth, nullptr, &matrix, params, contourImage,
                false, nullptr);
            if (decoded) {
                // The score loses its fraction, so 87.9 is reported as 87.
                decoded->setScore(static_cast<float>(static_cast<int>(decoded->getScore())));
            } else {
                // A failed vote still helps: its codewords become a row-by-row table for the
                // deblurrer, without the two indicator columns. With columns 6 each row holds 4
                // entries, so row 1, column 2 reads codeword 6. Positions past the end of the list
                // become -1.
                entry::IntRuns finalTable;
                for (int r = 0; r < rows; ++r) {
                    std::vector<int> row;
                    for (int c = 0; c < columns - 2; ++c) {
                        const std::size_t k = static_cast<std::size_t>(r * (columns - 2) + c);
                        row.push_back(k < codewords.size() ? codewords[k].first : -1);
                    }
                    finalTable.push_back(row);
                }
                // The table has to be set before the deblurring decode is started, as it is the
                // input for that second try.
                loader.KJQ_SetFinalCodeWordMatUsedToDeblur(deblurrer, finalTable);
                decoded = loader.KJQ_PDF417DeblurDecode(deblurrer, gray, &zone);
            }
        }
    }
    // This also ends zones located as neither of the two formats, for which nothing was attempted.
    if (!decoded)
        return VTRef<zxing::Result>();
    // Paths that never filled the table leave its candidate rows null. The minimum of 1 row and 3
    // columns leaves one data column beside the two indicators, so the allocation never gets a
    // zero or negative size.
    if (!table.candidateRows)
        table.allocate(std::max(rows, 1), std::max(columns, 3));
    return ZoneResult(*decoded, zone, scale, format, rows, columns, rowAddressFlag, table.candidateRows, codewords);
}

}  // namespace

// Each matching info adds its candidates to the cell at the same row and column, so a value seen
// by several attempts gathers votes there. The row pointers refer into cells, and the caller must
// keep both together.
void KJQBarcodeDecoder::CalcCombineCodeWordsMatrix(VTArrayRef<BarcodeValue*>& rowPtrs, VTArrayRef<BarcodeValue>& cells,
                                                   InfoList& infos, int rows, int columns, int)
{
    // Unknown dimensions of -1 become 0, which yields empty arrays rather than a negative size.
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    rowPtrs = VTArrayRef<BarcodeValue*>(rows);
    cells = VTArrayRef<BarcodeValue>(rows * columns);
    // Cells are stored row after row: with 6 columns, row 2 starts at cell 12.
    for (int r = 0; r < rows; ++r)
        rowPtrs[r] = cells->data() + r * columns;
    for (const VTRef<PDF417DecodeInfo>& info : infos) {
        // An info votes only if its row count is equal and its width fits. For columns 6, a
        // columnCount of 4 or 5 is accepted; other sizes would put codewords into the wrong cells.
        if (!info || (columns != info->columnCount + 2 && columns != info->columnCount + 1) ||
            info->rowCount != rows || !info->candidateRows)
            continue;
        // The info's table spans its data columns and both indicators.
        const int infoColumns = std::min(columns, info->columnCount + 2);
        // The smaller width bounds the loop: a columnCount of 5 spans 7 columns, but against a
        // table of 6 only the first 6 are read, which keeps the writes inside the row.
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < infoColumns; ++c) {
                const zxing::pdf417::CandidateList& candidates = info->candidateRows[r][c];
                // Positions are optional and run parallel to the candidates by index. A missing or
                // shorter list passes null for that candidate, and its vote still counts.
                const PDF417DecodeInfo::PositionLists* positions =
                    info->positionRows ? &info->positionRows[r][c] : nullptr;
                for (std::size_t k = 0; k < candidates.size(); ++k) {
                    const zxing::pdf417::PositionList* at =
                        positions && k < positions->size() ? &(*positions)[k] : nullptr;
                    // The running sum goes to a copy: written back into the
                    // info, every later vote over it would compound.
                    std::pair<int, int> entry = candidates[k].second;
                    rowPtrs[r][c].setValue(candidates[k].first, entry, at);
                }
            }
        }
    }
}

void KJQBarcodeDecoder::CalcCombineCodeWordsMatrix(VTArrayRef<BarcodeValue*>& rowPtrs, VTArrayRef<BarcodeValue>& cells,
                                                   int rows, int columns, int flag)
{
    // Without a current unit the vote runs over this shared empty list, giving a table of the
    // requested size with no votes. It must stay empty, since every later call reuses it.
    static InfoList none;
    CalcCombineCodeWordsMatrix(rowPtrs, cells, m_currentUnit ? m_currentUnit->pdf417DecodeInfos : none, rows,
                               columns, flag);
}

// This form works on infos the caller owns and takes the contour image from settings. It passes
// false for existing results, so they never keep it from voting.
VTRef<zxing::Result> KJQBarcodeDecoder::deblurPdf417(const VTMatrix* grayImage, VTRef<VTMatrix> binaryImage,
                                                     const CImageParameters* imageParameters,
                                                     const DecodeUnitSettings* settings, KJQ_CodeArea& zone, int scale,
                                                     bool locatedByLines, int, InfoList& infos)
{
    // The binary image is used as it is when settings or image are missing or the ratio is within
    // 1e-6 of 1. Captures are by reference, which holds because the lambda runs only during this
    // call.
    const auto scaled = [&]() {
        if (!settings || !binaryImage || std::fabs(settings->scaleRatio - 1.0f) < 1e-6f)
            return binaryImage;
        VTLX_ScaleUpModeStruct mode = settings->scaleUp();
        VTRef<VTMatrix> larger = MakeRef<VTMatrix>();
        // Nearest-neighbour scaling creates no in-between grey values, so a two-level image stays
        // two-level. An empty outcome falls back to the unscaled image.
        VT_ImageProcess::ScaleUpImg(&mode, binaryImage, larger, settings->scaleRatio, settings->scaleRatio,
                                    cv::INTER_NEAREST);
        return larger && !larger->empty() ? larger : binaryImage;
    };
    return DeblurPdf417Zone(grayImage, imageParameters, settings, contourOf(settings), zone, scale, locatedByLines,
                            infos, false, scaled);
}

// This form takes infos and image from the current unit and the contour image from the decoder
// itself. Results already prepared in the unit turn voting off and lead directly to deblurring.
// Sorting reorders the unit's own info list.
VTRef<zxing::Result> KJQBarcodeDecoder::deblurPdf417(const VTMatrix* grayImage,
                                                     const CImageParameters* imageParameters,
                                                     const DecodeUnitSettings* settings, KJQ_CodeArea& zone, int scale,
                                                     bool locatedByLines, int)
{
    if (!m_currentUnit)
        return VTRef<zxing::Result>();
    CodeAreaDecodeUnit& unit = *m_currentUnit;
    // The unit's ratio stays as it is: later calls and the result
    // adjustment read it.
    const auto locImage = [&unit]() { return unit.locBinImage; };
    return DeblurPdf417Zone(grayImage, imageParameters, settings, m_contourImg, zone, scale, locatedByLines,
                            unit.pdf417DecodeInfos, !unit.preparedResults.empty(), locImage);
}

// Tells whether a zone's results disagree enough for another run. A single result, or none, has
// nothing to disagree with and gives false; several results without any repeated text give true.
bool KJQBarcodeDecoder::NeedsLowEcLevelReRun(const std::vector<VTRef<zxing::Result>>& results)
{
    const std::size_t n = results.size();
    if (n <= 1)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!results[i])
            continue;
        // Looking only ahead is enough: if an earlier entry had the same text, the function would
        // already have returned there.
        std::size_t repeats = 0;
        for (std::size_t j = i + 1; j < n; ++j)
            if (results[j] && results[j]->getText() == results[i]->getText())
                ++repeats;
        // The first text that occurs again decides alone. Its total count is compared with half of
        // n, rounded down, and null entries count in n: 2 equal texts out of 8 ask for a re-run (2
        // < 4), 3 out of 6 do not (3 < 3 fails).
        if (repeats > 0)
            return repeats + 1 < n / 2;
    }
    return true;
}

void KJQBarcodeDecoder::DeblurForLowECLevelPDF417(VTRef<KJQCodeAreaUnit>& zoneUnit, int threadCount,
                                                  bool zoneDecoded, int keepGoing)
{
    if (!m_currentUnit)
        return;
    // A non-empty mode list must name deep analysis, otherwise nothing is done. An empty list, or
    // no parameters at all, permits the run.
    if (m_imageParameters) {
        const std::vector<DeblurModeStruct>& listed = m_imageParameters->getDeblurModes();
        if (!listed.empty() && std::none_of(listed.begin(), listed.end(), [](const DeblurModeStruct& s) {
                return s.GetMode() == DM_DEEP_ANALYSIS;
            }))
            return;
    }
    CodeAreaDecodeUnit& unit = *m_currentUnit;
    if (!NeedsLowEcLevelReRun(unit.preparedResults) || !unit.isPdf417Area)
        return;
    // A zero confidence lets the attempt prepare its deblur grey image.
    unit.splitConfidence = 0;
    std::vector<MultiThreadUnit> attempts;
    InitBinParam(DM_DEEP_ANALYSIS, attempts, &unit);
    // A local copy goes to the attempts, so the caller's view of whether the zone is decoded does
    // not change.
    bool decoded = zoneDecoded;
    // The slot pointer is null for an empty list because front() may not be called on one.
    TryDecode(attempts, threadCount, decoded, keepGoing, 0, attempts,
              m_attemptSlots.empty() ? nullptr : &m_attemptSlots.front());
    // Only the first attempt is checked. On success the disagreeing results are dropped before the
    // new one is adjusted, so the two sets never mix.
    if (!attempts.empty() && attempts.front().isDecoded) {
        unit.preparedResults.clear();
        AdjustResult(DM_DEEP_ANALYSIS, attempts, zoneUnit);
    } else {
        // After a failed run the earlier results stay in place and the confidence is set to 100,
        // ending the zero state that was meant for this attempt.
        unit.splitConfidence = 100;
    }
}

}  // namespace kjq
}  // namespace veltrosan
