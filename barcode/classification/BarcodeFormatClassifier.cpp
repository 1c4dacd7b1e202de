/*
 * Narrows a zone's candidate formats by running a classifier for each bit set both in the caller's
 * container and in the zone. Classify empties the slots, turns away badly shaped quadrilaterals,
 * then goes through the slots in table order, and a classifier exports into the zone before the
 * next slot is looked at. The zone's mask is read anew for each slot, so an export that changes it
 * decides which later families still run.
 */
#include "classification/BarcodeFormatClassifier.h"

#include "classification/AztecCodeClassifier.h"
#include "classification/DataBarClassifier.h"
#include "classification/DataMatrixClassifier.h"
#include "classification/OneDBarcodeClassifier.h"
#include "classification/PDF417Classifier.h"
#include "classification/QRCodeClassifier.h"

namespace veltrosan {
namespace kjq {

// The position here is also the slot index in m_classifiers and m_lastRun, so reordering changes
// both the run order and what GetClassifier returns for a slot.
const int BarcodeFormatClassifier::SUPPORTED_FORMATS[kSlotCount] = {
    LBF_ONED, LBF_PDF417, LBF_DATAMATRIX, LBF_AZTEC, LBF_QR_CODE, LBF_GS1_DATABAR,
};

VTRef<SingleFormatClassifier> CreateClassifier(VTMatrix* image, KJQ_LocatedBarcodeFormat format, KJQ_CodeArea& zone,
                                               unsigned long long formats, VT_TaskSettingBase* setting)
{
    switch (format) {
    case LBF_ONED: return MakeRef<OneDBarcodeClassifier>(image, zone, formats);
    case LBF_PDF417: return MakeRef<PDF417Classifier>(image, zone);
    case LBF_AZTEC: return MakeRef<AztecCodeClassifier>(image, zone);
    case LBF_QR_CODE: return MakeRef<QRCodeClassifier>(image, zone, setting);
    case LBF_GS1_DATABAR: return MakeRef<DataBarClassifier>(image, zone, formats);
    case LBF_DATAMATRIX: return MakeRef<DataMatrixClassifier>(image, zone, setting);
    default: return nullptr;
    }
}

namespace {

// Convex, no edge over twice its opposite, no two adjacent edges collinear.
bool IsShapeClassifiable(const KJQ_CodeArea& zone)
{
    if (!zone.IsConvex())
        return false;
    // Each edge is tested against its opposite in both roles, so either may be the longer: 100
    // against 45 fails (100 > 90), 100 against 50 passes.
    for (int k = 0; k < 4; ++k) {
        const float length = zone.GetEdge(k).GetRealLength();
        const float opposite = zone.GetEdge((k + 2) % 4).GetRealLength();
        if (length > 2.0f * opposite)
            return false;
    }
    for (int k = 0; k < 4; ++k)
        if (zone.GetEdge(k).CalcVectorCrossProductOfTwoLines(zone.GetEdge((k + 1) % 4)) == 0)
            return false;
    return true;
}

}  // namespace

BarcodeFormatClassifier::BarcodeFormatClassifier(VTMatrix* image, KJQ_CodeArea* zone, unsigned long long formats,
                                                 VT_TaskSettingBase* setting, ClassifierFactory factory)
    : m_image(image), m_zone(zone), m_formats(formats), m_setting(setting), m_factory(factory)
{
}

BarcodeFormatClassifier::~BarcodeFormatClassifier()
{
    for (int i = kSlotCount - 1; i >= 0; --i) {
        m_classifiers[i].reset();
        m_lastRun[i].reset();
    }
}

// Leaves m_lastRun alone, or Classify would have nothing to reuse.
void BarcodeFormatClassifier::Initialize()
{
    for (auto& slot : m_classifiers)
        slot.reset();
}

void BarcodeFormatClassifier::Classify(BarcodeFormatContainer container)
{
    Initialize();
    if (!m_zone)
        return;
    if (!IsShapeClassifiable(*m_zone)) {
        m_zone->formatContainer.locatedType = 0;
        return;
    }
    for (int i = 0; i < kSlotCount; ++i) {
        const int format = SUPPORTED_FORMATS[i];
        if ((container.locatedType & format) == 0 || (m_zone->formatContainer.locatedType & format) == 0)
            continue;
        VTRef<SingleFormatClassifier>& last = m_lastRun[i];
        // Reading alike saves the classification, but the zone still needs the findings written
        // into it. Without KeepFindings last stays null and the family is classified anew.
        if (last && last->ReadsAlike(*m_zone, m_formats)) {
            m_classifiers[i] = last;
            last->ExportResult(*m_zone);
            continue;
        }
        m_classifiers[i] =
            m_factory(m_image, static_cast<KJQ_LocatedBarcodeFormat>(format), *m_zone, m_formats, m_setting);
        // The answer only tells whether the format was found; the zone holds
        // the rest.
        if (m_classifiers[i])
            ExecuteSingleFormatClassifier(*m_classifiers[i]);
        if (m_keepFindings)
            last = m_classifiers[i];
    }
}

// Needs a non-null zone: Classify returns early without one, a direct caller has to see to it.
bool BarcodeFormatClassifier::ExecuteSingleFormatClassifier(SingleFormatClassifier& classifier)
{
    classifier.Classify();
    return classifier.ExportResult(*m_zone);
}

}  // namespace kjq
}  // namespace veltrosan
