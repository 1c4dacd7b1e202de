/*
 * Forwards barcode calls to the functions bound in m_entries, whose slots may be null. Each method
 * copies its slot to a local, tests that local and calls through it. Answers come back as the
 * entry's return value, through the caller's own references, or through an empty reference that
 * the wrapper creates, lets the entry fill and returns. The wrappers hold no results between
 * calls: locators, samplers, parsers and deblur instances travel as ObjectRef handles that the
 * caller keeps and passes on. The order of calls, such as init before sampling, is therefore the
 * caller's to keep.
 */
#include "api/KJQModuleLoader.h"

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "twod/aztec/AztecSamplerResult.h"
#include "twod/common/BitMatrix.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/Result.h"
#include "twod/pdf417/DetectionResult.h"
#include "twod/pdf417/PDF417DecodeInfo.h"

// Every wrapper passes its arguments on unchanged when its entry is bound and
// otherwise returns its empty value: an empty reference, a null pointer, -1
// for the sampling, scan-row and bar-width answers, false or 0 for the rest.

namespace veltrosan {
namespace kjq {

using namespace entry;

// With the entry unbound, zones stays exactly as passed in, including anything it already held. No
// status is returned, so the caller can't tell a missing entry from a search that added nothing.
void KJQModuleLoader::KJQ_GetDataBarAreasByConnectBlock(ZoneList& zones, VTContourImg* contourImage)
{
    if (auto f = m_entries.GetDataBarAreasByConnectBlock)
        f(zones, contourImage);
}

// Both zones and units are handed over by reference, so the entry can write to either; an unbound
// entry leaves both as they were.
void KJQModuleLoader::KJQ_GetMaxicodeAreasByConnectBlock(ZoneList& zones, VTContourImg* contourImage,
                                                         ZoneUnitList& units)
{
    if (auto f = m_entries.GetMaxicodeAreasByConnectBlock)
        f(zones, contourImage, units);
}

// The table calls this entry StatisticCandidateMarkMatrixCodeArea, so look for that name when
// binding it or tracing a call.
void KJQModuleLoader::KJQ_StatisticMarkArea(VTMatrix* binary, VTContourImg* contourImage, ZoneList& zones, int kind,
                                            VT_TaskSettingBase* setting)
{
    if (auto f = m_entries.StatisticCandidateMarkMatrixCodeArea)
        f(binary, contourImage, zones, kind, setting);
}

// The area is const and can only be read through this reference. Nothing is returned, so an
// unbound entry drops the setting silently.
void KJQModuleLoader::KJQ_SetRestrictedArea(ObjectRef locator, const IntRuns& area)
{
    if (auto f = m_entries.SetRestrictedArea)
        f(locator, area);
}

// The result is a raw pointer passed straight through: the wrapper neither copies nor frees the
// runs. Callers must test it, since null is the answer when the entry is unbound.
IntRuns* KJQModuleLoader::KJQ_GetOneDRestrictedArea(ObjectRef locator)
{
    auto f = m_entries.GetOneDRestrictedArea;
    return f ? f(locator) : nullptr;
}

// Acts on the locator alone and reports nothing, so success can't be read from this call.
void KJQModuleLoader::KJQ_RotatedInitialization(ObjectRef locator)
{
    if (auto f = m_entries.RotatedInitialization)
        f(locator);
}

// The entry's own value is passed through unfiltered, so -1 is certain to mean an unbound entry
// only if the entry itself never returns it.
int KJQModuleLoader::KJQ_CalcScanRowCodeCharacter(ObjectRef locator, int row, int xFrom, int xTo, int pass)
{
    auto f = m_entries.CalcScanRowCodeCharacter;
    return f ? f(locator, row, xFrom, xTo, pass) : -1;
}

// The entry writes its answer through its last argument, and the wrapper turns that into a return
// value. With no entry, zone is never written and the empty reference goes back, so test it before
// use.
VTRef<KJQ_CodeArea> KJQModuleLoader::KJQ_GetInitCodeAreaByCodeCharacter(ObjectRef locator, int character)
{
    VTRef<KJQ_CodeArea> zone;
    if (auto f = m_entries.GetInitCodeAreaByCodeCharacter)
        f(locator, character, zone);
    return zone;
}

// As with KJQ_GetOneDRestrictedArea, the pointer is the entry's own and may be null; nothing here
// extends the life of what it points to.
PointPairs* KJQModuleLoader::KJQ_GetOneDDecodeDirectlyStartAndEndPts(ObjectRef locator)
{
    auto f = m_entries.GetOneDDecodeDirectlyStartAndEndPts;
    return f ? f(locator) : nullptr;
}

// Null means no list at all, which differs from a pointer to an empty vector; callers that only
// check the size must check the pointer first.
std::vector<int>* KJQModuleLoader::KJQ_GetDMBoundarySearchDirections(ObjectRef locator)
{
    auto f = m_entries.GetDMBoundarySearchDirections;
    return f ? f(locator) : nullptr;
}

// Bound under the name KJQIterateLinesToAssembleCodeArea. The contour image comes before the zones
// here, the reverse of the two ConnectBlock wrappers.
void KJQModuleLoader::KJQ_AssembleLinesToCodeArea(VTContourImg* contourImage, ZoneList& zones, int formats, bool flag)
{
    if (auto f = m_entries.KJQIterateLinesToAssembleCodeArea)
        f(contourImage, zones, formats, flag);
}

// Has three outputs: rows, decodeRows and count. Set count before the call, because an unbound
// entry leaves it unwritten and an uninitialised variable would then be read.
void KJQModuleLoader::KJQ_GetOneDAllDecodeRowInfo(std::vector<int>& rows, std::vector<int>& decodeRows, int& count,
                                                  VTMatrix* image, VTContourImg* contourImage,
                                                  CImageParameters* imageParameters)
{
    if (auto f = m_entries.GetOneDAllDecodeRowInfo)
        f(rows, decodeRows, count, image, contourImage, imageParameters);
}

// The entry takes the result reference as its first argument, ahead of the wrapper's own
// parameters. The points are a mutable reference, so they may change even when the returned result
// is empty.
ResultRef KJQModuleLoader::KJQ_DecodeOneDForFastLocation(VTContourImg* contourImage, CImageParameters* imageParameters,
                                                         VTMatrix* image, KJQ_CodeArea* zone, PointPairs& points)
{
    ResultRef result;
    if (auto f = m_entries.DecodeOneDForFastLocation)
        f(result, contourImage, imageParameters, image, zone, points);
    return result;
}

// The two unit lists are passed by mutable reference and not copied, so the entry works on the
// caller's own vectors. Both have the same type, so swapping them would still compile.
ResultRef KJQModuleLoader::KJQ_DecodeDatabarDeblurResult(int first, int second, VTContourImg* contourImage,
                                                         CImageParameters* imageParameters,
                                                         std::vector<ObjectRef>& deblurUnits,
                                                         std::vector<ObjectRef>& candidateUnits, int flags)
{
    ResultRef result;
    if (auto f = m_entries.DecodeDatabarDeblurResult)
        f(result, first, second, contourImage, imageParameters, deblurUnits, candidateUnits, flags);
    return result;
}

// The entry behind this is DecodeMultiStateBarcodeNormal. Zone precedes imageParameters and image
// here, whereas KJQ_DecodeOneDForFastLocation puts it after them.
ResultRef KJQModuleLoader::KJQ_DecodePostBarcode(VTContourImg* contourImage, KJQ_CodeArea* zone,
                                                 CImageParameters* imageParameters, VTMatrix* image,
                                                 const DecodeUnitSettings* settings)
{
    ResultRef result;
    if (auto f = m_entries.DecodeMultiStateBarcodeNormal)
        f(result, contourImage, zone, imageParameters, image, settings);
    return result;
}

// Here count is passed by value and is an input, unlike the count reference of
// KJQ_GetOneDAllDecodeRowInfo; only rows can carry an answer back through the argument list's
// references.
void KJQModuleLoader::KJQ_GetDecodeRowsInfo(std::vector<int>& rows, int count, VTMatrix* image,
                                            VTContourImg* contourImage, CImageParameters* imageParameters,
                                            KJQ_CodeArea* zone, const DecodeUnitSettings* settings)
{
    if (auto f = m_entries.GetDecodeRowsInfo)
        f(rows, count, image, contourImage, imageParameters, zone, settings);
}

// The detector comes first and the result second, the opposite of the other ResultRef entries in
// this table, which take the result first.
ResultRef KJQModuleLoader::KJQ_DecodeDPM(ObjectRef detector)
{
    ResultRef result;
    if (auto f = m_entries.DecodeDPM)
        f(detector, result);
    return result;
}

// Creates the parser that KJQ_CylinderStraighten and KJQ_CylinderGetResultImg take. It comes back
// empty when the entry is unbound, so check it before going on.
ObjectRef KJQModuleLoader::KJQ_InitCylinderDeformationParser(VTMatrix* image, KJQ_CodeArea* zone, VTMatrix* binary,
                                                             VTPoint_<int> point, int first, int second)
{
    ObjectRef parser;
    if (auto f = m_entries.InitCylinderDeformationParser)
        f(parser, image, zone, binary, point, first, second);
    return parser;
}

// False covers both an unbound entry and a false answer from the entry itself, so a caller can
// treat them alike as not straightened.
bool KJQModuleLoader::KJQ_CylinderStraighten(ObjectRef parser)
{
    auto f = m_entries.CylinderStraighten;
    return f ? f(parser) : false;
}

// Takes the same parser as KJQ_CylinderStraighten. The wrapper does not check that straightening
// was done or succeeded; it only returns what the entry writes into image.
MatrixRef KJQModuleLoader::KJQ_CylinderGetResultImg(ObjectRef parser)
{
    MatrixRef image;
    if (auto f = m_entries.CylinderGetResultImg)
        f(parser, image);
    return image;
}

// Receives bits by value, so this call holds a reference of its own while the entry runs.
DecoderResultRef KJQModuleLoader::KJQ_MaxiCodeDecode(BitMatrixRef bits)
{
    DecoderResultRef result;
    if (auto f = m_entries.MaxiCodeDecode)
        f(result, bits);
    return result;
}

// The confidence pointer is forwarded without a null test. It is not written here when the entry
// is unbound, so the caller should give its target a starting value.
DecoderResultRef KJQModuleLoader::KJQ_AztecDecode(AztecResultRef samplerResult, int* confidence)
{
    DecoderResultRef result;
    if (auto f = m_entries.AztecDecode)
        f(result, samplerResult, confidence);
    return result;
}

// Puts the result ahead of mode, wholeImage and bits in the entry's argument list. An empty result
// is the only sign of failure this signature offers.
DecoderResultRef KJQModuleLoader::KJQ_MicroQRDecode(zxing::MirrorMode mode, bool wholeImage, const BitMatrixRef& bits)
{
    DecoderResultRef result;
    if (auto f = m_entries.MicroQRDecode)
        f(result, mode, wholeImage, bits);
    return result;
}

// The points, detection result and decode info are const references, so this call can't make the
// caller's references name other objects.
DecoderResultRef KJQModuleLoader::KJQ_MicroPdf417Decode(const ResultPoints& points,
                                                        const DetectionResultRef& detectionResult,
                                                        const DecodeInfoRef& decodeInfo,
                                                        CImageParameters* imageParameters,
                                                        const DecodeUnitSettings* settings, VTContourImg* contourImage)
{
    DecoderResultRef result;
    if (auto f = m_entries.MicroPdf417Decode)
        f(result, points, detectionResult, decodeInfo, imageParameters, settings, contourImage);
    return result;
}

// Unlike the decoding entries, this one takes its output last, after rapStartNumbers. The four
// integers before it share one type, so their order columns, rows, ecLevel, rapStartNumbers must
// be kept by hand.
BitMatrixRef KJQModuleLoader::KJQ_GenMicroPDF417BitMatrixByCodewords(zxing::pdf417::DetectionResult* detectionResult,
                                                                     const zxing::pdf417::CandidateRows* candidates,
                                                                     const zxing::pdf417::CodewordList* codewords,
                                                                     int columns, int rows, int ecLevel,
                                                                     int rapStartNumbers)
{
    BitMatrixRef bits;
    if (auto f = m_entries.GenMicroPDF417BitMatrixByCodewords)
        f(detectionResult, candidates, codewords, columns, rows, ecLevel, rapStartNumbers, bits);
    return bits;
}

// Makes the sampler for KJQ_MaxiCodeSampling. The four matrices have the same pointer type, so the
// compiler won't notice if gray, binary, located and extra are passed in the wrong order.
ObjectRef KJQModuleLoader::KJQ_InitMxSample(VTMatrix* gray, VTMatrix* binary, VTMatrix* located, VTMatrix* extra,
                                            CImageParameters* imageParameters, const DecodeUnitSettings* settings)
{
    ObjectRef sampler;
    if (auto f = m_entries.InitMxSample)
        f(sampler, gray, binary, located, extra, imageParameters, settings);
    return sampler;
}

// On -1 from an unbound entry, samplerResult and image still hold whatever the caller had in them,
// so test the return value before reading either.
int KJQModuleLoader::KJQ_MaxiCodeSampling(ObjectRef sampler, ObjectRef& samplerResult, MatrixRef& image,
                                          KJQ_CodeArea* zone, const DecodeUnitSettings* settings, bool first,
                                          bool second)
{
    auto f = m_entries.MaxiCodeSampling;
    return f ? f(sampler, samplerResult, image, zone, settings, first, second) : -1;
}

// Takes gray before binary, while KJQ_MicroQRSampling takes binary before gray; a call copied from
// one to the other compiles but swaps the images.
ObjectRef KJQModuleLoader::KJQ_InitAztecSample(VTMatrix* gray, VTMatrix* binary, const DecodeUnitSettings* settings)
{
    ObjectRef sampler;
    if (auto f = m_entries.InitAztecSample)
        f(sampler, gray, binary, settings);
    return sampler;
}

// Starts from a code area and returns a fresh sampler result, which can then be given to
// KJQ_AztecSampling or KJQ_GetAztecSampleData.
AztecResultRef KJQModuleLoader::KJQ_AztecSupplementLocationInfo(ObjectRef sampler, KJQ_CodeArea* zone,
                                                                CImageParameters* imageParameters)
{
    AztecResultRef samplerResult;
    if (auto f = m_entries.AztecSupplementLocationInfo)
        f(sampler, samplerResult, zone, imageParameters);
    return samplerResult;
}

// Starts from an earlier sampler result instead of a zone. The new answer goes into a separate
// reference, so the caller's previous reference still names the earlier object and can be kept as
// a fallback.
AztecResultRef KJQModuleLoader::KJQ_AztecSupplementLocationInfoEx(ObjectRef sampler, AztecResultRef previous,
                                                                  CImageParameters* imageParameters)
{
    AztecResultRef samplerResult;
    if (auto f = m_entries.AztecSupplementLocationInfoEx)
        f(sampler, samplerResult, previous, imageParameters);
    return samplerResult;
}

// Only image can be replaced for the caller, because samplerResult is passed by value. False is
// also the answer for an unbound entry, in which case image is unchanged.
bool KJQModuleLoader::KJQ_AztecSampling(ObjectRef sampler, AztecResultRef samplerResult, MatrixRef& image)
{
    auto f = m_entries.AztecSampling;
    return f ? f(sampler, samplerResult, image) : false;
}

// Returns no status and leaves all four outputs alone when unbound. Initialise them first, or test
// samplerResult and the values afterwards.
void KJQModuleLoader::KJQ_GetAztecSampleData(AztecResultRef samplerResult, bool& compact, int& dataBlocks,
                                             int& layers, float& moduleSize)
{
    if (auto f = m_entries.GetAztecSampleData)
        f(samplerResult, compact, dataBlocks, layers, moduleSize);
}

// The list is not cleared here before the call, so results from an earlier call stay in it unless
// the caller empties it or the entry does.
void KJQModuleLoader::KJQ_MicroQRSampling(std::vector<ObjectRef>& samplerResults, VTMatrix* binary, VTMatrix* gray,
                                          VTMatrix* sampling, KJQ_CodeArea* zone, const DecodeUnitSettings* settings)
{
    if (auto f = m_entries.MicroQRSampling)
        f(samplerResults, binary, gray, sampling, zone, settings);
}

// The two bool arguments are split by decodeInfo, with first before it and second at the very end.
// Three outputs are references: detectionResults, detectorResult and decodeInfo.
void KJQModuleLoader::KJQ_MicroPdf417Sampling(std::vector<DetectionResultRef>& detectionResults,
                                              ObjectRef& detectorResult, VTMatrix* image,
                                              CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                              VTContourImg* contourImage, KJQ_CodeArea* zone, bool first,
                                              DecodeInfoRef& decodeInfo, bool second)
{
    if (auto f = m_entries.MicroPdf417Sampling)
        f(detectionResults, detectorResult, image, imageParameters, settings, contourImage, zone, first, decodeInfo,
          second);
}

// Tested like every other entry: an unbound table answers 0.
int KJQModuleLoader::KJQ_MicroPdf417getRAPStartValue(int first, int second, bool flag)
{
    // The fallback is 0 rather than the -1 of the sampling wrappers, so a caller can't detect a
    // missing entry by testing for a negative value.
    auto f = m_entries.MicroPdf417getRAPStartValue;
    return f ? f(first, second, flag) : 0;
}

// This overload works from line segments. The table needs a separate slot name for each overload,
// because two data members can't share a name. The angle is an in-out reference that keeps its old
// value when the entry is unbound.
MatrixRef KJQModuleLoader::KJQ_standardlizedImage(VTMatrix* image, std::vector<VT_LineSegmentEnhanced>& lines,
                                                  KJQ_CodeArea* zone, int mode, double& angle)
{
    MatrixRef out;
    if (auto f = m_entries.standardlizedImageByLines)
        f(out, image, lines, zone, mode, angle);
    return out;
}

// The overload without lines uses the standardlizedImageByArea slot; binding one slot does not
// make the other overload work.
MatrixRef KJQModuleLoader::KJQ_standardlizedImage(VTMatrix* image, KJQ_CodeArea* zone, int mode, double& angle)
{
    MatrixRef out;
    if (auto f = m_entries.standardlizedImageByArea)
        f(out, image, zone, mode, angle);
    return out;
}

ObjectRef KJQModuleLoader::KJQ_InitDeblurInstance(MatrixRef rowImage)
{
    ObjectRef instance;
    // The row image is handed over with std::move, so rowImage must not be used after this line.
    if (auto f = m_entries.InitDeblurInstance)
        f(instance, std::move(rowImage));
    return instance;
}

// The four floats are positional and interchangeable to the compiler, so their order must match
// the entry's. An unbound entry ignores them silently.
void KJQModuleLoader::KJQ_SetDeblurParameters(ObjectRef instance, float a, float b, float c, float d)
{
    if (auto f = m_entries.SetDeblurParameters)
        f(instance, a, b, c, d);
}

// Writes to units, candidates and moduleSize through references. The module size is an int here,
// while the two-dimensional deblur wrappers take it as a float by value.
int KJQModuleLoader::KJQ_Deblur1DInstance(ObjectRef instance, KJQ_CodeArea* zone, int row,
                                          std::vector<DeblurResultUnit>& units,
                                          std::vector<DeblurResultCandidateUnit>& candidates, int& moduleSize)
{
    auto f = m_entries.Deblur1DInstance;
    return f ? f(instance, zone, row, units, candidates, moduleSize) : -1;
}

// Shares its parameter list with KJQ_DeblurMicroQRCode; only the table slot differs, so a change
// to one signature usually concerns both.
ResultRef KJQModuleLoader::KJQ_DeblurQRCode(VTMatrix* image, int* confidence, float moduleSize, int flags,
                                            CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                            VTContourImg* contourImage)
{
    ResultRef result;
    if (auto f = m_entries.deblurQRCode)
        f(result, image, confidence, moduleSize, flags, imageParameters, settings, contourImage);
    return result;
}

ResultRef KJQModuleLoader::KJQ_DeblurMicroQRCode(VTMatrix* image, int* confidence, float moduleSize, int flags,
                                                 CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                                 VTContourImg* contourImage)
{
    ResultRef result;
    if (auto f = m_entries.deblurMicroQRCode)
        f(result, image, confidence, moduleSize, flags, imageParameters, settings, contourImage);
    return result;
}

// Has the QR parameter list with one more value at the end, the size pair, which is passed by
// value.
ResultRef KJQModuleLoader::KJQ_DeblurDataMatrix(VTMatrix* image, int* confidence, float moduleSize, int flags,
                                                CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                                VTContourImg* contourImage, std::pair<int, int> size)
{
    ResultRef result;
    if (auto f = m_entries.deblurDataMatrix)
        f(result, image, confidence, moduleSize, flags, imageParameters, settings, contourImage, size);
    return result;
}

// Follows the same layout, but the last argument is a centre point instead of a size.
ResultRef KJQModuleLoader::KJQ_DeblurAztecCode(VTMatrix* image, int* confidence, float moduleSize, int flags,
                                               CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                               VTContourImg* contourImage, VTPoint_<int> centre)
{
    ResultRef result;
    if (auto f = m_entries.deblurAztecCode)
        f(result, image, confidence, moduleSize, flags, imageParameters, settings, contourImage, centre);
    return result;
}

DecoderResultRef KJQModuleLoader::KJQ_DeblurMircoP417(CImageParameters* imageParameters,
                                                      const DecodeUnitSettings* settings, VTContourImg* contourImage,
                                                      DecodeInfoRef decodeInfo, VTMatrix* image, KJQ_CodeArea* zone,
                                                      int mode, bool flag, zxing::pdf417::CodewordList& codewords,
                                                      std::vector<std::pair<int, int>>& pairs, bool& decoded)
{
    DecoderResultRef result;
    // Cleared before the test so that a true left over from an earlier call can't survive an
    // unbound entry. When bound, the entry's return value overwrites it, while the decoded data
    // arrives separately in result.
    decoded = false;
    if (auto f = m_entries.deblurMircoP417)
        decoded = f(result, imageParameters, settings, contourImage, decodeInfo, image, zone, mode, flag, codewords,
                    pairs);
    return result;
}

// Returns the same ObjectRef type as KJQ_InitDeblurInstance, so the compiler can't stop a
// one-dimensional instance from being passed to the PDF417 calls below.
ObjectRef KJQModuleLoader::KJQ_InitPdf417Deblur(CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                                VTContourImg* contourImage)
{
    ObjectRef instance;
    if (auto f = m_entries.InitPdf417Deblur)
        f(instance, imageParameters, settings, contourImage);
    return instance;
}

// The instance precedes the result in the entry's arguments, unlike KJQ_DeblurMircoP417, which
// begins with the result.
DecoderResultRef KJQModuleLoader::KJQ_PDF417DeblurDecode(ObjectRef instance, VTMatrix* image, KJQ_CodeArea* zone)
{
    DecoderResultRef result;
    if (auto f = m_entries.PDF417DeblurDecodeInstance)
        f(instance, result, image, zone);
    return result;
}

// Changes only what the instance holds; the codewords are a const reference and no status comes
// back.
void KJQModuleLoader::KJQ_SetFinalCodeWordMatUsedToDeblur(ObjectRef instance, const IntRuns& codewords)
{
    if (auto f = m_entries.SetFinalCodeWordMatUsedToDeblurInstance)
        f(instance, codewords);
}

// Has no output of its own, so whatever it works out for the score is not visible through this
// call.
void KJQModuleLoader::KJQ_CalcDecodeInfo(ObjectRef instance, int score)
{
    if (auto f = m_entries.CalcDecodeInfoInstance)
        f(instance, score);
}

// The four integers keep the caller's values when the entry is unbound, so give them defaults
// before calling.
void KJQModuleLoader::KJQ_GetDeccodeInfo(ObjectRef instance, int& first, int& second, int& third, int& fourth)
{
    if (auto f = m_entries.GetDeccodeInfoInstance)
        f(instance, first, second, third, fourth);
}

void KJQModuleLoader::KJQ_SetPDF417DecodeInfo(ObjectRef instance, DecodeInfoRef decodeInfo)
{
    if (auto f = m_entries.SetPDF417DecodeInfoInstance)
        f(instance, decodeInfo);
}

// Needs only the instance, so any decode info or codewords it relies on must have been set through
// earlier calls. An empty result means nothing was decoded or the entry is unbound.
DecoderResultRef KJQModuleLoader::TryDecodeCodewordsBeforeDeblur(ObjectRef instance)
{
    DecoderResultRef result;
    if (auto f = m_entries.tryDecodeCodewordsBeforeDeblurInstance)
        f(instance, result);
    return result;
}

}  // namespace kjq
}  // namespace veltrosan
