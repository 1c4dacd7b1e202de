/*
 * Fills the loader's table of decoder entry points and adapts the functions whose signatures
 * differ from what the table expects. Init runs BindEntries under a lock and then publishes the
 * table through m_initialised, after which it is read without locking. A function that already has
 * the table's signature is stored directly; otherwise a small adapter in the unnamed namespace
 * reorders arguments, wraps plain image pointers in counted references or converts results between
 * base and derived types. Zones from an extension library take a separate path that looks a
 * function up by name and uses neither the table nor Init.
 */
#include "api/KJQModuleLoader.h"

#include "api/LocalizationModeStruct.h"
#include "decode/DataBarDeblurRows.h"
#include "decode/OnedEntryFunctions.h"
#include "localization/LinesModeEntry.h"
#include "oned/OneD_DebluringEntries.h"
#include "sampling/AztecSampler.h"
#include "sampling/KJQ_MicroPDF417_ModuleSampler.h"
#include "sampling/KJQMicroQRModuleSampler.h"
#include "sampling/MXSampler.h"
#include "sampling/OneD_StandardLization.h"
#include "scanlocators/ConnectBlockEntries.h"
#include "scanlocators/DirectScanEntries.h"
#include "scanlocators/MarkMatrixLocatorEntry.h"
#include "twod/aztec/Decoder.h"
#include "twod/maxicode/Decoder.h"
#include "twod/pdf417/MicroPDF417Common.h"
#include "twod/pdf417/MicroPDF417ScanningDecoder.h"
#include "twod/qr/MicroQRDecoder.h"

namespace veltrosan {
namespace kjq {

// Constructed during static initialisation with a table of null pointers; binding waits for Init.
// The order relative to static objects in other source files is not defined, so their constructors
// must not rely on this object.
KJQModuleLoader KJQModuleLoader::m_Instance;

KJQModuleLoader::KJQModuleLoader() = default;

KJQModuleLoader::~KJQModuleLoader() = default;

namespace {

// The decoding core's functions in the table's argument order.
void MaxiCodeDecodeEntry(entry::DecoderResultRef& result, entry::BitMatrixRef bits)
{
    // The core takes the matrix first and the result second, the reverse of the table's order.
    zxing::maxicode::MaxiCodeDecode(bits, result);
}

void AztecDecodeEntry(entry::DecoderResultRef& result, entry::AztecResultRef samplerResult, int* confidence)
{
    result = zxing::aztec::AztecDecode(samplerResult, confidence);
}

void GenMicroPDF417BitMatrixEntry(zxing::pdf417::DetectionResult* detectionResult,
                                  const zxing::pdf417::CandidateRows* candidates,
                                  const zxing::pdf417::CodewordList* codewords, int columns, int rows, int ecLevel,
                                  int rapStartNumbers, entry::BitMatrixRef& bits)
{
    // Stays null when the entry produces nothing; bits is then cleared rather than left at its old
    // value.
    VTObjectBase* made = nullptr;
    GenMicroPDF417BitMatrixByCodewords(detectionResult, candidates, codewords, columns, rows, ecLevel,
                                       rapStartNumbers, &made);
    // The plain entry hands over one reference of its own.
    bits = static_cast<zxing::BitMatrix*>(made);
    // The assignment above gave bits a count of its own, so this returns the one the entry handed
    // over. Starting from 1, the assignment makes 2 and the release leaves 1, owned by bits.
    // Releasing before the assignment could destroy the matrix, and omitting the release would
    // leak it.
    if (made)
        made->release();
}

// The table passes the image and the detector result untyped.
void MicroPdf417SamplingEntry(std::vector<entry::DetectionResultRef>& detectionResults, entry::ObjectRef& detectorResult,
                              VTMatrix* image, CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                              VTContourImg* contourImage, KJQ_CodeArea* zone, bool detectorFlag,
                              entry::DecodeInfoRef& decodeInfo, bool isComposite)
{
    // The sampler fills a reference of the derived type, which cannot bind to the caller's
    // ObjectRef, so a typed local receives it.
    VTRef<zxing::pdf417::PDF417DetectorResult> found;
    MicroPdf417Sampling(detectionResults, found, VTRef<VTMatrix>(image), imageParameters, settings, contourImage, zone,
                        detectorFlag, decodeInfo, isComposite);
    // Runs even when found is empty, so a detector result from an earlier call does not survive.
    // MaxiCodeSamplingEntry keeps the old one in that case.
    detectorResult = found;
}

// Images come as plain pointers the caller keeps; the sampler holds counted
// headers over the same pixels. The sampling image receives the module grey
// values.
void MicroQRSamplingEntry(std::vector<entry::ObjectRef>& samplerResults, VTMatrix* binary, VTMatrix* gray,
                          VTMatrix* sampling, KJQ_CodeArea* zone, const DecodeUnitSettings* settings)
{
    // Null and empty images both become an empty reference, so the sampler sees just one form of
    // "no image".
    auto share = [](VTMatrix* m) { return m && !m->empty() ? MakeRef<VTMatrix>(*m) : VTRef<VTMatrix>(); };
    // Kept in a variable because it is read again after the sampling. It is a separate header, so
    // a buffer newly attached to it stays invisible through the caller's object until the copy
    // back below.
    VTRef<VTMatrix> greyOut = share(sampling);
    std::vector<VTRef<KJQSamplerResult>> results;
    MicroQRSampling(results, share(binary), share(gray), greyOut, zone, settings);
    // Vectors of different reference types do not convert as a whole, so the elements are
    // converted one by one. Earlier contents of samplerResults are replaced, even when nothing was
    // found.
    samplerResults.assign(results.begin(), results.end());
    // SetMat, not assignment: assignment would restart the caller's
    // reference count.
    if (sampling && greyOut && greyOut.get() != sampling)
        sampling->SetMat(greyOut->GetMat());
}

// The Aztec sampler's entries with the table's plain image pointers; the
// sampler holds counted headers over the caller's pixels.
VTRef<VTMatrix> SharedHeader(VTMatrix* m)
{
    return m && !m->empty() ? MakeRef<VTMatrix>(*m) : VTRef<VTMatrix>();
}

void InitAztecSampleEntry(entry::ObjectRef& sampler, VTMatrix* gray, VTMatrix* binary,
                          const DecodeUnitSettings* settings)
{
    // The table passes gray before binary, but this sampler takes binary first. Both have the same
    // type, so the compiler would not notice a mix-up; InitMxSample below keeps gray first.
    InitAztecSample(sampler, SharedHeader(binary), SharedHeader(gray), settings);
}

void AztecSupplementLocationInfoEntry(entry::ObjectRef sampler, entry::AztecResultRef& samplerResult,
                                      KJQ_CodeArea* zone, CImageParameters* imageParameters)
{
    VTRef<KJQSamplerResult> found;
    AztecSupplementLocationInfo(sampler, found, zone, imageParameters);
    // The cast yields null for an empty result or one of another type, so the caller gets an empty
    // reference rather than a wrongly typed one. samplerResult takes its count before found goes
    // out of scope and drops its own.
    samplerResult = dynamic_cast<AztecSamplerResult*>(found.get());
}

void AztecSupplementLocationInfoExEntry(entry::ObjectRef sampler, entry::AztecResultRef& samplerResult,
                                        entry::AztecResultRef previous, CImageParameters* imageParameters)
{
    VTRef<KJQSamplerResult> found;
    AztecSupplementLocationInfoEx(sampler, found, VTRef<KJQSamplerResult>(previous.get()), imageParameters);
    samplerResult = dynamic_cast<AztecSamplerResult*>(found.get());
}

bool AztecSamplingEntry(entry::ObjectRef sampler, entry::AztecResultRef samplerResult, entry::MatrixRef& image)
{
    // The temporary reference names the caller's own result object, so anything stored in that
    // object is visible to the caller although samplerResult is passed by value.
    return AztecSampling(sampler, VTRef<KJQSamplerResult>(samplerResult.get()), image);
}

void GetAztecSampleDataEntry(entry::AztecResultRef samplerResult, bool& compact, int& dataBlocks, int& layers,
                             float& moduleSize)
{
    GetAztecSampleData(VTRef<KJQSamplerResult>(samplerResult.get()), compact, dataBlocks, layers, moduleSize);
}

void InitMxSampleEntry(entry::ObjectRef& sampler, VTMatrix* gray, VTMatrix* binary, VTMatrix* located,
                       VTMatrix* extra, CImageParameters* imageParameters, const DecodeUnitSettings* settings)
{
    InitMxSample(sampler, SharedHeader(gray), SharedHeader(binary), SharedHeader(located), SharedHeader(extra),
                 imageParameters, settings);
}

int MaxiCodeSamplingEntry(entry::ObjectRef sampler, entry::ObjectRef& samplerResult, entry::MatrixRef& image,
                          KJQ_CodeArea* zone, const DecodeUnitSettings* settings, bool resample, bool allowRecrop)
{
    VTRef<KJQSamplerResult> result;
    const int value = MaxiCodeSampling(sampler, result, image, zone, settings, resample, allowRecrop);
    // An empty result leaves the caller's samplerResult as it was, so the returned value and
    // samplerResult can stem from different calls.
    if (result)
        samplerResult = result;
    return value;
}

// The one-dimensional standardizations take the zone by reference.
void StandardizeByLinesEntry(entry::MatrixRef& out, VTMatrix* image, std::vector<VT_LineSegmentEnhanced>& lines,
                             KJQ_CodeArea* zone, int scale, double& outScale)
{
    // The dereference needs a zone. Without one nothing is called, and out and outScale keep the
    // values the caller gave them.
    if (zone)
        standardlizedImageByLines(out, image, lines, *zone, scale, outScale);
}

void StandardizeByAreaEntry(entry::MatrixRef& out, VTMatrix* image, KJQ_CodeArea* zone, int scale,
                            double& outScale)
{
    if (zone)
        standardlizedImageByArea(out, image, *zone, scale, outScale);
}

}  // namespace

// Each assignment compiles only if the function's type matches the pointer's, so a changed
// signature shows up here and then needs an adapter. The function writes just the table it is
// given; the locking is left to Init.
void KJQModuleLoader::BindEntries(KJQModuleEntries& entries)
{
    entries.MaxiCodeDecode = &MaxiCodeDecodeEntry;
    entries.AztecDecode = &AztecDecodeEntry;
    entries.MicroQRDecode = &::MicroQRDecode;
    entries.MicroPdf417Decode = &::MicroPdf417Decode;
    entries.GenMicroPDF417BitMatrixByCodewords = &GenMicroPDF417BitMatrixEntry;
    entries.MicroPdf417Sampling = &MicroPdf417SamplingEntry;
    entries.MicroPdf417getRAPStartValue = &::MicroPdf417getRAPStartValue;
    entries.MicroQRSampling = &MicroQRSamplingEntry;
    entries.InitAztecSample = &InitAztecSampleEntry;
    entries.AztecSupplementLocationInfo = &AztecSupplementLocationInfoEntry;
    entries.AztecSupplementLocationInfoEx = &AztecSupplementLocationInfoExEntry;
    entries.AztecSampling = &AztecSamplingEntry;
    entries.GetAztecSampleData = &GetAztecSampleDataEntry;
    entries.KJQIterateLinesToAssembleCodeArea = &IterateLinesToAssembleCodeAreaEntry;
    entries.GetMaxicodeAreasByConnectBlock = &::GetMaxicodeAreasByConnectBlock;
    entries.GetDataBarAreasByConnectBlock = &::GetDataBarAreasByConnectBlock;
    entries.SetRestrictedArea = &::SetRestrictedArea;
    entries.GetOneDRestrictedArea = &::GetOneDRestrictedArea;
    entries.GetOneDDecodeDirectlyStartAndEndPts = &::GetOneDDecodeDirectlyStartAndEndPts;
    entries.GetDMBoundarySearchDirections = &::GetDMBoundarySearchDirections;
    entries.GetInitCodeAreaByCodeCharacter = &::GetInitCodeAreaByCodeCharacter;
    entries.RotatedInitialization = &::RotatedInitialization;
    entries.CalcScanRowCodeCharacter = &::CalcScanRowCodeCharacter;
    entries.StatisticCandidateMarkMatrixCodeArea = &::StatisticCandidateMarkMatrixCodeArea;
    entries.InitMxSample = &InitMxSampleEntry;
    entries.MaxiCodeSampling = &MaxiCodeSamplingEntry;
    entries.standardlizedImageByLines = &StandardizeByLinesEntry;
    entries.standardlizedImageByArea = &StandardizeByAreaEntry;
    entries.GetOneDAllDecodeRowInfo = &GetOneDAllDecodeRowInfo;
    entries.DecodeOneDForFastLocation = &DecodeOneDForFastLocation;
    entries.DecodeDatabarDeblurResult = &DecodeDatabarDeblurResultEntry;
    entries.InitDeblurInstance = &::InitDeblurInstance;
    entries.SetDeblurParameters = &::SetDeblurParameters;
    entries.Deblur1DInstance = &::Deblur1DInstance;
}

void KJQModuleLoader::Init()
{
    // Fast path without the lock. The acquire pairs with the release store below: a thread that
    // reads true also sees the pointers written before it.
    if (m_initialised.load(std::memory_order_acquire))
        return;
    VTAutoLock<SyncObject> hold(*this);
    // Second test, for threads that waited. If A and B both read false above and A gets the lock
    // first, A binds and sets the flag; B then reads true here and leaves. Relaxed order is enough
    // because the lock already orders the two.
    if (m_initialised.load(std::memory_order_relaxed))
        return;
    BindEntries(m_entries);
    // Must stay after BindEntries, or another thread could take the fast path and call through a
    // null pointer.
    m_initialised.store(true, std::memory_order_release);
}

void KJQModuleLoader::KJQ_LocatedCodeAreaByExtendModule(VTContourImg* contourImage, entry::ZoneList& zones,
                                                        const LocalizationModeStruct& mode)
{
    const std::string& library = mode.GetLibFileName();
    if (library.empty() || !IsValidModuleName(library))
        return;
    // The library's function is found by name alone, so the compiler cannot check its signature.
    // It must match ExtendModuleFunction exactly and use the same layout for the C++ types passed
    // across.
    auto locate = GetExtendModeTargetFunc<ExtendModuleFunction>(library, kExtendModuleFunction);
    if (locate)
        locate(contourImage, zones, mode);
}

}  // namespace kjq
}  // namespace veltrosan
