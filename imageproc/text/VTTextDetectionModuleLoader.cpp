/*
 * Exposes the text detection object through a table of function pointers. A caller holds the
 * object as a plain base reference; each KJQ_ method checks its pointer and forwards to a free
 * function, which casts the reference back and calls the matching method. Init fills the table
 * once under a lock, and the shared instance runs it in its constructor. Where a value is
 * returned, a missing pointer and a reference of the wrong type give the same fallback, -1 or
 * null.
 */
#include "falvex/VTTextDetectionModuleLoader.h"

#include <opencv2/core.hpp>

#include "falvex/VTContourImg.h"
#include "falvex/VTTextDetection.h"
#include "ostrune/SyncObject.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

// The cast yields null for an empty reference as well as for an object of another type, so the one
// test in each wrapper covers both.
VTTextDetection* Detection(const VTRef<VTObjectBase>& ref)
{
    return dynamic_cast<VTTextDetection*>(ref.get());
}

// Runs one detection step; an OpenCV failure inside it is logged and ends
// the step, keeping what it built, so no exception leaves the library.
template <typename Step>
void Guarded(const char* name, Step step)
{
    try {
        step();
    } catch (const cv::Exception& e) {
        // The level is asked first, so nothing is written when text logging at level 1 is off.
        if (VTLog::m_instance.AllowLogging(1, kLogModeText))
            VTLog::m_instance.WriteTextLog(1, "%s failed: %s", name, e.what());
    }
}

}  // namespace

// Replaces whatever the reference held before with a new detection built on the given image. The
// other functions do nothing useful until this has been called.
void InitTextDetection(VTRef<VTObjectBase>& ref, VTContourImgBase* img)
{
    ref.reset(new VTTextDetection(img));
}

void TextDetection_PretreatmentCharContour(VTRef<VTObjectBase> ref)
{
    if (VTTextDetection* d = Detection(ref))
        Guarded("PretreatmentCharContour", [d] { d->PretreatmentCharContour(); });
}

// The records are captured by reference, which works because the step runs before this function
// returns. Changes the detection makes to them reach the caller even if the step ends early.
void TextDetection_StatisticDirectionOfCharContours(VTRef<VTObjectBase> ref, std::vector<ContourInfo>& records)
{
    if (VTTextDetection* d = Detection(ref))
        Guarded("StatisticDirectionOfCharContours", [d, &records] { d->StatisticDirectionOfCharContours(records); });
}

// Called directly, without the OpenCV guard used for the heavier steps.
void TextDetection_ResetCharInfo(VTRef<VTObjectBase> ref)
{
    if (VTTextDetection* d = Detection(ref))
        d->ResetCharInfo();
}

void TextDetection_ProtectedOneDContour(VTRef<VTObjectBase> ref, std::vector<ContourInfo>& records, char* mask)
{
    if (VTTextDetection* d = Detection(ref))
        Guarded("ProtectedOneDContour", [&] { d->ProtectedOneDContour(records, mask); });
}

// The second argument is fixed to false here, so callers of the table cannot choose it.
void TextDetection_ExtendCharString(VTRef<VTObjectBase> ref, char* mask)
{
    if (VTTextDetection* d = Detection(ref))
        Guarded("ExtendCharString", [&] { d->ExtendCharString(mask, false); });
}

// The flag is passed on as the vertical switch: true looks for upright strokes, false for level
// ones.
void TextDetection_FilterUnderLineChar(VTRef<VTObjectBase> ref, char* mask, bool flag)
{
    if (VTTextDetection* d = Detection(ref))
        Guarded("FilterUnderLineChar", [&] { d->FilterUnderLineChar(mask, flag); });
}

// A result of -1 can mean that the reference holds no detection, so callers have to test for it
// before using the value as a length.
int TextDetection_GetPeakCharLenght(VTRef<VTObjectBase> ref)
{
    VTTextDetection* d = Detection(ref);
    return d ? d->GetPeakCharLenght() : -1;
}

int TextDetection_GetCharBlockPretreatmentCode(VTRef<VTObjectBase> ref)
{
    VTTextDetection* d = Detection(ref);
    return d ? d->GetCharBlockPretreatmentCode() : -1;
}

int TextDetection_GetPeakCharWidth(VTRef<VTObjectBase> ref)
{
    VTTextDetection* d = Detection(ref);
    return d ? d->GetPeakCharWidth() : -1;
}

int TextDetection_GetPeakCharHeight(VTRef<VTObjectBase> ref)
{
    VTTextDetection* d = Detection(ref);
    return d ? d->GetPeakCharHeight() : -1;
}

// Hands out the pointer the detection returns, with no copy made here; null means there is no
// detection.
std::vector<int>* TextDetection_GetCharIdxSet(VTRef<VTObjectBase> ref)
{
    VTTextDetection* d = Detection(ref);
    return d ? d->GetCharIdxSet() : nullptr;
}

// Without a detection the output pointer is not written, so the caller should set it to null
// beforehand to be able to tell.
void TextDetection_GetOuterRectSet(VTRef<VTObjectBase> ref, std::vector<VTRect_<int>>** out)
{
    if (VTTextDetection* d = Detection(ref))
        *out = d->GetOuterRectSet();
}

int TextDetection_GetCharStringAngleRange(VTRef<VTObjectBase> ref)
{
    VTTextDetection* d = Detection(ref);
    return d ? d->GetCharStringAngleRange() : -1;
}

int TextDetection_GetCharStringIsHor(VTRef<VTObjectBase> ref)
{
    VTTextDetection* d = Detection(ref);
    return d ? d->GetCharStringIsHor() : -1;
}

int TextDetection_GetMostCharAngle(VTRef<VTObjectBase> ref)
{
    VTTextDetection* d = Detection(ref);
    return d ? d->GetMostCharAngle() : -1;
}

// The output is assigned in every case. Without a detection or an image it becomes an empty
// reference, so an index from an earlier call is not left behind.
void TextDetection_GetContourSpatialIndex(VTRef<VTObjectBase> ref, VTRef<VTSpatialIndexOfContours>& out)
{
    VTTextDetection* d = Detection(ref);
    VTContourImgBase* img = d ? d->GetContourImg() : nullptr;
    out = img ? img->GetSpatialIndexOfContours() : VTRef<VTSpatialIndexOfContours>();
}

// The record is passed by reference, so the caller's own record is the one examined.
void TextDetection_VerifyStickyText(VTRef<VTObjectBase> ref, ContourInfo& record)
{
    if (VTTextDetection* d = Detection(ref))
        d->VerifyStickyText(record);
}

namespace kjq {

// Built during static initialisation, so code that runs in other static constructors may come
// before it.
VTTextDetectionModuleLoader VTTextDetectionModuleLoader::m_Instance;

VTTextDetectionModuleLoader::VTTextDetectionModuleLoader()
{
    Init();
}

// Can be called again at no cost: the acquire load pairs with the release store at the end, so a
// thread that sees true also sees the filled pointers and skips the lock.
void VTTextDetectionModuleLoader::Init()
{
    if (m_loaded.load(std::memory_order_acquire))
        return;
    // The loader is its own lock object, which holds back a second thread while the first one
    // fills the table.
    VTAutoLock<SyncObject> hold(*this);
    // Another thread may have finished while this one waited. A relaxed load is enough here
    // because the lock already gives the order.
    if (m_loaded.load(std::memory_order_relaxed))
        return;
    m_InitTextDetection = &InitTextDetection;
    m_PretreatmentCharContour = &TextDetection_PretreatmentCharContour;
    m_StatisticDirectionOfCharContours = &TextDetection_StatisticDirectionOfCharContours;
    m_ResetCharInfo = &TextDetection_ResetCharInfo;
    m_ProtectedOneDContour = &TextDetection_ProtectedOneDContour;
    m_ExtendCharString = &TextDetection_ExtendCharString;
    m_FilterUnderLineChar = &TextDetection_FilterUnderLineChar;
    m_GetPeakCharLenght = &TextDetection_GetPeakCharLenght;
    m_GetCharBlockPretreatmentCode = &TextDetection_GetCharBlockPretreatmentCode;
    m_GetPeakCharWidth = &TextDetection_GetPeakCharWidth;
    m_GetPeakCharHeight = &TextDetection_GetPeakCharHeight;
    m_GetCharIdxSet = &TextDetection_GetCharIdxSet;
    m_GetOuterRectSet = &TextDetection_GetOuterRectSet;
    m_GetCharStringAngleRange = &TextDetection_GetCharStringAngleRange;
    m_GetCharStringIsHor = &TextDetection_GetCharStringIsHor;
    m_GetMostCharAngle = &TextDetection_GetMostCharAngle;
    m_GetContourSpatialIndex = &TextDetection_GetContourSpatialIndex;
    m_VerifyStickyText = &TextDetection_VerifyStickyText;
    // Has to stay the last step. Set any earlier, it would let another thread pass the first test
    // and read pointers that are still empty.
    m_loaded.store(true, std::memory_order_release);
}

// Takes the concrete image type, while the table entry takes its base, so the pointer is converted
// on the way.
void VTTextDetectionModuleLoader::KJQ_InitTextDetection(VTRef<VTObjectBase>& ref, VTContourImg* img)
{
    if (m_InitTextDetection)
        m_InitTextDetection(ref, img);
}

void VTTextDetectionModuleLoader::KJQ_TextDetection_PretreatmentCharContour(VTRef<VTObjectBase> ref)
{
    if (m_PretreatmentCharContour)
        m_PretreatmentCharContour(ref);
}

void VTTextDetectionModuleLoader::KJQ_TextDetection_StatisticDirectionOfCharContours(
    VTRef<VTObjectBase> ref, std::vector<ContourInfo>& records)
{
    if (m_StatisticDirectionOfCharContours)
        m_StatisticDirectionOfCharContours(ref, records);
}

void VTTextDetectionModuleLoader::KJQ_TextDetection_ResetCharInfo(VTRef<VTObjectBase> ref)
{
    if (m_ResetCharInfo)
        m_ResetCharInfo(ref);
}

// The mask is passed as a bare pointer with no length, so the caller has to give it one entry for
// each outer contour index.
void VTTextDetectionModuleLoader::KJQ_TextDetection_ProtectedOneDContour(VTRef<VTObjectBase> ref,
                                                                         std::vector<ContourInfo>& records,
                                                                         char* mask)
{
    if (m_ProtectedOneDContour)
        m_ProtectedOneDContour(ref, records, mask);
}

void VTTextDetectionModuleLoader::KJQ_TextDetection_ExtendCharString(VTRef<VTObjectBase> ref, char* mask)
{
    if (m_ExtendCharString)
        m_ExtendCharString(ref, mask);
}

void VTTextDetectionModuleLoader::KJQ_TextDetection_FilterUnderLineChar(VTRef<VTObjectBase> ref, char* mask,
                                                                        bool flag)
{
    if (m_FilterUnderLineChar)
        m_FilterUnderLineChar(ref, mask, flag);
}

// The fallback equals the one of the bound function, so a caller cannot tell an empty table from
// an empty reference.
int VTTextDetectionModuleLoader::KJQ_TextDetection_GetPeakCharLenght(VTRef<VTObjectBase> ref)
{
    return m_GetPeakCharLenght ? m_GetPeakCharLenght(ref) : -1;
}

int VTTextDetectionModuleLoader::KJQ_TextDetection_GetCharBlockPretreatmentCode(VTRef<VTObjectBase> ref)
{
    return m_GetCharBlockPretreatmentCode ? m_GetCharBlockPretreatmentCode(ref) : -1;
}

int VTTextDetectionModuleLoader::KJQ_TextDetection_GetPeakCharWidth(VTRef<VTObjectBase> ref)
{
    return m_GetPeakCharWidth ? m_GetPeakCharWidth(ref) : -1;
}

int VTTextDetectionModuleLoader::KJQ_TextDetection_GetPeakCharHeight(VTRef<VTObjectBase> ref)
{
    return m_GetPeakCharHeight ? m_GetPeakCharHeight(ref) : -1;
}

// Callers must be ready for null, either from an empty table or from the bound function.
std::vector<int>* VTTextDetectionModuleLoader::KJQ_TextDetection_GetCharIdxSet(VTRef<VTObjectBase> ref)
{
    return m_GetCharIdxSet ? m_GetCharIdxSet(ref) : nullptr;
}

// With an empty table the output pointer is left as it was, just as when the reference holds no
// detection.
void VTTextDetectionModuleLoader::KJQ_TextDetection_GetOuterRectSet(VTRef<VTObjectBase> ref,
                                                                    std::vector<VTRect_<int>>** out)
{
    if (m_GetOuterRectSet)
        m_GetOuterRectSet(ref, out);
}

int VTTextDetectionModuleLoader::KJQ_TextDetection_GetCharStringAngleRange(VTRef<VTObjectBase> ref)
{
    return m_GetCharStringAngleRange ? m_GetCharStringAngleRange(ref) : -1;
}

int VTTextDetectionModuleLoader::KJQ_TextDetection_GetCharStringIsHor(VTRef<VTObjectBase> ref)
{
    return m_GetCharStringIsHor ? m_GetCharStringIsHor(ref) : -1;
}

int VTTextDetectionModuleLoader::KJQ_TextDetection_GetMostCharAngle(VTRef<VTObjectBase> ref)
{
    return m_GetMostCharAngle ? m_GetMostCharAngle(ref) : -1;
}

// Differs from the bound function in one case: with an empty table the output keeps its old value
// instead of being emptied.
void VTTextDetectionModuleLoader::KJQ_TextDetection_GetContourSpatialIndex(VTRef<VTObjectBase> ref,
                                                                           VTRef<VTSpatialIndexOfContours>& out)
{
    if (m_GetContourSpatialIndex)
        m_GetContourSpatialIndex(ref, out);
}

void VTTextDetectionModuleLoader::KJQ_TextDetection_VerifyStickyText(VTRef<VTObjectBase> ref, ContourInfo& record)
{
    if (m_VerifyStickyText)
        m_VerifyStickyText(ref, record);
}

}  // namespace kjq
}  // namespace veltrosan
