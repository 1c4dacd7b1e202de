#pragma once

#include <atomic>
#include <string>

#include "ostrune/CapturedResultItemType.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

// Application callbacks for finished results. The router calls a kind's
// callback only while its bit is set in GetObservedResultItemTypes(); the
// default callbacks clear their own bit, so a kind whose callback is not
// overridden is offered once and then no more.
class VT_API CCapturedResultReceiver {
public:
    virtual ~CCapturedResultReceiver();

    virtual void OnCapturedResultReceived(CCapturedResult* result);
    virtual void OnOriginalImageResultReceived(COriginalImageResultItem* item);
    virtual void OnDecodedBarcodesReceived(kjq::CDecodedBarcodesResult* result);
    virtual void OnRecognizedTextLinesReceived(lvz::CRecognizedTextLinesResult* result);
    virtual void OnDetectedQuadsReceived(pgz::CDetectedQuadsResult* result);
    virtual void OnNormalizedImagesReceived(pgz::CNormalizedImagesResult* result);
    virtual void OnParsedResultsReceived(sjk::CParsedResult* result);

    unsigned int GetObservedResultItemTypes() const { return m_observedResultItemTypes.load(); }
    const char* GetName() const { return m_name.c_str(); }
    // A null name keeps the current one.
    void SetName(const char* name);

protected:
    CCapturedResultReceiver();

    // Derived classes assign it to choose their kinds.
    std::atomic<unsigned int> m_observedResultItemTypes;

private:
    std::string m_name;
};

}  // namespace basic_structures
}  // namespace veltrosan
