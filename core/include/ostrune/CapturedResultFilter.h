#pragma once

#include <atomic>
#include <string>

#include "ostrune/CapturedResultItemType.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

// Application callbacks run on each product result before the receivers; a
// filter may remove items. As with receivers, a kind is offered only while
// its bit is set, and the default callbacks clear their own bit.
class VT_API CCapturedResultFilter {
public:
    virtual ~CCapturedResultFilter();

    virtual void OnOriginalImageResultReceived(COriginalImageResultItem* item);
    virtual void OnDecodedBarcodesReceived(kjq::CDecodedBarcodesResult* result);
    virtual void OnRecognizedTextLinesReceived(lvz::CRecognizedTextLinesResult* result);
    virtual void OnDetectedQuadsReceived(pgz::CDetectedQuadsResult* result);
    virtual void OnNormalizedImagesReceived(pgz::CNormalizedImagesResult* result);
    virtual void OnParsedResultsReceived(sjk::CParsedResult* result);
    // Called when a capture stops, so a filter can forget earlier images.
    virtual void ClearStatus();

    unsigned int GetFilteredResultItemTypes() const { return m_filteredResultItemTypes.load(); }
    const char* GetName() const { return m_name.c_str(); }
    // A null name keeps the current one.
    void SetName(const char* name);

protected:
    CCapturedResultFilter();

    // Derived classes assign it to choose their kinds.
    std::atomic<unsigned int> m_filteredResultItemTypes;

private:
    std::string m_name;
};

}  // namespace basic_structures
}  // namespace veltrosan
