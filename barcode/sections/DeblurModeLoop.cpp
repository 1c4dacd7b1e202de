// The deblur-mode loop of one zone: DW_DeblurModes computing its
// processor's decoded barcode.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "decode/ThresholdBinarizationInfo.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "ostrune/VTLog.h"
#include "sections/DW_DeblurModes.h"
#include "sections/DecodeChainDriver.h"
#include "sections/EanUpcRivalReadings.h"
#include "sections/PN_ScaleUpBarcodeImage.h"
#include "sections/ThreadRoomList.h"
#include "sections/TransformCopy.h"
#include "sections/ZoneFormatChecks.h"

namespace veltrosan {
namespace kjq {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConfidentResult = 30;
constexpr std::uint64_t kAddOns = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
constexpr std::size_t kAddOnMaxLength = 5;
// The driver raises its stop flag after a result only below this word.
constexpr int kStopWord = 100;

// The processor starts at the source image's identity, which inheriting
// would keep; its results lie in the scale-up stage's image.
void takeScaleUpTransform(DP_DeblurModes& process, DP_CommonBase* scaleUp)
{
    if (scaleUp && scaleUp->GetTransformMatFromSourceImage())
        process.UpdateTransMatFromSrcImg(scaleUp->GetTransformMatFromSourceImage()->CloneRef());
    else
        process.InheritTransformMatFromSourceImage(scaleUp);
}

// The rooms of the loop's lists, kept by each thread (looked up once a run).
struct LoopRooms {
    std::vector<ResultPack> packs;
    std::vector<MultiThreadUnit> units;
};

LoopRooms& threadLoopRooms()
{
    thread_local LoopRooms rooms;
    return rooms;
}

int elapsedMs(Clock::time_point since)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

const char* locationModeName(int mode)
{
    switch (mode) {
    case LM_CONNECTED_BLOCKS:
        return "LM_CONNECTED_BLOCKS";
    case LM_STATISTICS:
        return "LM_STATISTICS";
    case LM_LINES:
        return "LM_LINES";
    case LM_SCAN_DIRECTLY:
        return "LM_SCAN_DIRECTLY";
    default:
        return "unkown";
    }
}

double at(const VTMatrix& m, int row, int col)
{
    const cv::Mat& mat = m.GetMat();
    if (mat.rows <= row || mat.cols <= col)
        return row == col ? 1.0 : 0.0;
    return mat.depth() == CV_64F ? mat.at<double>(row, col) : mat.at<float>(row, col);
}

// How many source pixels one pixel of the zone's image spans.
float zoneScale(const VTMatrix* transform)
{
    if (!transform)
        return 1.0f;
    VTPoint_<float> a(0.0f, 0.0f), b(0.0f, 100.0f);
    VTTransform::CalOperatePt(a, a, transform);
    VTTransform::CalOperatePt(b, b, transform);
    const double d = std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
    return d > 0 ? static_cast<float>(100.0 / d) : 1.0f;
}

// Drops the short add-on readings once a joined one is there.
void finishPacks(std::vector<ResultPack>& packs)
{
    // One pack needs no sort (nor the sort's buffer).
    if (packs.size() > 1) {
        std::stable_sort(packs.begin(), packs.end(), [](const ResultPack& a, const ResultPack& b) {
            return a.result->getConfScore() > b.result->getConfScore();
        });
    }
    const auto joined = [](const ResultPack& p) {
        return (p.result->getBarcodeFormat() & kAddOns) && p.result->getText().size() > kAddOnMaxLength;
    };
    if (std::any_of(packs.begin(), packs.end(), joined)) {
        packs.erase(std::remove_if(packs.begin(), packs.end(),
                                   [](const ResultPack& p) {
                                       return (p.result->getBarcodeFormat() & kAddOns) &&
                                              p.result->getText().size() <= kAddOnMaxLength;
                                   }),
                    packs.end());
    }
}

// Whether another attempt on the zone gainsays its best reading.
bool bestGainsaidByAnotherAttempt(const std::vector<ResultPack>& packs)
{
    // A single attempt has no rival (nor needs the reading's copy).
    if (packs.size() < 2)
        return false;
    const zxing::Result& best = *packs.front().result;
    const EanUpcReading reading{best.getBarcodeFormat(), best.getText(), best.getConfScore()};
    return std::any_of(packs.begin() + 1, packs.end(), [&](const ResultPack& p) {
        const zxing::Result& r = *p.result;
        return !r.GetIsOnlyDecodeInfo() &&
               GainsaidByRival(reading, EanUpcReading{r.getBarcodeFormat(), r.getText(), r.getConfScore()});
    });
}

// Whether a mode after modes[i] runs: each may read the zone's area in the
// local binary image.
bool laterModeRuns(const std::vector<DeblurModeStruct>& modes, std::size_t i)
{
    return std::any_of(modes.begin() + static_cast<std::ptrdiff_t>(i) + 1, modes.end(),
                       [](const DeblurModeStruct& m) { return m.GetMode() != DM_SKIP; });
}

}  // namespace

KJQ_BarcodeFormatSpecification* DW_DeblurModes::GetBarcodeFormatSpecification(std::uint64_t formats) const
{
    if (!formats || !m_specifications)
        return nullptr;
    for (KJQ_BarcodeFormatSpecification* specification : *m_specifications) {
        if (specification && (specification->GetBarcodeFormatIds() & formats))
            return specification;
    }
    return nullptr;
}

void DW_DeblurModes::keep(DP_DeblurModes& process, const VTRef<VTMatrix>& image, const VTRef<zxing::Result>& result,
                          const VTRef<VTMatrix>& transform)
{
    VTRef<DecodeBarcodeObject> barcode = DecodeBarcodeObject::Create(image, result, m_returnZoneClarity);
    if (!barcode)
        return;
    process.StoreComputedBarcode(std::move(barcode));
    // Packs of the scaled-up image carry no transform of their own: the
    // processor keeps the one it inherited from that stage.
    if (transform)
        process.UpdateTransMatFromSrcImg(transform);
}

void DW_DeblurModes::CalcEntityData(DP_DeblurModes& process)
{
    const char* name = "DP_DeblurModes_CalcEntityData";
    VTLog::m_instance.WriteFuncStartLog(1, name);
    const bool timing = AllowLogging(1, kLogModeText);
    const Clock::time_point start = timing ? Clock::now() : Clock::time_point();
    if (!m_zone)
        return;
    LocalizedBarcodeObject& zone = *m_zone;
    if (AllowLogging(1, kLogModeText))
        VTLog::m_instance.WriteTextLog(1, "Decode CodeArea %s, locationMode %s, maxThreads %d",
                                       zone.toString().c_str(), locationModeName(zone.locationMode), m_maxThreads);
    std::uint64_t formats = ~0ULL;
    if (!JudgeisCodeAreaValid(&zone, m_specifications, 1, formats, m_formats))
        return;
    m_validFormats = formats;
    m_locBinArea = m_locBinRecord ? m_locBinRecord->codeArea : VTRef<KJQ_CodeArea>();
    m_ownsLocBinArea = !m_locBinArea && m_locBinRecord;
    if (m_ownsLocBinArea)
        m_locBinArea = zone.GetLocalCodeArea();
    if (!decodeShortcuts(process))
        runModes(process);
    m_locBinArea.reset();
    VTLog::m_instance.WriteFuncEndLog(1, name, timing ? elapsedMs(start) : 0);
}

void DW_DeblurModes::runModes(DP_DeblurModes& process)
{
    LocalizedBarcodeObject& zone = *m_zone;
    VTContourImg* contour = nullptr;
    const std::vector<DeblurModeStruct>& modes = zoneModes();
    // Only deep-analysis attempts compare their image's scale with the zone's.
    const bool deepAnalysis = std::any_of(modes.begin(), modes.end(),
                                          [](const DeblurModeStruct& m) { return m.GetMode() == DM_DEEP_ANALYSIS; });
    const float scaleOfZone = deepAnalysis ? zoneScale(m_locBinTransform.get()) : 1.0f;
    // The node's mode is read, not copied: nodes are not changed while zones decode.
    static const VTLX_ScaleUpModeStruct kNoScaleUp;
    const VTLX_ScaleUpModeStruct& scaleUp = m_parentNode ? m_parentNode->GetScaleUpMode() : kNoScaleUp;
    DecodeChainDriver* driver = DecodeChainDriver::Get();
    LoopRooms& rooms = threadLoopRooms();
    // Most zones end with a pack or two: the list keeps its room per thread.
    ThreadRoomList<ResultPack> packList(rooms.packs);
    std::vector<ResultPack>& packs = packList.list;
    std::vector<OnedFormatInfo> savedOneD;
    VTMatrix* referenceImage = nullptr;
    float referenceScale = 1.0f;
    bool pendingThreshold = true;
    VTRef<KJQCodeAreaInfo> record;
    DP_ScaleUpBarcodeImage* scaleUpProcess = nullptr;
    VTRef<DW_ScaleUpBarcodeImage> scaleUpUnit;  // keeps the record's images alive
    const int threads = std::max(1, m_maxThreads);
    const int batchSize = threads == 1 ? 1 : 2 * threads;
    std::map<int, VTRef<VTMatrix>> binImages;
    std::map<int, oneDAllDecodeRowInfo> rowInfos;
    oneDAllDecodeRowInfo rowInfo;
    ThresholdBinarizationInfo thresholdInfo;
    bool gaveUp = false;

    for (std::size_t i = 0; i < modes.size() && !gaveUp; ++i) {
        const DeblurMode mode = modes[i].GetMode();
        if (mode == DM_SKIP)
            continue;
        // Asked once: both the area's hand-over and the saved formats read it.
        const bool laterRuns = laterModeRuns(modes, i);
        // Timed only for the log line below.
        const bool timingMode = AllowLogging(9, kLogModeText);
        const Clock::time_point modeStart = timingMode ? Clock::now() : Clock::time_point();
        VTRef<KJQ_CodeArea> area;
        VTRef<VTMatrix> image;
        VTRef<VTMatrix> auxiliary;
        if (mode == DM_BASED_ON_LOC_BIN) {
            if (!m_locBinRecord || !m_locBinArea)
                continue;
            // The attempt moves the area into its crop: a later mode reads
            // it as it was, and a shared record keeps its own. An own area no
            // later mode reads is handed over.
            area = m_ownsLocBinArea && !laterRuns ? std::move(m_locBinArea) : m_locBinArea->Clone();
            image = m_locBinRecord->image;
        } else {
            if (!record) {
                scaleUpUnit = m_parentNode ? m_parentNode->GetData(&zone, nullptr, true) : VTRef<DW_ScaleUpBarcodeImage>();
                scaleUpProcess = scaleUpUnit ? scaleUpUnit->GetData(true) : nullptr;
                record = scaleUpProcess ? scaleUpProcess->GetEntityData(true) : VTRef<KJQCodeAreaInfo>();
                // Without the scaled-up record (a timed-out image) the loop
                // ends with what the earlier modes found.
                if (!record)
                    break;
                if (record->result) {
                    VTRef<DecodeBarcodeObject> barcode =
                        DecodeBarcodeObject::Create(record->image, record->result, m_returnZoneClarity);
                    if (barcode) {
                        process.StoreComputedBarcode(barcode);
                        takeScaleUpTransform(process, scaleUpProcess);
                    }
                    return;
                }
            }
            if (!record->codeArea)
                continue;
            if (record->codeArea->isRectified || mode != DM_DEEP_ANALYSIS) {
                takeScaleUpTransform(process, scaleUpProcess);
                area = record->codeArea->Clone();
                image = record->image;
                // These modes may scale or straighten the stage's image and
                // read in theirs: the results take that step to the page.
                if (mode != DM_DIRECT_BINARIZATION && mode != DM_THRESHOLD_BINARIZATION)
                    auxiliary = copyOf(scaleUpProcess->GetTransformMatFromSourceImage());
            } else {
                image = record->grayImage;
                auxiliary = copyOf(record->transformMatrix);
                const VTMatrix& t = *auxiliary;
                const KJQ_CodeArea* original = record->originalCodeArea ? record->originalCodeArea.get()
                                                                          : record->codeArea.get();
                const bool plain = at(t, 0, 0) >= 1 && at(t, 1, 1) >= 1 && at(t, 0, 2) == 0 && at(t, 1, 2) == 0;
                area = plain ? original->Clone() : original->WarpPerspective(auxiliary.get());
            }
        }
        if (!area || !image)
            continue;

        if (!ModeRunsOn(mode, area->formatContainer.locatedType, pendingThreshold, m_formats))
            continue;
        if (mode == DM_GRAY_EQUALIZATION && DeblurModeOperations::IsOriginalCodeAreaBinImg(image, area))
            continue;

        float modeScale = mode == DM_BASED_ON_LOC_BIN ? 1.0f : record->scale;
        bool binarize = true;
        VTRef<VTMatrix> prepared;
        GreyLevels levels;
        PreProcessImg(mode, *area, scaleUp, binarize, image, prepared, levels, auxiliary, modeScale);
        if (!prepared)
            continue;
        // The driver's image slots, one a thread; a single thread's needs no list.
        VTRef<VTMatrix> oneSlot;
        std::vector<VTRef<VTMatrix>> slots(threads > 1 ? static_cast<std::size_t>(threads) : 0);
        VTRef<VTMatrix>* const slotsData = threads > 1 ? slots.data() : &oneSlot;

        const bool useOneDInfo = i == 0 || mode == DM_DIRECT_BINARIZATION || mode == DM_THRESHOLD_BINARIZATION ||
                                 mode == DM_SMOOTHING || mode == DM_BASED_ON_LOC_BIN ||
                                 mode == DM_SHARPENING_SMOOTHING;
        // Most zones have no saved formats: an empty list is not assigned over an empty one.
        if (!savedOneD.empty() || !area->oneDInfo.formats.empty())
            area->oneDInfo.formats = savedOneD;
        // Both attempt lists keep their room per thread: the whole list
        // moves into the batch when one batch takes every attempt.
        ThreadRoomList<MultiThreadUnit> unitList(rooms.units);
        std::vector<MultiThreadUnit>& units = unitList.list;
        std::vector<int> blockSizes, thresholds;
        std::vector<char> flags;
        std::uint64_t zoneFormats = m_validFormats;
        const bool boundBefore = area->isBoundFound;
        area->isBoundFound = false;
        DeblurModeOperations::InitBinParam(contour, mode, units, blockSizes, thresholds, flags, area.get(), prepared,
                                           binImages, rowInfos, rowInfo, thresholdInfo, zoneFormats, m_formats,
                                           m_specifications, pendingThreshold, useOneDInfo, modeScale);
        // The attempt builder found no plausible linear format: stop here.
        const bool skipDecoding = area->isBoundFound;
        area->isBoundFound = boundBefore;
        if (skipDecoding)
            break;
        // Only a later mode reads the saved formats.
        if (useOneDInfo && laterRuns)
            savedOneD = area->oneDInfo.formats;

        bool stop = false;
        const std::size_t attempts = units.size();
        ThreadRoomList<MultiThreadUnit> batchList(rooms.units);
        std::vector<MultiThreadUnit>& batch = batchList.list;
        for (std::size_t k = 0; k < attempts;) {
            batch.clear();
            const std::size_t first = k;
            const std::size_t end = std::min(attempts, first + static_cast<std::size_t>(batchSize));
            for (; k < end; ++k) {
                MultiThreadUnit& unit = units[k];
                unit.batchIndex = static_cast<int>(k);
                unit.transform = auxiliary;
                unit.pdf417DecodeInfos = &zone.pdf417DecodeInfos;
                unit.dataMatrixDecodeInfos = &zone.dataMatrixDecodeInfos;
                unit.bestConfidence = &zone.bestDecodeConfidence;
                unit.recordedFormat = &zone.formatFilter;
                unit.zoneRectified = area->isRectified;
                if (driver && binarize)
                    driver->SetBinairizeImg(mode, unit, thresholdInfo, binImages, rowInfos);
                unit.settings.scaleUpMode = &scaleUp;
                unit.settings.formatSpecification = GetBarcodeFormatSpecification(unit.barcodeFormat);
                unit.settings.formatSpecifications = m_specifications;
                unit.unitId = static_cast<int>(k) + 256 * static_cast<int>(i);
                if (!unit.grayImage)
                    unit.grayImage = prepared.get();
                unit.settings.grayImage = levels.image.get();
                unit.settings.grayTransform = levels.toImage.get();
                unit.settings.rowsOnGray = mode == DM_BASED_ON_LOC_BIN;
                if ((!referenceImage || mode == DM_BASED_ON_LOC_BIN) && unit.grayImage) {
                    referenceImage = unit.grayImage;
                    referenceScale = modeScale;
                }
                if (mode == DM_DEEP_ANALYSIS) {
                    unit.referenceImage = referenceImage;
                    unit.referenceScale = scaleOfZone * modeScale / referenceScale;
                }
            }
            // The batch takes the units: nothing reads them in the list again
            // (a mark the driver leaves there went unread with a copy too).
            // A batch of them all takes the list itself.
            if (first == 0 && end == attempts) {
                batch.swap(units);
            } else {
                if (batch.capacity() == 0)
                    batch.reserve(static_cast<std::size_t>(batchSize));
                for (std::size_t j = first; j < end; ++j)
                    batch.push_back(std::move(units[j]));
            }
            if (driver)
                driver->TryDecode(batch, threads, stop, kStopWord, static_cast<int>(first), units, slotsData);
            DeblurModeOperations::AdjustResult(mode, batch, packs, (m_formats & BF_UPC_A) != 0, auxiliary);
            if (!packs.empty() && zone.bestDecodeConfidence > kConfidentResult)
                break;
        }
        if (timingMode)
            VTLog::m_instance.WriteTextLog(9, "try DeblurMode cost %d, modeId %d, threadUnits size %d",
                                           elapsedMs(modeStart), static_cast<int>(i), static_cast<int>(attempts));
        if (mode == DM_THRESHOLD_BINARIZATION)
            pendingThreshold = false;
        if (!packs.empty() && zone.bestDecodeConfidence > kConfidentResult)
            break;
    }

    finishPacks(packs);
    if (bestGainsaidByAnotherAttempt(packs))
        return;
    if (!packs.empty() && !packs.front().result->GetIsOnlyDecodeInfo())
        keep(process, packs.front().image, packs.front().result, packs.front().transformMatrix);
}

}  // namespace kjq
}  // namespace veltrosan
