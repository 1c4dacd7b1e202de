#pragma once

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {
namespace kjq {

// One format family's judge of a located zone. Classify looks at a working
// copy of the zone on the image; ExportResult writes what it found into the
// caller's zone and tells whether the format was found.
class VT_API SingleFormatClassifier : public VTObjectBase {
public:
    SingleFormatClassifier(VTMatrix* image, const KJQ_CodeArea& zone)
        : m_image(image), m_zone(zone.imageWidth, zone.imageHeight)
    {
        m_zone = zone;
    }
    ~SingleFormatClassifier() override = default;

    virtual void Classify() = 0;
    virtual bool ExportResult(KJQ_CodeArea& zone) = 0;
    virtual void VisualizeResult(VTMatrix* image) = 0;
    // Whether a classifier of zone for formats, on the same image, would
    // read just what this one read: its findings then hold for zone too.
    virtual bool ReadsAlike(const KJQ_CodeArea&, unsigned long long) const { return false; }

    const KJQ_CodeArea& GetZone() const { return m_zone; }

protected:
    VTMatrix* m_image;
    KJQ_CodeArea m_zone;
};

}  // namespace kjq
}  // namespace veltrosan
