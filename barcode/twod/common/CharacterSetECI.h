#pragma once

#include <string>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/ECI.h"

namespace zxing {
namespace common {

// Maps ECI designators to character-set names and back. The tables are
// filled at the first lookup and only read afterwards.
class CharacterSetECI : public ECI, public veltrosan::VTObjectBase {
public:
    CharacterSetECI(int value, const char* encodingName) : ECI(value), m_encodingName(encodingName) {}
    ~CharacterSetECI() override = default;

    const char* getEncodingName() const { return m_encodingName; }

    static CharacterSetECI* getCharacterSetECIByValue(int value);
    static CharacterSetECI* getCharacterSetECIByName(const std::string& name);

private:
    struct Tables;
    static const Tables& tables();

    const char* m_encodingName;
};

}  // namespace common
}  // namespace zxing
