#include "ostrune/IntermediateResultUnit.h"

#include <cstring>

#include "ostrune/TransformMatrix.h"

namespace veltrosan {
namespace intermediate_results {

namespace {

// Units copy their 3x3 matrices on every zone: a fixed length, copied in line.
void copyMatrix(const double* from, double* to)
{
    std::memcpy(to, from, 9 * sizeof(double));
}

}  // namespace

CIntermediateResultUnit::CIntermediateResultUnit() : m_hasHashId(false), m_hasOriginalImageHashId(false)
{
    InitTransformMatrix(m_firstMatrix);
    InitTransformMatrix(m_secondMatrix);
}

CIntermediateResultUnit::CIntermediateResultUnit(const CIntermediateResultUnit& other)
    : m_hasHashId(other.m_hasHashId),
      m_hashId(other.m_hashId),
      m_hasOriginalImageHashId(other.m_hasOriginalImageHashId),
      m_originalImageHashId(other.m_originalImageHashId),
      m_originalImageTag(other.m_originalImageTag ? other.m_originalImageTag->Clone() : nullptr)
{
    copyMatrix(other.m_firstMatrix, m_firstMatrix);
    copyMatrix(other.m_secondMatrix, m_secondMatrix);
}

CIntermediateResultUnit::~CIntermediateResultUnit() = default;

const char* CIntermediateResultUnit::GetHashId() const
{
    return m_hasHashId ? m_hashId.c_str() : nullptr;
}

const char* CIntermediateResultUnit::GetOriginalImageHashId() const
{
    return m_hasOriginalImageHashId ? m_originalImageHashId.c_str() : nullptr;
}

void CIntermediateResultUnit::SetHashId(const char* hashId)
{
    if (!hashId)
        return;
    m_hashId = hashId;
    m_hasHashId = true;
}

void CIntermediateResultUnit::SetOriginalImageHashId(const char* hashId)
{
    if (!hashId)
        return;
    m_originalImageHashId = hashId;
    m_hasOriginalImageHashId = true;
}

void CIntermediateResultUnit::SetHashId(const std::string& hashId)
{
    // Built whole and moved in: the set is the id's first, and a general
    // replace costs more than the text.
    m_hashId = ThreadKeptText(hashId.data(), hashId.size());
    m_hasHashId = true;
}

void CIntermediateResultUnit::SetOriginalImageHashId(const std::string& hashId)
{
    m_originalImageHashId = hashId;
    m_hasOriginalImageHashId = true;
}

void CIntermediateResultUnit::SetOriginalImageTag(const basic_structures::CImageTag* tag)
{
    if (tag)
        m_originalImageTag.reset(tag->Clone());
}

void CIntermediateResultUnit::SetTransformMatrix(TransformMatrixType type, const double matrix[9])
{
    if (!matrix)
        return;
    switch (type) {
    case TMT_FIRST_MATRIX:
        copyMatrix(matrix, m_firstMatrix);
        break;
    case TMT_FIRST_MATRIX_INVERSE:
        InvertMatrix3_3(matrix, m_firstMatrix);
        break;
    case TMT_SECOND_MATRIX:
        copyMatrix(matrix, m_secondMatrix);
        break;
    case TMT_SECOND_MATRIX_INVERSE:
        InvertMatrix3_3(matrix, m_secondMatrix);
        break;
    }
}

void CIntermediateResultUnit::GetTransformMatrix(TransformMatrixType type, double matrix[9]) const
{
    if (!matrix)
        return;
    switch (type) {
    case TMT_FIRST_MATRIX:
        copyMatrix(m_firstMatrix, matrix);
        break;
    case TMT_FIRST_MATRIX_INVERSE:
        InvertMatrix3_3(m_firstMatrix, matrix);
        break;
    case TMT_SECOND_MATRIX:
        copyMatrix(m_secondMatrix, matrix);
        break;
    case TMT_SECOND_MATRIX_INVERSE:
        InvertMatrix3_3(m_secondMatrix, matrix);
        break;
    }
}

}  // namespace intermediate_results
}  // namespace veltrosan
