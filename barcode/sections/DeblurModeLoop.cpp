// The deblur-mode loop of one zone: DW_DeblurModes computing its
// processor's decoded barcode.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>

#include "decode/BarcodeImageProcess.h"
#include "decode/ThresholdBinarizationInfo.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "oned/RowsAcrossBarsCorners.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "sections/DW_DeblurModes.h"
#include "sections/DecodeChainDriver.h"
#include "sections/EanUpcRivalReadings.h"
#include "sections/LocBinDecodeFlag.h"
#include "sections/PN_ScaleUpBarcodeImage.h"
#include "sections/ThreadRoomList.h"
#include "sections/ZoneFormatChecks.h"
#include "twod/common/DecoderResult.h"

namespace veltrosan {
namespace kjq {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConfidentResult = 30;
// The fast-scan rows agree too little below this share: the fast scan is
// told so through the zone's status word.
constexpr double kFastScanAgreement = 0.3;
constexpr std::uint64_t kAddOns = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
constexpr std::size_t kAddOnMaxLength = 5;
// SUM_AUTO scales a localization-binary crop only past both of these.
constexpr float kAutoScaleModuleSize = 10.0f;
constexpr int kAutoScaleSide = 1000;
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

VTRef<VTMatrix> copyOf(const VTRef<VTMatrix>& m)
{
    return m ? m->CloneRef() : VTTransform::GetIdentityMatrix();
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

// The default list of a zone of located class zoneClass at a deblur level.
void addDefaultModes(int zoneClass, int level, std::vector<DeblurModeStruct>& modes)
{
    const auto add = [&modes](DeblurMode mode) { modes.emplace_back(mode); };
    add(DM_BASED_ON_LOC_BIN);
    add(DM_THRESHOLD_BINARIZATION);
    if (zoneClass == LBF_PDF417) {
        if (level > 0)
            add(DM_DIRECT_BINARIZATION);
        if (level > 3)
            add(DM_SMOOTHING);
        if (level > 6)
            add(DM_GRAY_EQUALIZATION);
        if (level > 8) {
            add(DM_MORPHING);
            add(DM_DEEP_ANALYSIS);
        }
        return;
    }
    if (zoneClass & LBF_ONED)
        add(DM_THRESHOLD_BINARIZATION);
    if (level > 0)
        add(DM_DIRECT_BINARIZATION);
    if (level > 8)
        add(DM_DEEP_ANALYSIS);
    if (level > 3)
        add(DM_SMOOTHING);
    if (level > 6)
        add(DM_GRAY_EQUALIZATION);
    if (level > 8)
        add(DM_MORPHING);
}

// The default lists differ only by three kinds of zone and the five bands
// of levels the builder tells apart: each is made once, when a zone first
// needs it, not for every zone.
const std::vector<DeblurModeStruct>& defaultModes(int zoneClass, int level)
{
    constexpr int kKinds = 3;
    constexpr int kBands = 5;
    constexpr int kKindClasses[kKinds] = {LBF_PDF417, LBF_ONED, 0};
    // The lowest level of each band.
    constexpr int kBandLevels[kBands] = {0, 1, 4, 7, 9};
    static std::once_flag made[kKinds][kBands];
    static std::vector<DeblurModeStruct> lists[kKinds][kBands];
    const int kind = zoneClass == LBF_PDF417 ? 0 : (zoneClass & LBF_ONED) ? 1 : 2;
    int band = 0;
    while (band + 1 < kBands && level >= kBandLevels[band + 1])
        ++band;
    std::vector<DeblurModeStruct>& list = lists[kind][band];
    std::call_once(made[kind][band], [&] { addDefaultModes(kKindClasses[kind], kBandLevels[band], list); });
    return list;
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

void DW_DeblurModes::InitDecodePrecess(int zoneClass, std::vector<DeblurModeStruct>& modes) const
{
    if (m_modes && !m_modes->empty())
        modes = *m_modes;
    else
        modes = defaultModes(zoneClass, m_deblurLevel);
}

void DW_DeblurModes::ModeList(std::vector<DeblurModeStruct>& modes) const
{
    modes = zoneModes();
}

const std::vector<DeblurModeStruct>& DW_DeblurModes::zoneModes() const
{
    const int flag = m_zone ? m_zone->GetBasedOnLocBinAndDeepAnalysisFlag() : LBDF_NONE;
    if (flag == LBDF_LOC_BIN_ONLY) {
        static const std::vector<DeblurModeStruct> kLocBinOnly{DeblurModeStruct(DM_BASED_ON_LOC_BIN)};
        return kLocBinOnly;
    }
    if (flag == LBDF_LOC_BIN_WITH_DEEP_ANALYSIS) {
        static const std::vector<DeblurModeStruct> kLocBinAndDeepAnalysis{DeblurModeStruct(DM_BASED_ON_LOC_BIN),
                                                                          DeblurModeStruct(DM_DEEP_ANALYSIS)};
        return kLocBinAndDeepAnalysis;
    }
    // The node's list is read, not copied: nodes are not changed while
    // zones decode.
    if (m_modes && !m_modes->empty())
        return *m_modes;
    return defaultModes(m_zone ? m_zone->formatContainer.locatedType : 0, m_deblurLevel);
}

bool DW_DeblurModes::ModeRunsOn(DeblurMode mode, int located, bool pendingThreshold, std::uint64_t formats)
{
    if (located == LBF_MAXICODE && mode != DM_DIRECT_BINARIZATION && mode != DM_THRESHOLD_BINARIZATION &&
        mode != DM_SMOOTHING)
        return false;
    if ((located & LBF_POSTALCODE) && mode == DM_DEEP_ANALYSIS)
        return false;
    return !(mode == DM_THRESHOLD_BINARIZATION && !pendingThreshold && (located & LBF_ONED) &&
             (formats & BF_PHARMACODE_ONE_TRACK));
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

bool DW_DeblurModes::decodeShortcuts(DP_DeblurModes& process)
{
    LocalizedBarcodeObject& zone = *m_zone;
    DecodeChainDriver* driver = DecodeChainDriver::Get();
    // Contour images of zones are not built yet: the readers go without.
    VTContourImg* contour = nullptr;
    VTRef<VTMatrix> toSource = zone.GetTransMatFromSrcImage();
    if (VTRef<VTMatrix> dpm = zone.GetDPMBinImg()) {
        VTRef<KJQ_CodeArea> local = zone.GetLocalCodeArea();
        VTRef<zxing::Result> result =
            driver && local ? driver->TryDecodeDPM(dpm, zone.GetDPMGrayImg(), contour, *local) : VTRef<zxing::Result>();
        if (result) {
            zone.formatContainer.locatedType |= LBF_DATAMATRIX;
            keep(process, dpm, result, toSource);
        }
        return true;
    }
    const std::vector<std::vector<int>>& rows = zone.oneDInfo.decodedRows;
    const VTRef<KJQ_CodeArea>& locBinArea = m_locBinArea;
    if (!rows.empty()) {
        VTRef<zxing::Result> result;
        if (zone.locationMode == LM_ONED_FAST_SCAN) {
            std::vector<std::uint64_t> lists[2];
            if (driver)
                driver->JudgeOnedBarcodeFormatByVecData(rows, m_specifications, 0x33FFFF, lists);
            int largest = 0;
            for (int pass = 0; pass < 2 && driver && !result; ++pass) {
                for (std::uint64_t& entry : lists[pass])
                    entry = (entry & 1) ? (m_formats & 0x401) : (entry & m_formats);
                int count = 0;
                result = driver->Decode1DByVecDataForSure(rows, zone.oneDInfo.values, lists[pass], pass,
                                                          m_specifications, count);
                largest = std::max(largest, count);
            }
            if (result && result->getBarcodeFormat() == BF_EAN_13 && (m_formats & BF_UPC_A) &&
                !result->getText().empty() && result->getText()[0] == '0') {
                const std::string upcA = result->getText().substr(1);
                result->setText(upcA);
                result->setBarcodeFormat(BF_UPC_A);
                result->setRawBytes(zxing::textBytes(upcA));
            }
            if (!rows.front().empty() && static_cast<double>(largest) / rows.front().size() < kFastScanAgreement)
                zone.oneDInfo.level = 2;
            if (result) {
                static const int kForward[4] = {0, 1, 2, 3};
                static const int kReversed[4] = {2, 3, 0, 1};
                const int* order = result->getOndDReverse() ? kReversed : kForward;
                // The zone is the scanned strip's upright box; the bars'
                // corners grow from its rows when the locator kept them.
                VTPoint_<int> bars[4];
                const VTRef<VTMatrix> binary = zone.GetLocalBinImage();
                const bool grown = binary && RowsAcrossBarsCorners(*binary, zone.oneDInfo.pointPairs,
                                                                     MathUtils::round(3.0f * zone.GetModuleSize()), bars);
                VTPoint_<int> corners[4];
                for (int k = 0; k < 4; ++k)
                    corners[k] = grown ? bars[order[k]] : zone.GetVertex(order[k]);
                result->setResultPoints(corners);
                result->setModuleSize(zone.GetModuleSize());
                result->setAngle(VT_Quad(corners).GetOrientationAngle());
            }
        } else if (driver && locBinArea) {
            result = driver->DecodeOneDForFastLocation(zone.GetLocalBinImage(), zone.GetLocalGrayImage(), *locBinArea,
                                                       m_formats, m_specifications);
        }
        if (result)
            keep(process, zone.GetLocalBinImage(), result, toSource);
        return true;
    }
    if (!zone.postalBarPoints.empty()) {
        DecodeUnitSettings settings;
        settings.formats = m_formats;
        VTRef<zxing::Result> result =
            driver && locBinArea ? driver->DecodePostBarcodeByFastLocation(zone.GetLocalBinImage(), *locBinArea, settings)
                                 : VTRef<zxing::Result>();
        if (result)
            keep(process, zone.GetLocalBinImage(), result, toSource);
        return true;
    }
    return false;
}

void DW_DeblurModes::CalBasedOnLocBinImg(const VTLX_ScaleUpModeStruct& scaleUp, VTRef<VTMatrix>& prepared,
                                         GreyLevels& levels, KJQ_CodeArea& area, VTRef<VTMatrix>& auxiliary,
                                         float& scale)
{
    if (!m_locBinRecord || !m_locBinRecord->image)
        return;
    VTRef<VTMatrix> crop = MakeRef<VTMatrix>();
    VTRef<VTMatrix> cropTransform = VTTransform::GetIdentityMatrix();
    const int angle = area.angle;
    // The readers only read the localization binary image: an upright crop
    // shares its pixels instead of copying them for every zone.
    const bool cropped = BarcodeImageProcess::CropBarcodeRegion(m_locBinRecord->image.get(), area, 1, crop.get(), -1,
                                                                0, cropTransform.get(), nullptr, 1, false, true);
    area.angle = angle;
    if (!cropped || crop->rows() < 1 || crop->cols() < 1)
        return;
    VTPoint_<int> corners[4];
    area.GetVertices(corners, 4);
    VTTransform::CalOperatePts(corners, corners, 4, cropTransform.get());
    area.SetVertices(corners);
    const bool large = area.moduleSize > kAutoScaleModuleSize && std::max(crop->rows(), crop->cols()) > kAutoScaleSide;
    DecodeChainDriver* driver = DecodeChainDriver::Get();
    if (driver && (scaleUp.mode != SUM_AUTO || large)) {
        VTRef<VTMatrix> scaled;
        VTRef<KJQ_CodeArea> held(&area);
        driver->ScaleUpImage(scaleUp, crop, scaled, cropTransform, DM_BASED_ON_LOC_BIN, held, scale);
        if (scaled)
            crop = std::move(scaled);
    }
    prepared = std::move(crop);
    // The grey image stays whole: the few points read there are mapped back
    // through the crop.
    const VTRef<VTMatrix>& gray = m_locBinRecord->grayImage;
    const VTMatrix& binary = *m_locBinRecord->image;
    if (gray && gray->cols() == binary.cols() && gray->rows() == binary.rows()) {
        levels.image = gray;
        levels.toImage = cropTransform->CloneRef();
        levels.toImage->Invert();
    }
    // After an identity zone transform the steps are the crop's own, to the
    // bit, when its values are plain: they are handed over instead of a copy.
    const VTMatrix* zoneTransform = m_locBinTransform.get();
    if ((!zoneTransform || VTTransform::IsIdentityMatrix(zoneTransform)) &&
        VTTransform::IsKeptByIdentity(cropTransform.get())) {
        auxiliary = std::move(cropTransform);
    } else {
        auxiliary = copyOf(m_locBinTransform);
        VTTransform::AddPrespectiveMatToOperateMat(auxiliary.get(), cropTransform.get());
    }
}

void DW_DeblurModes::PreProcessImg(DeblurMode mode, KJQ_CodeArea& area, const VTLX_ScaleUpModeStruct& scaleUp,
                                   bool& binarize, const VTRef<VTMatrix>& image, VTRef<VTMatrix>& prepared,
                                   GreyLevels& levels, VTRef<VTMatrix>& auxiliary, float& scale)
{
    binarize = true;
    switch (mode) {
    case DM_DIRECT_BINARIZATION:
    case DM_THRESHOLD_BINARIZATION:
        prepared = image;
        return;
    case DM_BASED_ON_LOC_BIN:
        CalBasedOnLocBinImg(scaleUp, prepared, levels, area, auxiliary, scale);
        return;
    case DM_DEEP_ANALYSIS:
        binarize = false;
        [[fallthrough]];
    case DM_GRAY_EQUALIZATION:
    case DM_SMOOTHING:
    case DM_MORPHING:
    case DM_SHARPENING:
    case DM_SHARPENING_SMOOTHING: {
        const float before = scale;
        if (DecodeChainDriver* driver = DecodeChainDriver::Get()) {
            const KJQ_CodeArea* zoneArea = m_locBinArea.get();
            driver->PrepareModeImage(mode, area, zoneArea, image, prepared, scale, auxiliary.get());
        }
        // Equalizing spreads levels by how many pixels hold them, so a dark
        // page around a small symbol may come out light: the levels are the
        // image's as it was, before the equalized one was scaled up from it.
        if (mode == DM_GRAY_EQUALIZATION && prepared && image && !image->IsBinaryImage() && before > 0 &&
            scale > 0) {
            levels.image = image;
            if (scale != before) {
                levels.toImage = VTTransform::GetIdentityMatrix();
                VTTransform::AddScaleTimeToOperateMat(levels.toImage.get(), before / scale, before / scale);
            }
        }
        return;
    }
    default:
        return;
    }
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
