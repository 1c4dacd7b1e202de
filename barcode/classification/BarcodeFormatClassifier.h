#pragma once

#include <cstdint>

#include "api/KJQ_CodeArea.h"
#include "classification/SingleFormatClassifier.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_TaskSettingBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// A new classifier for one located-format bit, or null for a bit without one.
VT_API VTRef<SingleFormatClassifier> CreateClassifier(VTMatrix* image, KJQ_LocatedBarcodeFormat format,
                                                      KJQ_CodeArea& zone, unsigned long long formats,
                                                      VT_TaskSettingBase* setting);

// Confirms or rejects a zone's candidate formats: after shape checks on its
// quadrilateral, one classifier per candidate family runs on the image and
// writes its findings into the zone. The classifiers stay in their slots
// until the next Classify so callers may look at them.
class VT_API BarcodeFormatClassifier : public VTObjectBase {
public:
    static constexpr int kSlotCount = 6;
    // The families with classifiers, in the order they run.
    static const int SUPPORTED_FORMATS[kSlotCount];

    using ClassifierFactory = VTRef<SingleFormatClassifier> (*)(VTMatrix*, KJQ_LocatedBarcodeFormat, KJQ_CodeArea&,
                                                                unsigned long long, VT_TaskSettingBase*);

    // image and zone are not owned; the classifiers write into zone. factory
    // replaces CreateClassifier (tests observe the dispatch through it).
    BarcodeFormatClassifier(VTMatrix* image, KJQ_CodeArea* zone, unsigned long long formats,
                            VT_TaskSettingBase* setting, ClassifierFactory factory = &CreateClassifier);
    ~BarcodeFormatClassifier() override;

    // The image does not change while the classifier lives: a family whose
    // last classifier would read the same again is not classified again,
    // that classifier's findings are exported anew.
    void KeepFindings() { m_keepFindings = true; }

    void Initialize();
    void Classify(BarcodeFormatContainer container);
    bool ExecuteSingleFormatClassifier(SingleFormatClassifier& classifier);

    SingleFormatClassifier* GetClassifier(int slot) const { return m_classifiers[slot].get(); }

private:
    VTMatrix* m_image;
    KJQ_CodeArea* m_zone;
    unsigned long long m_formats;
    VT_TaskSettingBase* m_setting;
    VTRef<SingleFormatClassifier> m_classifiers[kSlotCount];
    // The last classifier run in each slot, while findings are kept.
    VTRef<SingleFormatClassifier> m_lastRun[kSlotCount];
    ClassifierFactory m_factory;
    bool m_keepFindings = false;
};

}  // namespace kjq
}  // namespace veltrosan
