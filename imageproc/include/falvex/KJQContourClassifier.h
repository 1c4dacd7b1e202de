#pragma once

#include <vector>

#include "falvex/CodeConnBlock.h"
#include "falvex/KJQ1DContourClassifier.h"
#include "falvex/KJQAztecContourClassifier.h"
#include "falvex/KJQDMContourClassifier.h"
#include "falvex/KJQDataBarContourClassifier.h"
#include "falvex/KJQMaxicodeContourClassifier.h"
#include "falvex/KJQPdf417ContourClassifier.h"
#include "falvex/KJQQRContourClassifier.h"
#include "falvex/KJQTableContourClassifier.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// Classifies every contour of a contour image in one pass for the requested
// barcode formats and stores the code blocks in the image's lists.
// Construction already writes the classification thresholds into the image.
class VT_API KJQContourClassifier : public VTObjectBase {
public:
    explicit KJQContourClassifier(VTContourImgBase* img);
    ~KJQContourClassifier() override;

    void ClassifyImgContours();
    // DataMatrix limits from the dominant character size; always true.
    bool GetMinDatamatrixSize(std::vector<ContourInfo>& records, int& minPointCount, int& minSide, int& minContour,
                              int& maxSize);

private:
    struct Slot;
    void ClassifyContour(int i, Slot& slot, bool& exit);
    void MakeOneDBlock(int i, CodeConnBlock& block);
    void MakeAztecBlock(int i, CodeConnBlock& block);

    VTContourImgBase* contourImg;
    KJQTableContourClassifier tableClassifier;
    KJQ1DContourClassifier oneDClassifier;
    KJQPdf417ContourClassifier pdf417Classifier;
    KJQAztecContourClassifier aztecClassifier;
    KJQQRContourClassifier qrClassifier;
    KJQDMContourClassifier dmClassifier;
    KJQMaxicodeContourClassifier maxicodeClassifier;
    KJQDataBarContourClassifier dataBarClassifier;
    VTRef<VTObjectBase> textDetection;
};

// Longest first.
VT_API bool sortConnBlockByLenght(CodeConnBlock a, CodeConnBlock b);
// Signed distance of p from the line a -> b.
VT_API double distancePointToLine(VTPoint_<int> a, VTPoint_<int> b, VTPoint_<int> p);

}  // namespace kjq
}  // namespace veltrosan
