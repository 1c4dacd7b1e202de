#include "ostrune/ImageTag.h"

namespace veltrosan {
namespace basic_structures {

CImageTag::CImageTag() : m_imageId(-1), m_captureDistanceMode(ICDM_NEAR) {}

CImageTag::~CImageTag() = default;

}  // namespace basic_structures
}  // namespace veltrosan
