#include "ostrune/CapturedResultFilter.h"

namespace veltrosan {
namespace basic_structures {

CCapturedResultFilter::CCapturedResultFilter() : m_filteredResultItemTypes(kAllCapturedResultItemTypes) {}

CCapturedResultFilter::~CCapturedResultFilter() = default;

void CCapturedResultFilter::SetName(const char* name)
{
    if (name)
        m_name = name;
}

void CCapturedResultFilter::ClearStatus() {}

// Defaults stop the offers of their kind; fetch_and keeps concurrent defaults
// from undoing each other.
void CCapturedResultFilter::OnOriginalImageResultReceived(COriginalImageResultItem*)
{
    m_filteredResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_ORIGINAL_IMAGE_RESULT));
}

void CCapturedResultFilter::OnDecodedBarcodesReceived(kjq::CDecodedBarcodesResult*)
{
    m_filteredResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_DECODED_BARCODES));
}

void CCapturedResultFilter::OnRecognizedTextLinesReceived(lvz::CRecognizedTextLinesResult*)
{
    m_filteredResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_RECOGNIZED_TEXT_LINES));
}

void CCapturedResultFilter::OnDetectedQuadsReceived(pgz::CDetectedQuadsResult*)
{
    m_filteredResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_DETECTED_QUADS));
}

void CCapturedResultFilter::OnNormalizedImagesReceived(pgz::CNormalizedImagesResult*)
{
    m_filteredResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_NORMALIZED_IMAGES));
}

void CCapturedResultFilter::OnParsedResultsReceived(sjk::CParsedResult*)
{
    m_filteredResultItemTypes.fetch_and(~static_cast<unsigned int>(CRIT_PARSED_RESULTS));
}

}  // namespace basic_structures
}  // namespace veltrosan
