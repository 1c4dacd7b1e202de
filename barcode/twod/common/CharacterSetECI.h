#pragma once

#include <initializer_list>
#include <map>
#include <string>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/ECI.h"

namespace zxing {
namespace common {

// Maps ECI designators to character-set names and back. The tables are
// filled when the library loads and only read afterwards.
class CharacterSetECI : public ECI, public veltrosan::VTObjectBase {
public:
    CharacterSetECI(int value, const char* encodingName) : ECI(value), m_encodingName(encodingName) {}
    ~CharacterSetECI() override = default;

    const char* getEncodingName() const { return m_encodingName; }

    static void init_tables();
    static CharacterSetECI* getCharacterSetECIByValue(int value);
    static CharacterSetECI* getCharacterSetECIByName(const std::string& name);

private:
    static void addCharacterSet(int value, const char* encodingName);
    static void addCharacterSet(int value, std::initializer_list<const char*> encodingNames);

    static std::map<int, veltrosan::VTRef<CharacterSetECI>>& valueTable();
    static std::map<std::string, veltrosan::VTRef<CharacterSetECI>>& nameTable();

    const char* m_encodingName;
};

}  // namespace common
}  // namespace zxing
