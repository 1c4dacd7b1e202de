#include "ostrune/IntermediateResultReceiver.h"

#include "ObservationParametersImp.h"

namespace veltrosan {
namespace intermediate_results {

CIntermediateResultReceiver::CIntermediateResultReceiver()
    : m_observationParameters(std::make_unique<CObservationParametersImp>())
{
}

CIntermediateResultReceiver::~CIntermediateResultReceiver() = default;

CObservationParameters* CIntermediateResultReceiver::GetObservationParameters()
{
    return m_observationParameters.get();
}

// Workers may run defaults at the same time: the bit is cleared atomically.
void CIntermediateResultReceiver::StopObserving(IntermediateResultUnitType type)
{
    m_observationParameters->ClearObservedResultUnitTypes(type);
}

void CIntermediateResultReceiver::OnTaskResultsReceived(CIntermediateResult*, const IntermediateResultExtraInfo*) {}

void CIntermediateResultReceiver::OnPredetectedRegionsReceived(CPredetectedRegionsUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_PREDETECTED_REGIONS);
}

void CIntermediateResultReceiver::OnLocalizedBarcodesReceived(kjq::intermediate_results::CLocalizedBarcodesUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_LOCALIZED_BARCODES);
}

void CIntermediateResultReceiver::OnDecodedBarcodesReceived(kjq::intermediate_results::CDecodedBarcodesUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_DECODED_BARCODES);
}

void CIntermediateResultReceiver::OnLocalizedTextLinesReceived(lvz::intermediate_results::CLocalizedTextLinesUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_LOCALIZED_TEXT_LINES);
}

void CIntermediateResultReceiver::OnRecognizedTextLinesReceived(lvz::intermediate_results::CRecognizedTextLinesUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_RECOGNIZED_TEXT_LINES);
}

void CIntermediateResultReceiver::OnDetectedQuadsReceived(pgz::intermediate_results::CDetectedQuadsUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_DETECTED_QUADS);
}

void CIntermediateResultReceiver::OnNormalizedImagesReceived(pgz::intermediate_results::CNormalizedImagesUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_NORMALIZED_IMAGES);
}

void CIntermediateResultReceiver::OnColourImageUnitReceived(CColourImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_COLOUR_IMAGE);
}

void CIntermediateResultReceiver::OnScaledDownColourImageUnitReceived(CScaledDownColourImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_SCALED_DOWN_COLOUR_IMAGE);
}

void CIntermediateResultReceiver::OnGrayscaleImageUnitReceived(CGrayscaleImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_GRAYSCALE_IMAGE);
}

void CIntermediateResultReceiver::OnTransformedGrayscaleImageUnitReceived(CTransformedGrayscaleImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_TRANSFORMED_GRAYSCALE_IMAGE);
}

void CIntermediateResultReceiver::OnEnhancedGrayscaleImageUnitReceived(CEnhancedGrayscaleImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_ENHANCED_GRAYSCALE_IMAGE);
}

void CIntermediateResultReceiver::OnBinaryImageUnitReceived(CBinaryImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_BINARY_IMAGE);
}

void CIntermediateResultReceiver::OnTextureDetectionResultUnitReceived(CTextureDetectionResultUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_TEXTURE_DETECTION_RESULT);
}

void CIntermediateResultReceiver::OnTextureRemovedGrayscaleImageUnitReceived(CTextureRemovedGrayscaleImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE);
}

void CIntermediateResultReceiver::OnTextureRemovedBinaryImageUnitReceived(CTextureRemovedBinaryImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_TEXTURE_REMOVED_BINARY_IMAGE);
}

void CIntermediateResultReceiver::OnContoursUnitReceived(CContoursUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_CONTOURS);
}

void CIntermediateResultReceiver::OnLineSegmentsUnitReceived(CLineSegmentsUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_LINE_SEGMENTS);
}

void CIntermediateResultReceiver::OnTextZonesUnitReceived(CTextZonesUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_TEXT_ZONES);
}

void CIntermediateResultReceiver::OnTextRemovedBinaryImageUnitReceived(CTextRemovedBinaryImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_TEXT_REMOVED_BINARY_IMAGE);
}

void CIntermediateResultReceiver::OnLongLinesUnitReceived(pgz::intermediate_results::CLongLinesUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_LONG_LINES);
}

void CIntermediateResultReceiver::OnCornersUnitReceived(pgz::intermediate_results::CCornersUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_CORNERS);
}

void CIntermediateResultReceiver::OnCandidateQuadEdgesUnitReceived(pgz::intermediate_results::CCandidateQuadEdgesUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_CANDIDATE_QUAD_EDGES);
}

void CIntermediateResultReceiver::OnCandidateBarcodeZonesUnitReceived(kjq::intermediate_results::CCandidateBarcodeZonesUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_CANDIDATE_BARCODE_ZONES);
}

void CIntermediateResultReceiver::OnScaledUpBarcodeImageUnitReceived(kjq::intermediate_results::CScaledUpBarcodeImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_SCALED_UP_BARCODE_IMAGE);
}

void CIntermediateResultReceiver::OnDeformationResistedBarcodeImageUnitReceived(kjq::intermediate_results::CDeformationResistedBarcodeImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE);
}

void CIntermediateResultReceiver::OnComplementedBarcodeImageUnitReceived(kjq::intermediate_results::CComplementedBarcodeImageUnit*, const IntermediateResultExtraInfo*)
{
    StopObserving(IRUT_COMPLEMENTED_BARCODE_IMAGE);
}

}  // namespace intermediate_results
}  // namespace veltrosan
