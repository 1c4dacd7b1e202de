/*
 * Plain functions that let callers holding only a general object reference drive the zone locator.
 * Each one first narrows the reference through Driver and falls back to a neutral result, such as
 * null, an empty zone or CC_None, when that fails. The pointers handed out lead into a verifier's
 * own fields, so they are good only while that verifier lives.
 */
#include "scanlocators/DirectScanEntries.h"

#include "scanlocators/KJQ_BarcodeZoneDirectScanLocator.h"

using veltrosan::VTRef;
using veltrosan::kjq::KJQ_BarcodeZoneDirectScanLocator;
using veltrosan::kjq::KJQ_CodeArea;
namespace entry = veltrosan::kjq::entry;

namespace {

// Gives null both for an empty reference and for an object of another class, so one test in each
// caller covers both.
KJQ_BarcodeZoneDirectScanLocator* Driver(const entry::ObjectRef& locator)
{
    return dynamic_cast<KJQ_BarcodeZoneDirectScanLocator*>(locator.get());
}

}  // namespace

void SetRestrictedArea(entry::ObjectRef locator, const entry::IntRuns& area)
{
    KJQ_BarcodeZoneDirectScanLocator* d = Driver(locator);
    if (d && d->hasQR)
        d->qrLocator->SetRestrictedAreas(&area);
}

entry::IntRuns* GetOneDRestrictedArea(entry::ObjectRef locator)
{
    KJQ_BarcodeZoneDirectScanLocator* d = Driver(locator);
    // Needs both formats: with one-dimensional codes enabled but PDF417 not, the result is null
    // although the verifier exists.
    return d && d->hasPDF417 && d->hasOneD ? &d->oneDLocator->restrictedAreas : nullptr;
}

entry::PointPairs* GetOneDDecodeDirectlyStartAndEndPts(entry::ObjectRef locator)
{
    KJQ_BarcodeZoneDirectScanLocator* d = Driver(locator);
    return d && d->oneDLocator ? &d->oneDLocator->directDecodeRowEnds : nullptr;
}

std::vector<int>* GetDMBoundarySearchDirections(entry::ObjectRef locator)
{
    KJQ_BarcodeZoneDirectScanLocator* d = Driver(locator);
    return d && d->dmLocator ? &d->dmLocator->boundarySearchDirections : nullptr;
}

void GetInitCodeAreaByCodeCharacter(entry::ObjectRef locator, int character, VTRef<KJQ_CodeArea>& zone)
{
    KJQ_BarcodeZoneDirectScanLocator* d = Driver(locator);
    // The caller's zone is overwritten in every case, so no zone of an earlier call survives a
    // failed lookup.
    zone = d ? d->GetInitCodeAreaByCodeCharacter(character) : VTRef<KJQ_CodeArea>();
}

void RotatedInitialization(entry::ObjectRef locator)
{
    if (KJQ_BarcodeZoneDirectScanLocator* d = Driver(locator))
        d->RotatedInitialization();
}

int CalcScanRowCodeCharacter(entry::ObjectRef locator, int row, int xFrom, int xTo, int pass)
{
    KJQ_BarcodeZoneDirectScanLocator* d = Driver(locator);
    return d ? d->CalcScanRowCodeCharacter(row, xFrom, xTo, pass != 0) : veltrosan::kjq::CC_None;
}
