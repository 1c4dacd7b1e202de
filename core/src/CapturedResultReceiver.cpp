#include "ostrune/CapturedResultReceiver.h"

namespace veltrosan {
namespace basic_structures {

CCapturedResultReceiver::CCapturedResultReceiver() : m_observedResultItemTypes(kAllCapturedResultItemTypes) {}

CCapturedResultReceiver::~CCapturedResultReceiver() = default;

void CCapturedResultReceiver::SetName(const char* name)
{
    if (name)
        m_name = name;
}

void CCapturedResultReceiver::OnCapturedResultReceived(CCapturedResult*) {}

// Defaults stop the offers of their kind; fetch_and keeps concurrent defaults
// from undoing each other.
void CCapturedResultReceiver::OnOriginalImageResultReceived(COriginalImageResultItem*)
{
    m_observedResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_ORIGINAL_IMAGE_RESULT));
}

void CCapturedResultReceiver::OnDecodedBarcodesReceived(kjq::CDecodedBarcodesResult*)
{
    m_observedResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_DECODED_BARCODES));
}

void CCapturedResultReceiver::OnRecognizedTextLinesReceived(lvz::CRecognizedTextLinesResult*)
{
    m_observedResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_RECOGNIZED_TEXT_LINES));
}

void CCapturedResultReceiver::OnDetectedQuadsReceived(pgz::CDetectedQuadsResult*)
{
    m_observedResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_DETECTED_QUADS));
}

void CCapturedResultReceiver::OnNormalizedImagesReceived(pgz::CNormalizedImagesResult*)
{
    m_observedResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_NORMALIZED_IMAGES));
}

void CCapturedResultReceiver::OnParsedResultsReceived(sjk::CParsedResult*)
{
    m_observedResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_PARSED_RESULTS));
}

}  // namespace basic_structures
}  // namespace veltrosan
