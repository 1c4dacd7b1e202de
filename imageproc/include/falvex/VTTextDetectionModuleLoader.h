/*
 * Declares the entry functions of text detection and a table class that holds one function pointer
 * and one forwarding wrapper for each of them. A caller takes the shared table from its static
 * accessor, obtains a detector handle through the init wrapper, and passes that handle to the
 * other wrappers, which go through their slots. The detector's state travels in the handle; the
 * table itself keeps only the pointers and an atomic loaded flag.
 */
#pragma once

#include <atomic>
#include <vector>

#include "falvex/ContourInfo.h"
#include "falvex/VTSpatialIndexOfContours.h"
#include "ostrune/VTModuleLoaderBase.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRect.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Only pointers to these two classes appear here, so incomplete types suffice. Code that converts
// one pointer to the other as its base needs the full definitions.
class VTContourImgBase;
class VTContourImg;

// Entry functions of text detection; ref holds a VTTextDetection.
VT_API void InitTextDetection(VTRef<VTObjectBase>& ref, VTContourImgBase* img);
// From here on the handle is passed by value, so an entry can work on the object but cannot reseat
// the caller's handle; only InitTextDetection can.
VT_API void TextDetection_PretreatmentCharContour(VTRef<VTObjectBase> ref);
VT_API void TextDetection_StatisticDirectionOfCharContours(VTRef<VTObjectBase> ref, std::vector<ContourInfo>& records);
VT_API void TextDetection_ResetCharInfo(VTRef<VTObjectBase> ref);
// The mask arrives without a length, so its size cannot be checked from the arguments; the caller
// has to provide a large enough buffer.
VT_API void TextDetection_ProtectedOneDContour(VTRef<VTObjectBase> ref, std::vector<ContourInfo>& records, char* mask);
VT_API void TextDetection_ExtendCharString(VTRef<VTObjectBase> ref, char* mask);
VT_API void TextDetection_FilterUnderLineChar(VTRef<VTObjectBase> ref, char* mask, bool flag);
VT_API int TextDetection_GetPeakCharLenght(VTRef<VTObjectBase> ref);
VT_API int TextDetection_GetCharBlockPretreatmentCode(VTRef<VTObjectBase> ref);
VT_API int TextDetection_GetPeakCharWidth(VTRef<VTObjectBase> ref);
VT_API int TextDetection_GetPeakCharHeight(VTRef<VTObjectBase> ref);
VT_API std::vector<int>* TextDetection_GetCharIdxSet(VTRef<VTObjectBase> ref);
VT_API void TextDetection_GetOuterRectSet(VTRef<VTObjectBase> ref, std::vector<VTRect_<int>>** out);
VT_API int TextDetection_GetCharStringAngleRange(VTRef<VTObjectBase> ref);
VT_API int TextDetection_GetCharStringIsHor(VTRef<VTObjectBase> ref);
VT_API int TextDetection_GetMostCharAngle(VTRef<VTObjectBase> ref);
VT_API void TextDetection_GetContourSpatialIndex(VTRef<VTObjectBase> ref, VTRef<VTSpatialIndexOfContours>& out);
VT_API void TextDetection_VerifyStickyText(VTRef<VTObjectBase> ref, ContourInfo& record);

namespace kjq {

// The table through which text removal, the contour classifier and the
// line-set process reach text detection. It holds functions of this
// library and is filled when the library is loaded, so what a caller gets
// never depends on which stage ran first.
class VT_API VTTextDetectionModuleLoader : public VTModuleLoaderBase {
public:
    VTTextDetectionModuleLoader();
    // The slots are plain function pointers that own nothing, so they need no release.
    ~VTTextDetectionModuleLoader() override = default;
    // Returns the static member as it stands; the call neither creates the table nor fills it.
    static VTTextDetectionModuleLoader& GetInstance() { return m_Instance; }
    // Fills the slots once; later calls change nothing.
    void Init();

    // Wrappers: an empty slot does nothing; the four size queries then give -1.
    void KJQ_InitTextDetection(VTRef<VTObjectBase>& ref, VTContourImg* img);
    void KJQ_TextDetection_PretreatmentCharContour(VTRef<VTObjectBase> ref);
    void KJQ_TextDetection_StatisticDirectionOfCharContours(VTRef<VTObjectBase> ref,
                                                            std::vector<ContourInfo>& records);
    void KJQ_TextDetection_ResetCharInfo(VTRef<VTObjectBase> ref);
    void KJQ_TextDetection_ProtectedOneDContour(VTRef<VTObjectBase> ref, std::vector<ContourInfo>& records,
                                                char* mask);
    void KJQ_TextDetection_ExtendCharString(VTRef<VTObjectBase> ref, char* mask);
    void KJQ_TextDetection_FilterUnderLineChar(VTRef<VTObjectBase> ref, char* mask, bool flag);
    int KJQ_TextDetection_GetPeakCharLenght(VTRef<VTObjectBase> ref);
    int KJQ_TextDetection_GetCharBlockPretreatmentCode(VTRef<VTObjectBase> ref);
    // An unfilled slot also yields -1, so test for a negative value before using the result as a
    // size.
    int KJQ_TextDetection_GetPeakCharWidth(VTRef<VTObjectBase> ref);
    int KJQ_TextDetection_GetPeakCharHeight(VTRef<VTObjectBase> ref);
    std::vector<int>* KJQ_TextDetection_GetCharIdxSet(VTRef<VTObjectBase> ref);
    // With an empty slot out is not written, so set the pointer to null before the call to be able
    // to tell.
    void KJQ_TextDetection_GetOuterRectSet(VTRef<VTObjectBase> ref, std::vector<VTRect_<int>>** out);
    int KJQ_TextDetection_GetCharStringAngleRange(VTRef<VTObjectBase> ref);
    int KJQ_TextDetection_GetCharStringIsHor(VTRef<VTObjectBase> ref);
    int KJQ_TextDetection_GetMostCharAngle(VTRef<VTObjectBase> ref);
    // With an empty slot out keeps whatever it referred to before.
    void KJQ_TextDetection_GetContourSpatialIndex(VTRef<VTObjectBase> ref, VTRef<VTSpatialIndexOfContours>& out);
    void KJQ_TextDetection_VerifyStickyText(VTRef<VTObjectBase> ref, ContourInfo& record);

    // The acquire load makes slot writes visible to a thread that reads true, provided they
    // precede a release store of the flag; a relaxed load would lose that ordering.
    bool IsLoaded() const { return m_loaded.load(std::memory_order_acquire); }

private:
    static VTTextDetectionModuleLoader m_Instance;
    // The atomic member also makes the class non-copyable, so callers must bind the instance by
    // reference.
    std::atomic<bool> m_loaded{false};

    // Taking each slot's type from the function's declaration keeps the two in step when a
    // signature changes. It also means an entry function cannot be overloaded, since decltype of
    // its address would then be ambiguous.
    decltype(&::veltrosan::InitTextDetection) m_InitTextDetection = nullptr;
    decltype(&TextDetection_PretreatmentCharContour) m_PretreatmentCharContour = nullptr;
    decltype(&TextDetection_StatisticDirectionOfCharContours) m_StatisticDirectionOfCharContours = nullptr;
    decltype(&TextDetection_ResetCharInfo) m_ResetCharInfo = nullptr;
    decltype(&TextDetection_ProtectedOneDContour) m_ProtectedOneDContour = nullptr;
    decltype(&TextDetection_ExtendCharString) m_ExtendCharString = nullptr;
    decltype(&TextDetection_FilterUnderLineChar) m_FilterUnderLineChar = nullptr;
    // For example, this type resolves to int (*)(VTRef<VTObjectBase>).
    decltype(&TextDetection_GetPeakCharLenght) m_GetPeakCharLenght = nullptr;
    decltype(&TextDetection_GetCharBlockPretreatmentCode) m_GetCharBlockPretreatmentCode = nullptr;
    decltype(&TextDetection_GetPeakCharWidth) m_GetPeakCharWidth = nullptr;
    decltype(&TextDetection_GetPeakCharHeight) m_GetPeakCharHeight = nullptr;
    decltype(&TextDetection_GetCharIdxSet) m_GetCharIdxSet = nullptr;
    decltype(&TextDetection_GetOuterRectSet) m_GetOuterRectSet = nullptr;
    decltype(&TextDetection_GetCharStringAngleRange) m_GetCharStringAngleRange = nullptr;
    decltype(&TextDetection_GetCharStringIsHor) m_GetCharStringIsHor = nullptr;
    decltype(&TextDetection_GetMostCharAngle) m_GetMostCharAngle = nullptr;
    decltype(&TextDetection_GetContourSpatialIndex) m_GetContourSpatialIndex = nullptr;
    // A new entry needs its declaration, a wrapper, a slot and an assignment in Init; the null
    // default is what lets a wrapper recognise a slot that was not filled.
    decltype(&TextDetection_VerifyStickyText) m_VerifyStickyText = nullptr;
};

}  // namespace kjq
}  // namespace veltrosan
