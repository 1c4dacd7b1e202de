#pragma once

#include "ostrune/RegionObjectElement.h"
#include "quillet/CharacterResult.h"

namespace veltrosan {
namespace lvz {
namespace intermediate_results {

// One recognised text line as intermediate-result receivers and the code
// parser's input see it.
class VT_API CRecognizedTextLineElement : public veltrosan::intermediate_results::CRegionObjectElement {
public:
    ~CRecognizedTextLineElement() override = default;

    // Zero-terminated; valid while the element lives.
    virtual const char* GetText() const = 0;
    virtual int GetConfidence() const = 0;
    virtual int GetCharacterResultsCount() const = 0;
    // -10002 for a null out, -10008 for an index out of range, else 0.
    virtual int GetCharacterResult(int index, CCharacterResult* out) const = 0;
    virtual int GetRowNumber() const = 0;
};

}  // namespace intermediate_results
}  // namespace lvz
}  // namespace veltrosan
