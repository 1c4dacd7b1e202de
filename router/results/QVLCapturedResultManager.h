#pragma once

#include <map>
#include <string>

#include "QVLCapturedResultImp.h"
#include "falvex/SemanticProcessorGroup.h"
#include "ostrune/OriginalImageResultItem.h"
#include "ostrune/TargetROIDefEventListener.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTTaskOutput.h"

namespace veltrosan {
namespace zkr {

// Collects everything found in each image in flight into its captured
// result. Registered on every output definition of the template's graph;
// runs on the capture thread only.
class QVLCapturedResultManager : public TargetROIDefEventListener {
public:
    QVLCapturedResultManager() = default;
    virtual ~QVLCapturedResultManager() { CleanManager(); }
    QVLCapturedResultManager(const QVLCapturedResultManager&) = delete;
    QVLCapturedResultManager& operator=(const QVLCapturedResultManager&) = delete;

    void SetOutputRawImage(bool output) { m_outputRawImage = output; }
    void InitSemanticGroup(VTRef<SemanticProcessorGroup> group) { m_semanticGroup = std::move(group); }
    bool ExistSemanticProcessors() const;

    // Opens the image's captured result; its original-image item, when the
    // template outputs one (else null).
    basic_structures::COriginalImageResultItem* HandleOriginalImageLoadEvent(VTTaskOutput* firstOutput);
    // Adds the items of a completed output and, with semantic processors,
    // the items parsed from its barcodes and text lines. The event's data is
    // the loop's VTRef<VTTaskOutput>.
    void HandleTaskUnitOutputCompeleteEvent(TargetROIDefEvent* event) override;

    VTRef<QVLCapturedResultImp> GetCapturedResult(const std::string& hashId) const;
    void RemoveCapturedResult(const std::string& hashId);
    // Drops undelivered results, the semantic group and the flag.
    void CleanManager();

private:
    QVLCapturedResultImp* Open(VTRegionObject* region);

    std::map<std::string, VTRef<QVLCapturedResultImp>> m_capturedResults;
    VTRef<SemanticProcessorGroup> m_semanticGroup;
    bool m_outputRawImage = false;
};

}  // namespace zkr
}  // namespace veltrosan
