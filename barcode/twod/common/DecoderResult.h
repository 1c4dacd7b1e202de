#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/Array.h"
#include "twod/common/PDF417ResultMetadata.h"
#include "twod/common/StructuredAppend.h"

namespace zxing {

namespace datamatrix {
class DMVersion;
}

using ByteSegments = veltrosan::ArrayRef<veltrosan::VTArrayRef<std::uint8_t>>;

// An ECI designator met in the data: its value and the text byte from which
// it applies.
struct ECIDesignator {
    int textOffset;
    int value;
};
using ECIDesignators = std::vector<ECIDesignator>;

// The bytes of a text whose characters are byte values.
veltrosan::VTArrayRef<std::uint8_t> textBytes(const std::string& text);

// What a symbol decoder read from one module grid.
class DecoderResult : public veltrosan::VTObjectBase {
public:
    DecoderResult(veltrosan::VTArrayRef<std::uint8_t> rawBytes, const std::string& text, ByteSegments byteSegments,
                  const std::string& ecLevel, int saParity, int saSequence);
    DecoderResult(veltrosan::VTArrayRef<std::uint8_t> rawBytes, const std::string& text, ByteSegments byteSegments,
                  const std::string& ecLevel);
    DecoderResult(veltrosan::VTArrayRef<std::uint8_t> rawBytes, const std::string& text);
    ~DecoderResult() override = default;

    veltrosan::VTArrayRef<std::uint8_t> getRawBytes() const { return m_rawBytes; }
    const std::string& getText() const { return m_text; }
    void setText(const std::string& text) { m_text = text; }
    ByteSegments getByteSegments() const { return m_byteSegments; }
    std::string getECLevel() const { return m_ecLevel; }

    int getCodewordsNum() const { return m_codewordsNum; }
    void setCodewordsNum(int value) { m_codewordsNum = value; }
    int getErrorsCorrected() const { return m_errorsCorrected; }
    void setErrorsCorrected(int value) { m_errorsCorrected = value; }
    int getErasures() const { return m_erasures; }
    void setErasures(int value) { m_erasures = value; }
    void* getOther() const { return m_other; }
    void setOther(void* value) { m_other = value; }

    int getStructuredAppendParity() const { return m_saParity; }
    int getStructuredAppendSequenceNumber() const { return m_saSequence; }
    bool getStructuredAppend() const { return m_saParity >= 0 && m_saSequence >= 0; }

    veltrosan::VTRef<pdf417::PDF417ResultMetadata> getPDF417ResultMetadata() const { return m_pdf417Metadata; }
    void setPDF417ResultMetadata(veltrosan::VTRef<pdf417::PDF417ResultMetadata> value) { m_pdf417Metadata = value; }

    // The DataMatrix symbol-size record is kept as its object base so this
    // header need not know the DataMatrix types.
    template <typename V = datamatrix::DMVersion>
    veltrosan::VTRef<V> getDataMatrixVersion() const
    {
        return veltrosan::VTRef<V>(static_cast<V*>(m_dataMatrixVersion.get()));
    }
    void setDataMatrixVersion(veltrosan::VTRef<veltrosan::VTObjectBase> value) { m_dataMatrixVersion = value; }

    bool getIsComposite() const { return m_isComposite; }
    void setIsComposite(bool value) { m_isComposite = value; }
    bool getIsMirrored() const { return m_isMirrored; }
    void setIsMirrored(bool value) { m_isMirrored = value; }
    float getScore() const { return m_score; }
    void setScore(float value) { m_score = value; }
    float getFinalScore() const { return m_finalScore; }
    void setFinalScore(float value) { m_finalScore = value; }
    int getDataCodewordsNum() const { return m_dataCodewordsNum; }
    void setDataCodewordsNum(int value) { m_dataCodewordsNum = value; }

    // The ECI designators in the order the data gave them; the text keeps
    // the symbol's bytes, so readers convert by these.
    const ECIDesignators& getECIDesignators() const { return m_eciDesignators; }
    void setECIDesignators(ECIDesignators value) { m_eciDesignators = std::move(value); }
    // The first designator's value, -1 when the symbol has none.
    int getECI() const { return m_eciDesignators.empty() ? -1 : m_eciDesignators.front().value; }

    // The symbol's place in a structured-append series, whatever its
    // symbology; not present for a symbol that stands alone.
    const StructuredAppend& getStructuredAppendInfo() const { return m_structuredAppend; }
    void setStructuredAppendInfo(StructuredAppend value) { m_structuredAppend = std::move(value); }

    // The AIM symbology identifier of the text ("]Q3", "]d2", ...): its
    // modifier tells an FNC1 in first or second position, which the text
    // then does not carry. Empty when the decoder sets none.
    const std::string& getSymbologyIdentifier() const { return m_symbologyIdentifier; }
    void setSymbologyIdentifier(const std::string& value) { m_symbologyIdentifier = value; }

    // The text's bytes, preceded by "{fileId_segmentIndex_segmentCount}"
    // when Macro PDF417 data with a file id is present.
    veltrosan::VTArrayRef<std::uint8_t> getFullBytes() const;

private:
    veltrosan::VTArrayRef<std::uint8_t> m_rawBytes;
    std::string m_text;
    ByteSegments m_byteSegments;
    std::string m_ecLevel;
    int m_codewordsNum = 0;
    int m_errorsCorrected = 0;
    int m_erasures = 0;
    void* m_other = nullptr;
    int m_saParity = -1;
    int m_saSequence = -1;
    veltrosan::VTRef<pdf417::PDF417ResultMetadata> m_pdf417Metadata;
    veltrosan::VTRef<veltrosan::VTObjectBase> m_dataMatrixVersion;
    bool m_isComposite = false;
    bool m_isMirrored = false;
    float m_score = 0.0f;
    float m_finalScore = 0.0f;
    int m_dataCodewordsNum = 0;
    ECIDesignators m_eciDesignators;
    StructuredAppend m_structuredAppend;
    std::string m_symbologyIdentifier;
};

}  // namespace zxing
