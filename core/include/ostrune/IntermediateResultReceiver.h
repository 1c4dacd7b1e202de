#pragma once

#include <memory>

#include "ostrune/IntermediateResult.h"
#include "ostrune/IntermediateResultExtraInfo.h"
#include "ostrune/IntermediateResultUnitType.h"
#include "ostrune/ObservationParameters.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace intermediate_results {

class CObservationParametersImp;

// Application observer of intermediate results. The processing layer delivers
// a unit only when the observation parameters accept its type and task. The
// default unit callbacks stop the observation of their own type, so a type
// whose callback is not overridden is delivered once and then no more.
class VT_API CIntermediateResultReceiver {
public:
    virtual ~CIntermediateResultReceiver();
    CIntermediateResultReceiver(const CIntermediateResultReceiver&) = delete;
    CIntermediateResultReceiver& operator=(const CIntermediateResultReceiver&) = delete;

    virtual void OnTaskResultsReceived(CIntermediateResult* result, const IntermediateResultExtraInfo* info);
    virtual void OnPredetectedRegionsReceived(CPredetectedRegionsUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnLocalizedBarcodesReceived(kjq::intermediate_results::CLocalizedBarcodesUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnDecodedBarcodesReceived(kjq::intermediate_results::CDecodedBarcodesUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnLocalizedTextLinesReceived(lvz::intermediate_results::CLocalizedTextLinesUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnRecognizedTextLinesReceived(lvz::intermediate_results::CRecognizedTextLinesUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnDetectedQuadsReceived(pgz::intermediate_results::CDetectedQuadsUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnNormalizedImagesReceived(pgz::intermediate_results::CNormalizedImagesUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnColourImageUnitReceived(CColourImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnScaledDownColourImageUnitReceived(CScaledDownColourImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnGrayscaleImageUnitReceived(CGrayscaleImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnTransformedGrayscaleImageUnitReceived(CTransformedGrayscaleImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnEnhancedGrayscaleImageUnitReceived(CEnhancedGrayscaleImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnBinaryImageUnitReceived(CBinaryImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnTextureDetectionResultUnitReceived(CTextureDetectionResultUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnTextureRemovedGrayscaleImageUnitReceived(CTextureRemovedGrayscaleImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnTextureRemovedBinaryImageUnitReceived(CTextureRemovedBinaryImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnContoursUnitReceived(CContoursUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnLineSegmentsUnitReceived(CLineSegmentsUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnTextZonesUnitReceived(CTextZonesUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnTextRemovedBinaryImageUnitReceived(CTextRemovedBinaryImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnLongLinesUnitReceived(pgz::intermediate_results::CLongLinesUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnCornersUnitReceived(pgz::intermediate_results::CCornersUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnCandidateQuadEdgesUnitReceived(pgz::intermediate_results::CCandidateQuadEdgesUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnCandidateBarcodeZonesUnitReceived(kjq::intermediate_results::CCandidateBarcodeZonesUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnScaledUpBarcodeImageUnitReceived(kjq::intermediate_results::CScaledUpBarcodeImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnDeformationResistedBarcodeImageUnitReceived(kjq::intermediate_results::CDeformationResistedBarcodeImageUnit* unit, const IntermediateResultExtraInfo* info);
    virtual void OnComplementedBarcodeImageUnitReceived(kjq::intermediate_results::CComplementedBarcodeImageUnit* unit, const IntermediateResultExtraInfo* info);

    // Owned by the receiver; change the observed types and tasks through it.
    CObservationParameters* GetObservationParameters();

protected:
    CIntermediateResultReceiver();

private:
    void StopObserving(IntermediateResultUnitType type);

    std::unique_ptr<CObservationParametersImp> m_observationParameters;
};

}  // namespace intermediate_results
}  // namespace veltrosan
