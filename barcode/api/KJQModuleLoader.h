/*
 * Declares a table of decoder function pointers and the shared loader object that owns it, so that
 * a stage can reach samplers, decoders, locators and deblurring code through one header. Init has
 * to run before the table is of use; after that, callers go through the KJQ_ wrappers or read the
 * pointers from Entries(). Jobs of several steps carry their state in counted object references:
 * KJQ_InitAztecSample, for instance, returns a sampler that the later Aztec calls take back. The
 * members declared here hold only the table and the flag that says it is bound.
 */
#pragma once

#include <atomic>
#include <string>

#include "api/KJQModuleEntryTypes.h"
#include "ostrune/VTModuleLoaderBase.h"

namespace veltrosan {

// A forward declaration is enough, since this header uses the type only by reference; the source
// file includes the full definition.
class LocalizationModeStruct;

namespace kjq {

// One pointer per decoder entry point; null until bound.
struct KJQModuleEntries {
    // The pointer types come from the entry namespace and fix the signature a function must have
    // to be stored. Changing one means changing the function or its adapter in the source file as
    // well.
    entry::GetDataBarAreasByConnectBlock GetDataBarAreasByConnectBlock = nullptr;
    entry::GetMaxicodeAreasByConnectBlock GetMaxicodeAreasByConnectBlock = nullptr;
    entry::StatisticCandidateMarkMatrixCodeArea StatisticCandidateMarkMatrixCodeArea = nullptr;
    entry::SetRestrictedArea SetRestrictedArea = nullptr;
    entry::GetOneDRestrictedArea GetOneDRestrictedArea = nullptr;
    entry::RotatedInitialization RotatedInitialization = nullptr;
    entry::CalcScanRowCodeCharacter CalcScanRowCodeCharacter = nullptr;
    entry::GetInitCodeAreaByCodeCharacter GetInitCodeAreaByCodeCharacter = nullptr;
    entry::GetOneDDecodeDirectlyStartAndEndPts GetOneDDecodeDirectlyStartAndEndPts = nullptr;
    entry::GetDMBoundarySearchDirections GetDMBoundarySearchDirections = nullptr;
    entry::KJQIterateLinesToAssembleCodeArea KJQIterateLinesToAssembleCodeArea = nullptr;
    entry::GetOneDAllDecodeRowInfo GetOneDAllDecodeRowInfo = nullptr;
    entry::DecodeOneDForFastLocation DecodeOneDForFastLocation = nullptr;
    entry::DecodeDatabarDeblurResult DecodeDatabarDeblurResult = nullptr;
    // BindEntries does not set this pointer, so it is still null after Init; test it before
    // calling through Entries().
    entry::DecodeMultiStateBarcodeNormal DecodeMultiStateBarcodeNormal = nullptr;
    entry::GetDecodeRowsInfo GetDecodeRowsInfo = nullptr;
    entry::DecodeDPM DecodeDPM = nullptr;
    entry::InitCylinderDeformationParser InitCylinderDeformationParser = nullptr;
    entry::CylinderStraighten CylinderStraighten = nullptr;
    entry::CylinderGetResultImg CylinderGetResultImg = nullptr;
    entry::MaxiCodeDecode MaxiCodeDecode = nullptr;
    entry::AztecDecode AztecDecode = nullptr;
    entry::MicroQRDecode MicroQRDecode = nullptr;
    entry::MicroPdf417Decode MicroPdf417Decode = nullptr;
    // The function behind this pointer gives its matrix back as a counted reference, so the caller
    // has nothing to release by hand.
    entry::GenMicroPDF417BitMatrixByCodewords GenMicroPDF417BitMatrixByCodewords = nullptr;
    entry::InitMxSample InitMxSample = nullptr;
    entry::MaxiCodeSampling MaxiCodeSampling = nullptr;
    // Takes gray before binary, whereas MicroQRSampling takes binary before gray. Both are
    // VTMatrix pointers, so swapped arguments still compile.
    entry::InitAztecSample InitAztecSample = nullptr;
    entry::AztecSupplementLocationInfo AztecSupplementLocationInfo = nullptr;
    entry::AztecSupplementLocationInfoEx AztecSupplementLocationInfoEx = nullptr;
    entry::AztecSampling AztecSampling = nullptr;
    entry::GetAztecSampleData GetAztecSampleData = nullptr;
    entry::MicroQRSampling MicroQRSampling = nullptr;
    entry::MicroPdf417Sampling MicroPdf417Sampling = nullptr;
    entry::MicroPdf417getRAPStartValue MicroPdf417getRAPStartValue = nullptr;
    // This entry and the next do nothing when the zone is null and leave their output arguments
    // untouched.
    entry::standardlizedImageByLines standardlizedImageByLines = nullptr;
    entry::standardlizedImageByArea standardlizedImageByArea = nullptr;
    entry::InitDeblurInstance InitDeblurInstance = nullptr;
    entry::SetDeblurParameters SetDeblurParameters = nullptr;
    entry::Deblur1DInstance Deblur1DInstance = nullptr;
    // The deblurring pointers from here to the end of the table are not set by BindEntries and
    // remain null after Init.
    entry::deblurQRCode deblurQRCode = nullptr;
    entry::deblurMicroQRCode deblurMicroQRCode = nullptr;
    entry::deblurDataMatrix deblurDataMatrix = nullptr;
    entry::deblurAztecCode deblurAztecCode = nullptr;
    entry::deblurMircoP417 deblurMircoP417 = nullptr;
    entry::InitPdf417Deblur InitPdf417Deblur = nullptr;
    entry::PDF417DeblurDecodeInstance PDF417DeblurDecodeInstance = nullptr;
    entry::SetFinalCodeWordMatUsedToDeblurInstance SetFinalCodeWordMatUsedToDeblurInstance = nullptr;
    entry::CalcDecodeInfoInstance CalcDecodeInfoInstance = nullptr;
    entry::GetDeccodeInfoInstance GetDeccodeInfoInstance = nullptr;
    entry::SetPDF417DecodeInfoInstance SetPDF417DecodeInfoInstance = nullptr;
    entry::tryDecodeCodewordsBeforeDeblurInstance tryDecodeCodewordsBeforeDeblurInstance = nullptr;
};

// The process-wide table of decoder entry points that the stages of the
// barcode library call through, and the zone locator of extension libraries.
// Entries are bound once by Init and never change afterwards; a wrapper of an
// entry that is still empty does nothing and returns its empty value.
class VT_API KJQModuleLoader : public VTModuleLoaderBase {
public:
    // The one object whose table the process shares. Being a static member, it may use the
    // protected constructor.
    static KJQModuleLoader m_Instance;

    // Modules stay loaded; the base forgets their handles.
    ~KJQModuleLoader() override;

    // May be called repeatedly and from several threads. The first call binds; a call that arrives
    // meanwhile waits on the lock, and later ones return after a single atomic read.
    void Init();
    // Takes no lock and does not call Init. A thread must have returned from Init, or be otherwise
    // ordered after it, before it reads the table; earlier reads race with the binding. The const
    // reference keeps callers from rebinding entries.
    const KJQModuleEntries& Entries() const { return m_entries; }

    // Name of the function an extension library exports to add zones.
    static constexpr const char* kExtendModuleFunction = "KJQ_LocatedCodeAreaByExtendModule";
    using ExtendModuleFunction = void (*)(VTContourImg* contourImage, entry::ZoneList& zones,
                                          const LocalizationModeStruct& mode);

    // Appends the zones the mode's "LibraryFileName" library locates; nothing
    // when the name is empty, not a bare module name, or the library or its
    // function is missing.
    void KJQ_LocatedCodeAreaByExtendModule(VTContourImg* contourImage, entry::ZoneList& zones,
                                           const LocalizationModeStruct& mode);

    // Zones are passed by reference to the caller's list here and in the other area locators, so
    // results from several locators can share one list.
    void KJQ_GetDataBarAreasByConnectBlock(entry::ZoneList& zones, VTContourImg* contourImage);
    void KJQ_GetMaxicodeAreasByConnectBlock(entry::ZoneList& zones, VTContourImg* contourImage,
                                            entry::ZoneUnitList& units);
    void KJQ_StatisticMarkArea(VTMatrix* binary, VTContourImg* contourImage, entry::ZoneList& zones, int kind,
                               VT_TaskSettingBase* setting);
    // This call and those down to KJQ_GetDMBoundarySearchDirections work on a locator object the
    // caller supplies. The loader does not keep it, so the caller must hold its own reference for
    // as long as it needs the state inside.
    void KJQ_SetRestrictedArea(entry::ObjectRef locator, const entry::IntRuns& area);
    // The result is a plain pointer, which holds no count and does not keep the locator alive. It
    // is null when the entry is empty, so test it before use.
    entry::IntRuns* KJQ_GetOneDRestrictedArea(entry::ObjectRef locator);
    void KJQ_RotatedInitialization(entry::ObjectRef locator);
    int KJQ_CalcScanRowCodeCharacter(entry::ObjectRef locator, int row, int xFrom, int xTo, int pass);
    VTRef<KJQ_CodeArea> KJQ_GetInitCodeAreaByCodeCharacter(entry::ObjectRef locator, int character);
    entry::PointPairs* KJQ_GetOneDDecodeDirectlyStartAndEndPts(entry::ObjectRef locator);
    std::vector<int>* KJQ_GetDMBoundarySearchDirections(entry::ObjectRef locator);

    void KJQ_AssembleLinesToCodeArea(VTContourImg* contourImage, entry::ZoneList& zones, int formats, bool flag);

    void KJQ_GetOneDAllDecodeRowInfo(std::vector<int>& rows, std::vector<int>& decodeRows, int& count,
                                     VTMatrix* image, VTContourImg* contourImage, CImageParameters* imageParameters);
    entry::ResultRef KJQ_DecodeOneDForFastLocation(VTContourImg* contourImage, CImageParameters* imageParameters,
                                                   VTMatrix* image, KJQ_CodeArea* zone, entry::PointPairs& points);
    // The result comes back as a counted reference, and it is empty both when the entry is not
    // bound and when the entry itself yields none; the two cases look alike to the caller.
    entry::ResultRef KJQ_DecodeDatabarDeblurResult(int first, int second, VTContourImg* contourImage,
                                                   CImageParameters* imageParameters,
                                                   std::vector<entry::ObjectRef>& deblurUnits,
                                                   std::vector<entry::ObjectRef>& candidateUnits, int flags);

    entry::ResultRef KJQ_DecodePostBarcode(VTContourImg* contourImage, KJQ_CodeArea* zone,
                                           CImageParameters* imageParameters, VTMatrix* image,
                                           const DecodeUnitSettings* settings);
    void KJQ_GetDecodeRowsInfo(std::vector<int>& rows, int count, VTMatrix* image, VTContourImg* contourImage,
                               CImageParameters* imageParameters, KJQ_CodeArea* zone,
                               const DecodeUnitSettings* settings);
    entry::ResultRef KJQ_DecodeDPM(entry::ObjectRef detector);

    // Returns the parser that KJQ_CylinderStraighten and KJQ_CylinderGetResultImg take, so it has
    // to come first. An empty reference means there is no parser to go on with.
    entry::ObjectRef KJQ_InitCylinderDeformationParser(VTMatrix* image, KJQ_CodeArea* zone, VTMatrix* binary,
                                                       VTPoint_<int> point, int first, int second);
    bool KJQ_CylinderStraighten(entry::ObjectRef parser);
    entry::MatrixRef KJQ_CylinderGetResultImg(entry::ObjectRef parser);

    // The table's function writes its result through a reference argument, while this wrapper
    // returns it; an empty reference stands for no result.
    entry::DecoderResultRef KJQ_MaxiCodeDecode(entry::BitMatrixRef bits);
    entry::DecoderResultRef KJQ_AztecDecode(entry::AztecResultRef samplerResult, int* confidence);
    entry::DecoderResultRef KJQ_MicroQRDecode(zxing::MirrorMode mode, bool wholeImage, const entry::BitMatrixRef& bits);
    entry::DecoderResultRef KJQ_MicroPdf417Decode(const entry::ResultPoints& points,
                                                  const entry::DetectionResultRef& detectionResult,
                                                  const entry::DecodeInfoRef& decodeInfo,
                                                  CImageParameters* imageParameters,
                                                  const DecodeUnitSettings* settings, VTContourImg* contourImage);
    entry::BitMatrixRef KJQ_GenMicroPDF417BitMatrixByCodewords(zxing::pdf417::DetectionResult* detectionResult,
                                                               const zxing::pdf417::CandidateRows* candidates,
                                                               const zxing::pdf417::CodewordList* codewords,
                                                               int columns, int rows, int ecLevel,
                                                               int rapStartNumbers);

    // The four images have the same type and are told apart by position alone. A null or empty one
    // reaches the sampler as an empty reference.
    entry::ObjectRef KJQ_InitMxSample(VTMatrix* gray, VTMatrix* binary, VTMatrix* located, VTMatrix* extra,
                                      CImageParameters* imageParameters, const DecodeUnitSettings* settings);
    // In the table's adapter the two flags are called resample and allowRecrop, in that order.
    // samplerResult changes only if the sampling yields a result, so clear it first if an old one
    // must not be mistaken for a new one.
    int KJQ_MaxiCodeSampling(entry::ObjectRef sampler, entry::ObjectRef& samplerResult, entry::MatrixRef& image,
                             KJQ_CodeArea* zone, const DecodeUnitSettings* settings, bool first, bool second);
    entry::ObjectRef KJQ_InitAztecSample(VTMatrix* gray, VTMatrix* binary, const DecodeUnitSettings* settings);
    // Empty when the sampler finds nothing or its result is not an AztecSamplerResult. Check it
    // before passing it on to KJQ_AztecSampling.
    entry::AztecResultRef KJQ_AztecSupplementLocationInfo(entry::ObjectRef sampler, KJQ_CodeArea* zone,
                                                          CImageParameters* imageParameters);
    // Starts from the result of an earlier step, passed as previous. The new result is returned
    // separately, and the reference the caller holds to the old one is not replaced.
    entry::AztecResultRef KJQ_AztecSupplementLocationInfoEx(entry::ObjectRef sampler, entry::AztecResultRef previous,
                                                            CImageParameters* imageParameters);
    bool KJQ_AztecSampling(entry::ObjectRef sampler, entry::AztecResultRef samplerResult, entry::MatrixRef& image);
    // The four values are written through references. Give them starting values, because a wrapper
    // whose entry is empty leaves them as they are.
    void KJQ_GetAztecSampleData(entry::AztecResultRef samplerResult, bool& compact, int& dataBlocks, int& layers,
                                float& moduleSize);
    // Replaces the contents of samplerResults rather than adding to them. sampling may be null;
    // otherwise its header is pointed at the module grey image after the call, so views taken from
    // it earlier may refer to the old pixels.
    void KJQ_MicroQRSampling(std::vector<entry::ObjectRef>& samplerResults, VTMatrix* binary, VTMatrix* gray,
                             VTMatrix* sampling, KJQ_CodeArea* zone, const DecodeUnitSettings* settings);
    // The adapter names the two flags detectorFlag and isComposite, in that order. detectorResult
    // is overwritten on each call through it and becomes empty if the sampler finds no detector
    // result.
    void KJQ_MicroPdf417Sampling(std::vector<entry::DetectionResultRef>& detectionResults,
                                 entry::ObjectRef& detectorResult, VTMatrix* image, CImageParameters* imageParameters,
                                 const DecodeUnitSettings* settings, VTContourImg* contourImage, KJQ_CodeArea* zone,
                                 bool first, entry::DecodeInfoRef& decodeInfo, bool second);
    int KJQ_MicroPdf417getRAPStartValue(int first, int second, bool flag);
    // The two overloads differ by the lines argument: this one standardizes along the given line
    // segments, the next from the zone alone. With a null zone the adapters behind them call
    // nothing, so angle needs a starting value.
    entry::MatrixRef KJQ_standardlizedImage(VTMatrix* image, std::vector<VT_LineSegmentEnhanced>& lines,
                                            KJQ_CodeArea* zone, int mode, double& angle);
    entry::MatrixRef KJQ_standardlizedImage(VTMatrix* image, KJQ_CodeArea* zone, int mode, double& angle);

    // The returned object carries the state between the steps: it is the instance that
    // KJQ_SetDeblurParameters and KJQ_Deblur1DInstance take. Keep the reference until the last of
    // these calls.
    entry::ObjectRef KJQ_InitDeblurInstance(entry::MatrixRef rowImage);
    void KJQ_SetDeblurParameters(entry::ObjectRef instance, float a, float b, float c, float d);
    // Works on one row at a time. Units, candidates and moduleSize are handed in by reference, so
    // the caller owns them and decides whether they are reused from row to row.
    int KJQ_Deblur1DInstance(entry::ObjectRef instance, KJQ_CodeArea* zone, int row,
                             std::vector<DeblurResultUnit>& units,
                             std::vector<DeblurResultCandidateUnit>& candidates, int& moduleSize);

    entry::ResultRef KJQ_DeblurQRCode(VTMatrix* image, int* confidence, float moduleSize, int flags,
                                      CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                      VTContourImg* contourImage);
    entry::ResultRef KJQ_DeblurMicroQRCode(VTMatrix* image, int* confidence, float moduleSize, int flags,
                                           CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                           VTContourImg* contourImage);
    entry::ResultRef KJQ_DeblurDataMatrix(VTMatrix* image, int* confidence, float moduleSize, int flags,
                                          CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                          VTContourImg* contourImage, std::pair<int, int> size);
    entry::ResultRef KJQ_DeblurAztecCode(VTMatrix* image, int* confidence, float moduleSize, int flags,
                                         CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                         VTContourImg* contourImage, VTPoint_<int> centre);
    // The entry's own answer goes to decoded.
    entry::DecoderResultRef KJQ_DeblurMircoP417(CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                                VTContourImg* contourImage, entry::DecodeInfoRef decodeInfo,
                                                VTMatrix* image, KJQ_CodeArea* zone, int mode, bool flag,
                                                zxing::pdf417::CodewordList& codewords,
                                                std::vector<std::pair<int, int>>& pairs, bool& decoded);
    // Returns the instance that the calls down to TryDecodeCodewordsBeforeDeblur take. Whatever
    // they share lives in that object, so two symbols handled at once need two instances.
    entry::ObjectRef KJQ_InitPdf417Deblur(CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                          VTContourImg* contourImage);
    entry::DecoderResultRef KJQ_PDF417DeblurDecode(entry::ObjectRef instance, VTMatrix* image, KJQ_CodeArea* zone);
    void KJQ_SetFinalCodeWordMatUsedToDeblur(entry::ObjectRef instance, const entry::IntRuns& codewords);
    void KJQ_CalcDecodeInfo(entry::ObjectRef instance, int score);
    void KJQ_GetDeccodeInfo(entry::ObjectRef instance, int& first, int& second, int& third, int& fourth);
    void KJQ_SetPDF417DecodeInfo(entry::ObjectRef instance, entry::DecodeInfoRef decodeInfo);
    // Receives nothing but the instance, so its outcome depends on what earlier calls have stored
    // there.
    entry::DecoderResultRef TryDecodeCodewordsBeforeDeblur(entry::ObjectRef instance);

protected:
    // Protected, so other code uses m_Instance instead of creating a loader with an unbound table
    // of its own.
    KJQModuleLoader();

    // The entries Init stores; later stages add theirs here.
    static void BindEntries(KJQModuleEntries& entries);

    // Written by Init under the lock and read without one through Entries(). This holds only while
    // nothing changes the table once m_initialised is true.
    KJQModuleEntries m_entries;
    // Goes from false to true once and guards m_entries. As an atomic it cannot be copied, which
    // also makes the loader non-copyable.
    std::atomic<bool> m_initialised{false};
};

}  // namespace kjq
}  // namespace veltrosan
