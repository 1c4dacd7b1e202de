/*
 * Gives names to function pointer types, with no code or storage of its own. The signatures fit
 * together in chains: an Init entry fills an ObjectRef, later entries take that reference as their
 * first argument, and what they fill in is passed on to a decoder. For Aztec, the sampler comes
 * first, then the supplemented location, the sampling and the decoding. Calling a function through
 * a pointer of a different type is undefined behaviour, so a changed signature here must be
 * matched by the function behind it.
 */
#pragma once

// Function types of the decoder entry-point table. Objects an entry keeps or
// works on (samplers, deblur instances, scan locators, parsers, detectors) are
// passed as counted references to VTObjectBase; object results come back
// through a counted reference the entry fills.

#include <utility>
#include <vector>

#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"
#include "twod/common/MirrorMode.h"
#include "twod/pdf417/PDF417Common.h"

// Declared outside the namespaces on purpose of lookup: the unqualified name in the aliases
// resolves outward to this global class. Inside veltrosan the same line would declare a different
// type. Entries get it as a non-const pointer, so they are able to modify it.
class CImageParameters;

namespace veltrosan {
// Passed as a plain pointer throughout, from zone detection to deblurring, so no signature here
// takes a share in its ownership.
class VTContourImg;
// Mostly a plain pointer for an image that is read, and a MatrixRef& where an entry hands an image
// back, as in AztecSampling. InitDeblurInstance takes a MatrixRef by value and so holds a count of
// its own during the call.
class VTMatrix;
// Used by standardlizedImageByLines alone, in a non-const vector, so the caller's lines may be
// changed. The vector holds the objects themselves, so a caller that builds one needs the full
// class.
class VT_LineSegmentEnhanced;
// Only StatisticCandidateMarkMatrixCodeArea receives the task setting; the decoding entries work
// from CImageParameters and DecodeUnitSettings instead.
class VT_TaskSettingBase;
namespace kjq {
// Zones are held by counted reference in a ZoneList but reach decoders and samplers as plain
// pointers, so the list, or another reference, must outlive the call.
class KJQ_CodeArea;
// Needed for ZoneUnitList, which only the MaxiCode detector takes; the DataBar detector has the
// same first two parameters and no units.
class KJQCodeAreaUnit;
// Const in every signature that takes it, unlike CImageParameters, so one settings object can
// serve several calls unchanged. Keep the struct keyword in line with the definition, because the
// Microsoft ABI encodes class and struct differently in mangled names.
struct DecodeUnitSettings;
// Deblur1DInstance returns these by value in a vector, whereas DecodeDatabarDeblurResult expects a
// vector of ObjectRef. The two vector types do not convert, so the caller has to wrap each unit in
// between.
struct DeblurResultUnit;
// Travels beside the units and needs the same wrapping before decoding. Test the return value of
// Deblur1DInstance before reading either list, as -1 means that the row failed.
struct DeblurResultCandidateUnit;
// Unlike the MaxiCode sampler result, which is a bare ObjectRef, this one is typed.
// AztecSupplementLocationInfo supplies it, AztecSampling takes it together with the sampler, and
// AztecDecode and GetAztecSampleData take it afterwards. Copying the reference shares the object,
// so changes made during sampling are visible to the decoder.
class AztecSamplerResult;
}  // namespace kjq
}  // namespace veltrosan

namespace zxing {
// An input to the MaxiCode and Micro QR decoders, but an output of
// GenMicroPDF417BitMatrixByCodewords, which fills the reference it is given.
class BitMatrix;
// The decoders that fill this return void, apart from deblurMircoP417 with its bool, so the
// reference is where a caller has to look for the outcome. Start with an empty one, or an old
// result could be mistaken for a new one.
class DecoderResult;
// The one-dimensional, postal and direct part mark entries fill this type, and so do the QR,
// DataMatrix and Aztec deblur entries. The PDF417 family fills DecoderResult instead, so the two
// kinds of entry cannot share one result variable.
class Result;
// Appears only in the point list of MicroPdf417Decode, which is const: the entry cannot replace
// points, though it can reach the objects behind the references.
class ResultPoint;
// Carried through the Micro PDF417 steps: MicroPdf417Sampling can replace the reference,
// MicroPdf417Decode takes it as const, and the deblur entries take a copy that shares the same
// object.
class PDF417DecodeInfo;
namespace pdf417 {
// Has to sit in the nested pdf417 namespace, since the aliases name it by that path.
// MicroPdf417Sampling can yield several, while MicroPdf417Decode takes one, so a caller decodes
// them one at a time. CandidateRows and CodewordList, from the same namespace, come with the
// included headers and need no declaration here.
class DetectionResult;
}
}  // namespace zxing

namespace veltrosan {
namespace kjq {
namespace entry {

using ObjectRef = VTRef<VTObjectBase>;
using ZoneList = std::vector<VTRef<KJQ_CodeArea>>;
using ZoneUnitList = std::vector<VTRef<KJQCodeAreaUnit>>;
using IntRuns = std::vector<std::vector<int>>;
using PointList = std::vector<VTPoint_<int>>;
using PointPairs = std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>;
using ResultRef = VTRef<zxing::Result>;
using DecoderResultRef = VTRef<zxing::DecoderResult>;
using BitMatrixRef = VTRef<zxing::BitMatrix>;
using MatrixRef = VTRef<VTMatrix>;
using AztecResultRef = VTRef<AztecSamplerResult>;
using DetectionResultRef = VTRef<zxing::pdf417::DetectionResult>;
using DecodeInfoRef = VTRef<zxing::PDF417DecodeInfo>;
using ResultPoints = std::vector<VTRef<zxing::ResultPoint>>;

// Scan locators and zone detectors.
using GetDataBarAreasByConnectBlock = void (*)(ZoneList& zones, VTContourImg* contourImage);
using GetMaxicodeAreasByConnectBlock = void (*)(ZoneList& zones, VTContourImg* contourImage, ZoneUnitList& units);
using StatisticCandidateMarkMatrixCodeArea = void (*)(VTMatrix* binary, VTContourImg* contourImage, ZoneList& zones,
                                                      int kind, VT_TaskSettingBase* setting);
using SetRestrictedArea = void (*)(ObjectRef locator, const IntRuns& area);
using GetOneDRestrictedArea = IntRuns* (*)(ObjectRef locator);
using RotatedInitialization = void (*)(ObjectRef locator);
using CalcScanRowCodeCharacter = int (*)(ObjectRef locator, int row, int xFrom, int xTo, int pass);
using GetInitCodeAreaByCodeCharacter = void (*)(ObjectRef locator, int character, VTRef<KJQ_CodeArea>& zone);
using GetOneDDecodeDirectlyStartAndEndPts = PointPairs* (*)(ObjectRef locator);
using GetDMBoundarySearchDirections = std::vector<int>* (*)(ObjectRef locator);

// Line locators.
using KJQIterateLinesToAssembleCodeArea = void (*)(VTContourImg* contourImage, ZoneList& zones, int formats,
                                                   bool flag);

// Decode driver, one-dimensional entry points.
using GetOneDAllDecodeRowInfo = void (*)(std::vector<int>& rows, std::vector<int>& decodeRows, int& count,
                                         VTMatrix* image, VTContourImg* contourImage,
                                         CImageParameters* imageParameters);
using DecodeOneDForFastLocation = void (*)(ResultRef& result, VTContourImg* contourImage,
                                           CImageParameters* imageParameters, VTMatrix* image, KJQ_CodeArea* zone,
                                           PointPairs& points);
using DecodeDatabarDeblurResult = void (*)(ResultRef& result, int first, int second, VTContourImg* contourImage,
                                           CImageParameters* imageParameters, std::vector<ObjectRef>& deblurUnits,
                                           std::vector<ObjectRef>& candidateUnits, int flags);

// Postal codes and direct part marks.
using DecodeMultiStateBarcodeNormal = void (*)(ResultRef& result, VTContourImg* contourImage, KJQ_CodeArea* zone,
                                               CImageParameters* imageParameters, VTMatrix* image,
                                               const DecodeUnitSettings* settings);
using GetDecodeRowsInfo = void (*)(std::vector<int>& rows, int count, VTMatrix* image, VTContourImg* contourImage,
                                   CImageParameters* imageParameters, KJQ_CodeArea* zone,
                                   const DecodeUnitSettings* settings);
using DecodeDPM = void (*)(ObjectRef detector, ResultRef& result);

// Cylinder deformation.
using InitCylinderDeformationParser = void (*)(ObjectRef& parser, VTMatrix* image, KJQ_CodeArea* zone,
                                               VTMatrix* binary, VTPoint_<int> point, int first, int second);
using CylinderStraighten = bool (*)(ObjectRef parser);
using CylinderGetResultImg = void (*)(ObjectRef parser, MatrixRef& image);

// Two-dimensional bit-stream decoders.
using MaxiCodeDecode = void (*)(DecoderResultRef& result, BitMatrixRef bits);
using AztecDecode = void (*)(DecoderResultRef& result, AztecResultRef samplerResult, int* confidence);
using MicroQRDecode = void (*)(DecoderResultRef& result, zxing::MirrorMode mode, bool wholeImage,
                               const BitMatrixRef& bits);
using MicroPdf417Decode = void (*)(DecoderResultRef& result, const ResultPoints& points,
                                   const DetectionResultRef& detectionResult, const DecodeInfoRef& decodeInfo,
                                   CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                   VTContourImg* contourImage);
using GenMicroPDF417BitMatrixByCodewords = void (*)(zxing::pdf417::DetectionResult* detectionResult,
                                                    const zxing::pdf417::CandidateRows* candidates,
                                                    const zxing::pdf417::CodewordList* codewords, int columns,
                                                    int rows, int ecLevel, int rapStartNumbers, BitMatrixRef& bits);

// Module samplers and zone standardization.
using InitMxSample = void (*)(ObjectRef& sampler, VTMatrix* gray, VTMatrix* binary, VTMatrix* located,
                              VTMatrix* extra, CImageParameters* imageParameters, const DecodeUnitSettings* settings);
using MaxiCodeSampling = int (*)(ObjectRef sampler, ObjectRef& samplerResult, MatrixRef& image, KJQ_CodeArea* zone,
                                 const DecodeUnitSettings* settings, bool first, bool second);
using InitAztecSample = void (*)(ObjectRef& sampler, VTMatrix* gray, VTMatrix* binary,
                                 const DecodeUnitSettings* settings);
using AztecSupplementLocationInfo = void (*)(ObjectRef sampler, AztecResultRef& samplerResult, KJQ_CodeArea* zone,
                                             CImageParameters* imageParameters);
using AztecSupplementLocationInfoEx = void (*)(ObjectRef sampler, AztecResultRef& samplerResult,
                                               AztecResultRef previous, CImageParameters* imageParameters);
using AztecSampling = bool (*)(ObjectRef sampler, AztecResultRef samplerResult, MatrixRef& image);
using GetAztecSampleData = void (*)(AztecResultRef samplerResult, bool& compact, int& dataBlocks, int& layers,
                                    float& moduleSize);
using MicroQRSampling = void (*)(std::vector<ObjectRef>& samplerResults, VTMatrix* binary, VTMatrix* gray,
                                 VTMatrix* sampling, KJQ_CodeArea* zone, const DecodeUnitSettings* settings);
using MicroPdf417Sampling = void (*)(std::vector<DetectionResultRef>& detectionResults, ObjectRef& detectorResult,
                                     VTMatrix* image, CImageParameters* imageParameters,
                                     const DecodeUnitSettings* settings, VTContourImg* contourImage,
                                     KJQ_CodeArea* zone, bool first, DecodeInfoRef& decodeInfo, bool second);
using MicroPdf417getRAPStartValue = int (*)(int first, int second, bool flag);
using standardlizedImageByLines = void (*)(MatrixRef& out, VTMatrix* image,
                                           std::vector<VT_LineSegmentEnhanced>& lines, KJQ_CodeArea* zone,
                                           int mode, double& angle);
using standardlizedImageByArea = void (*)(MatrixRef& out, VTMatrix* image, KJQ_CodeArea* zone, int mode,
                                          double& angle);

// One-dimensional bar-width deblurring.
using InitDeblurInstance = void (*)(ObjectRef& instance, MatrixRef rowImage);
using SetDeblurParameters = void (*)(ObjectRef instance, float minModuleSize, float moduleSizeLowRatio,
                                     float moduleSizeHighRatio, float gradHeightFactor);
// One DataBar row of zone: 0 with the units, candidates and module size, -1 on failure.
using Deblur1DInstance = int (*)(ObjectRef instance, KJQ_CodeArea* zone, int row,
                                 std::vector<DeblurResultUnit>& units,
                                 std::vector<DeblurResultCandidateUnit>& candidates, int& moduleSize);

// Two-dimensional and PDF417 deblurring.
using deblurQRCode = void (*)(ResultRef& result, VTMatrix* image, int* confidence, float moduleSize, int flags,
                              CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                              VTContourImg* contourImage);
using deblurMicroQRCode = deblurQRCode;
using deblurDataMatrix = void (*)(ResultRef& result, VTMatrix* image, int* confidence, float moduleSize, int flags,
                                  CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                  VTContourImg* contourImage, std::pair<int, int> size);
using deblurAztecCode = void (*)(ResultRef& result, VTMatrix* image, int* confidence, float moduleSize, int flags,
                                 CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                                 VTContourImg* contourImage, VTPoint_<int> centre);
using deblurMircoP417 = bool (*)(DecoderResultRef& result, CImageParameters* imageParameters,
                                 const DecodeUnitSettings* settings, VTContourImg* contourImage,
                                 DecodeInfoRef decodeInfo, VTMatrix* image, KJQ_CodeArea* zone, int mode, bool flag,
                                 zxing::pdf417::CodewordList& codewords, std::vector<std::pair<int, int>>& pairs);
using InitPdf417Deblur = void (*)(ObjectRef& instance, CImageParameters* imageParameters,
                                  const DecodeUnitSettings* settings, VTContourImg* contourImage);
using PDF417DeblurDecodeInstance = void (*)(ObjectRef instance, DecoderResultRef& result, VTMatrix* image,
                                            KJQ_CodeArea* zone);
using SetFinalCodeWordMatUsedToDeblurInstance = void (*)(ObjectRef instance, const IntRuns& codewords);
using CalcDecodeInfoInstance = void (*)(ObjectRef instance, int score);
using GetDeccodeInfoInstance = void (*)(ObjectRef instance, int& first, int& second, int& third, int& fourth);
using SetPDF417DecodeInfoInstance = void (*)(ObjectRef instance, DecodeInfoRef decodeInfo);
using tryDecodeCodewordsBeforeDeblurInstance = void (*)(ObjectRef instance, DecoderResultRef& result);

}  // namespace entry
}  // namespace kjq
}  // namespace veltrosan
