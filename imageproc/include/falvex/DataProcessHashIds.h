#pragma once

#include <cstdint>
#include <string>

#include "falvex/DPTextureDetectResult.h"
#include "falvex/HashedText.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTLX_ColourConversionModeStruct.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// Hash ids of stage outputs. A stage's id derives from its input's id and its
// settings, so equal inputs under equal settings share an id and a stage that
// changes nothing keeps its input's id. An empty result means the stage
// produces nothing.

// "BKDR_" and the decimal hash of the bytes.
VT_API std::string GenerateHashId(const void* data, unsigned length);
VT_API std::string GenerateHashId(const std::string& text);
// GenerateHashId(start + rest) without joining them: below the sampled
// lengths the hash runs on from start's into rest. startHash is
// VTHashAlgorithm::RunBKDRHash(0, start), for a start many ids share.
VT_API std::string GenerateJoinedHashId(std::uint32_t startHash, const std::string& start, const std::string& rest);
// GenerateHashId(start + rest), then separator and the decimal number.
VT_API std::string GenerateJoinedHashId(const std::string& start, const std::string& rest, char separator, int number);
// GenerateHashId(start + rest), then tail, for a rest hashed where it was made.
VT_API std::string GenerateJoinedHashId(const std::string& start, const HashedText& rest, const std::string& tail);

VT_API std::string UpdateImageHashByColourConversionMode(const std::string& text,
                                                         const VTLX_ColourConversionModeStruct& mode, int channels);
VT_API std::string UpdateImageHashByGrayscaleTransformationMode(const std::string& text,
                                                                const VTLX_GrayscaleTransformationModeStruct& mode);
VT_API std::string UpdateImageHashByGrayscaleEnhancementMode(const std::string& text,
                                                             const VTLX_GrayscaleEnhancementModeStruct& mode);
VT_API std::string UpdateImageHashByBinarizationMode(const std::string& text, const VTLX_BinarizationModeStruct& mode);
VT_API std::string UpdateImageHashByScaleLevel(const std::string& text, int level);
VT_API std::string UpdateImageHashByTextureResult(const std::string& text, const DPTextureDetectResult& result);
VT_API std::string UpdateImageHashByTextureResultWithGrayscaleEnhancementMode(
    const std::string& text, const DPTextureDetectResult& result, const VTLX_GrayscaleEnhancementModeStruct& mode);

}  // namespace veltrosan
