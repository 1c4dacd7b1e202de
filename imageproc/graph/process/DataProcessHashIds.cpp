/*
 * Builds the text ids that tell images apart by the chain of steps that made them. Each update
 * function takes the id of the input image and mixes in a mode, scale or stripe result; a step
 * that counts as leaving the pixels alone returns the id unchanged. The colour and binarization
 * updates answer an unsupported mode with an empty id. The joined variants hash short pieces one
 * after another, without building the whole text first.
 */
#include "falvex/DataProcessHashIds.h"

#include "falvex/ModeHashValue.h"
#include "ostrune/VTHashAlgorithm.h"

namespace veltrosan {

namespace {

bool IsOneOf(int mode, int a, int b, int c)
{
    return mode == a || mode == b || mode == c;
}

// Enhancement modes that change the pixels on their own, without a library.
bool EnhancementChangesImage(const VTLX_GrayscaleEnhancementModeStruct& mode)
{
    return !mode.GetLibFileName().empty() ||
           IsOneOf(mode.GetMode(), GEM_GRAY_EQUALIZE, GEM_GRAY_SMOOTH, GEM_SHARPEN_SMOOTH);
}

// A spacing of 4 adds "_stripeSpace[4]" to the text.
std::string StripeText(const std::string& text, const DPTextureDetectResult& result)
{
    return text + "_stripeSpace[" + std::to_string(result.stripeSpacing) + "]";
}

// Longer texts are sampled, not read whole: only the joined text hashes as
// it, and a hash cannot run on from its start's.
bool HashesWhole(const std::string& start, const std::string& rest)
{
    return start.size() + rest.size() < VTHashAlgorithm::kWholeTextLength;
}

std::uint32_t RunOn(std::uint32_t hash, const std::string& text)
{
    return VTHashAlgorithm::RunBKDRHash(hash, text.data(), static_cast<unsigned>(text.size()));
}

}  // namespace

std::string GenerateHashId(const void* data, unsigned length)
{
    return VTHashAlgorithm::Generate_BKDRHash(data, length);
}

std::string GenerateHashId(const std::string& text)
{
    return GenerateHashId(text.data(), static_cast<unsigned>(text.size()));
}

// The start hash must be the running hash of the start text, begun at 0. It is used only for short
// texts; longer ones are joined and hashed afresh.
std::string GenerateJoinedHashId(std::uint32_t startHash, const std::string& start, const std::string& rest)
{
    if (!HashesWhole(start, rest))
        return GenerateHashId(start + rest);
    return VTHashAlgorithm::BKDRHashText(RunOn(startHash, rest));
}

// The separator and number follow the finished hash as plain text and are not hashed themselves.
std::string GenerateJoinedHashId(const std::string& start, const std::string& rest, char separator, int number)
{
    if (!HashesWhole(start, rest))
        return GenerateHashId(start + rest) + separator + std::to_string(number);
    return VTHashAlgorithm::BKDRHashText(RunOn(RunOn(0, start), rest), separator, number);
}

std::string GenerateJoinedHashId(const std::string& start, const HashedText& rest, const std::string& tail)
{
    if (!HashesWhole(start, rest.text))
        return GenerateHashId(start + rest.text) + tail;
    // The rest continues from the hash of the start, so the pieces must be run in this order.
    return VTHashAlgorithm::BKDRHashText(rest.RunOnFrom(RunOn(0, start)), tail);
}

std::string UpdateImageHashByColourConversionMode(const std::string& text,
                                                  const VTLX_ColourConversionModeStruct& mode, int channels)
{
    // One channel leaves nothing to convert, so the id is kept whatever the mode is.
    if (channels == 1)
        return text;
    if (mode.mode != CICM_GENERAL && mode.mode != CICM_HSV)
        return std::string();
    return GenerateHashId(text + CalcHashValueOfMode(mode));
}

std::string UpdateImageHashByGrayscaleTransformationMode(const std::string& text,
                                                         const VTLX_GrayscaleTransformationModeStruct& mode)
{
    if (mode.GetMode() != GTM_INVERTED)
        return text;
    return GenerateHashId(text + CalcHashValueOfMode(mode));
}

std::string UpdateImageHashByGrayscaleEnhancementMode(const std::string& text,
                                                      const VTLX_GrayscaleEnhancementModeStruct& mode)
{
    if (!EnhancementChangesImage(mode))
        return text;
    return GenerateHashId(text + CalcHashValueOfMode(mode));
}

std::string UpdateImageHashByBinarizationMode(const std::string& text, const VTLX_BinarizationModeStruct& mode)
{
    // A mode that names a library is accepted whatever its number.
    if (mode.GetLibFileName().empty() && !IsOneOf(mode.mode, BM_AUTO, BM_LOCAL_BLOCK, BM_THRESHOLD))
        return std::string();
    return GenerateHashId(text + CalcHashValueOfMode(mode));
}

std::string UpdateImageHashByScaleLevel(const std::string& text, int level)
{
    // Level 4 hashes the text followed by "ScaleLevel:4"; level 1 is full size and keeps the id.
    if (level < 2)
        return text;
    return GenerateHashId(text + "ScaleLevel:" + std::to_string(level));
}

std::string UpdateImageHashByTextureResult(const std::string& text, const DPTextureDetectResult& result)
{
    if (!result.stripesFound)
        return text;
    return GenerateHashId(StripeText(text, result));
}

std::string UpdateImageHashByTextureResultWithGrayscaleEnhancementMode(
    const std::string& text, const DPTextureDetectResult& result, const VTLX_GrayscaleEnhancementModeStruct& mode)
{
    if (!result.stripesFound)
        return text;
    std::string s = StripeText(text, result);
    // The stripe spacing is hashed even if the mode itself changes nothing, as the blur width for
    // striped images depends on it.
    if (EnhancementChangesImage(mode))
        s += "_" + CalcHashValueOfMode(mode);
    return GenerateHashId(s);
}

}  // namespace veltrosan
