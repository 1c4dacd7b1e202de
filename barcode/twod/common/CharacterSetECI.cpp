/*
 * Keeps two tables over shared entries, one keyed by designator value and one by character-set
 * name, built together at the first lookup that needs them. Lookups hand out raw pointers while
 * the tables hold the references, so callers get null for an unknown key. Names match exactly,
 * case included.
 */
#include "twod/common/CharacterSetECI.h"

#include <initializer_list>
#include <map>

namespace zxing {
namespace common {

struct CharacterSetECI::Tables {
    std::map<int, veltrosan::VTRef<CharacterSetECI>> byValue;
    std::map<std::string, veltrosan::VTRef<CharacterSetECI>> byName;

    Tables();
    void add(int value, std::initializer_list<const char*> encodingNames);
};

void CharacterSetECI::Tables::add(int value, std::initializer_list<const char*> encodingNames)
{
    // The first name becomes the entry's encoding name and the rest are lookup aliases, so the
    // list must not be empty: "Shift_JIS" finds the entry named "SJIS". The entry keeps the bare
    // pointer, which suits string literals.
    veltrosan::VTRef<CharacterSetECI> entry = veltrosan::MakeRef<CharacterSetECI>(value, *encodingNames.begin());
    byValue[value] = entry;
    for (const char* name : encodingNames)
        byName[name] = entry;
}

// A later designator takes over a name an earlier one had (US-ASCII).
CharacterSetECI::Tables::Tables()
{
    add(0, {"Cp437"});
    add(1, {"ISO8859_1", "ISO-8859-1"});
    // Cp437 now leads to 2, while value 0 keeps its own entry; ISO8859_1 likewise moves from 1 to
    // 3 below.
    add(2, {"Cp437"});
    add(3, {"ISO8859_1", "ISO-8859-1"});
    add(4, {"ISO8859_2"});
    add(5, {"ISO8859_3"});
    add(6, {"ISO8859_4"});
    add(7, {"ISO8859_5"});
    add(8, {"ISO8859_6"});
    add(9, {"ISO8859_7"});
    add(10, {"ISO8859_8"});
    add(11, {"ISO8859_9"});
    add(12, {"ISO8859_10"});
    add(13, {"ISO8859_11"});
    add(15, {"ISO8859_13"});
    add(16, {"ISO8859_14"});
    add(17, {"ISO8859_15"});
    add(18, {"ISO8859_16"});
    add(20, {"SJIS", "Shift_JIS"});
    add(21, {"WINDOWS-1250", "CP1250"});
    add(22, {"WINDOWS-1251", "CP1251"});
    add(23, {"WINDOWS-1252", "CP1252"});
    add(24, {"WINDOWS-1256", "CP1256"});
    add(25, {"UTF-16BE", "UNICODEBIG"});
    add(26, {"UTF-8", "UTF8"});
    add(27, {"US-ASCII"});
    add(170, {"US-ASCII"});
    add(28, {"BIG5"});
    add(29, {"GB18030", "GB2312", "EUC_CN", "GBK"});
    add(30, {"EUC-KR", "EUC_KR"});
}

const CharacterSetECI::Tables& CharacterSetECI::tables()
{
    // A function-local static is built once, even when threads race to the first call.
    static const Tables built;
    return built;
}

CharacterSetECI* CharacterSetECI::getCharacterSetECIByValue(int value)
{
    // Values inside the range can still lack an entry, such as 14 or 19, and give null from the
    // search below.
    if (value < 0 || value >= 900)
        return nullptr;
    const auto& table = tables().byValue;
    auto it = table.find(value);
    return it == table.end() ? nullptr : it->second.get();
}

CharacterSetECI* CharacterSetECI::getCharacterSetECIByName(const std::string& name)
{
    const auto& table = tables().byName;
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

ECI* ECI::getECIByValue(int value)
{
    if (value < 0 || value > 999999 || value >= 900)
        return nullptr;
    return CharacterSetECI::getCharacterSetECIByValue(value);
}

}  // namespace common
}  // namespace zxing
