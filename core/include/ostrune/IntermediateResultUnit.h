#pragma once

#include <memory>
#include <string>

#include "ostrune/ImageTag.h"
#include "ostrune/IntermediateResultUnitType.h"
#include "ostrune/ThreadKeptText.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace intermediate_results {

// Public base of every published intermediate result: its hash id, the source
// image's hash id and tag, and two 3x3 transforms (row by row, identity at
// first). Concrete units are reference counted by the processing layer.
class VT_API CIntermediateResultUnit {
public:
    virtual ~CIntermediateResultUnit();

    virtual IntermediateResultUnitType GetType() const = 0;
    virtual CIntermediateResultUnit* Clone() const = 0;
    virtual void Retain() = 0;
    virtual void Release() = 0;

    // Null until set.
    const char* GetHashId() const;
    const char* GetOriginalImageHashId() const;
    // Null texts and tags change nothing; a tag is stored as its clone.
    void SetHashId(const char* hashId);
    void SetOriginalImageHashId(const char* hashId);
    // Ids kept as strings are copied without measuring them again.
    void SetHashId(const std::string& hashId);
    void SetOriginalImageHashId(const std::string& hashId);
    const basic_structures::CImageTag* GetOriginalImageTag() const { return m_originalImageTag.get(); }
    void SetOriginalImageTag(const basic_structures::CImageTag* tag);

    // An inverse of a singular matrix is never stored or written; types other
    // than the four of TransformMatrixType do nothing.
    void SetTransformMatrix(TransformMatrixType type, const double matrix[9]);
    void GetTransformMatrix(TransformMatrixType type, double matrix[9]) const;

protected:
    CIntermediateResultUnit();
    // Deep copy for Clone: texts, tag clone and both matrices.
    CIntermediateResultUnit(const CIntermediateResultUnit& other);
    CIntermediateResultUnit& operator=(const CIntermediateResultUnit&) = delete;

private:
    // Every zone names a few units, by ids joined from longer ones: they
    // are kept texts. Image ids are short enough to stay in the string.
    bool m_hasHashId;
    ThreadKeptText m_hashId;
    bool m_hasOriginalImageHashId;
    std::string m_originalImageHashId;
    std::unique_ptr<basic_structures::CImageTag> m_originalImageTag;
    double m_firstMatrix[9];
    double m_secondMatrix[9];
};

}  // namespace intermediate_results
}  // namespace veltrosan
