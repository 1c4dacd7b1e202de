#pragma once

#include "falvex/KJQContourClassifier.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTSpatialIndexOfContours.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// Finds the printed text of a binary image and takes it out of the way of
// barcode search: turns the image level when the text runs at a slant,
// erases the character strings from a copy of the binary image and counts
// text blocks into the line spatial index. Text detection is reached
// through the text detection entry table only.
class VT_API KJQTextFilter : public VTObjectBase {
public:
    explicit KJQTextFilter(const VTRef<VTContourImg>& contourImage);
    ~KJQTextFilter() override;
    KJQTextFilter(const KJQTextFilter&) = delete;
    KJQTextFilter& operator=(const KJQTextFilter&) = delete;

    // The current contour image in every case; a new one when the image was
    // turned, whose rotation matrix then lands in rotation.
    VTRef<VTContourImg> ExecuteTextFilter(int protectBars, VTRef<VTMatrix>& rotation);
    // The binary image without its text (the image itself when nothing is
    // erased); with protectBars 1 one-dimensional bars stay.
    VTRef<VTMatrix> RemoveText(int protectBars);
    void RotateImg(int angle, VTRef<VTMatrix>& rotation);
    // Once until ResetCharInfo.
    void InsertTextBlockToLineSpatialIndex();
    void InitContourSpatialIndex();
    void ResetCharInfo();

    const VTRef<VTContourImg>& GetContourImg() const { return contourImage; }
    const VTRef<VTObjectBase>& GetTextDetection() const { return textDetection; }
    const VTRef<VTMatrix>& GetTextRemovedImage() const { return textRemovedImage; }

private:
    void AppendCandidateBoxes();

    bool blocksInserted = false;
    VTRef<VTContourImg> contourImage;
    VTRef<VTContourImg> classifiedImage;  // the image the classifier was made on; outlives it
    KJQContourClassifier classifier;
    VTRef<VTObjectBase> textDetection;
    VTRef<VTSpatialIndexOfContours> contourIndex;
    VTRef<VTMatrix> textRemovedImage;
};

}  // namespace kjq
}  // namespace veltrosan
