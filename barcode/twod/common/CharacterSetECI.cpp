#include "twod/common/CharacterSetECI.h"

namespace zxing {
namespace common {

namespace {

struct TableBuilder {
    TableBuilder() { CharacterSetECI::init_tables(); }
};
const TableBuilder kBuildAtLoad;

}  // namespace

std::map<int, veltrosan::VTRef<CharacterSetECI>>& CharacterSetECI::valueTable()
{
    static std::map<int, veltrosan::VTRef<CharacterSetECI>> table;
    return table;
}

std::map<std::string, veltrosan::VTRef<CharacterSetECI>>& CharacterSetECI::nameTable()
{
    static std::map<std::string, veltrosan::VTRef<CharacterSetECI>> table;
    return table;
}

void CharacterSetECI::addCharacterSet(int value, const char* encodingName)
{
    addCharacterSet(value, {encodingName});
}

void CharacterSetECI::addCharacterSet(int value, std::initializer_list<const char*> encodingNames)
{
    veltrosan::VTRef<CharacterSetECI> entry = veltrosan::MakeRef<CharacterSetECI>(value, *encodingNames.begin());
    valueTable()[value] = entry;
    for (const char* name : encodingNames)
        nameTable()[name] = entry;
}

void CharacterSetECI::init_tables()
{
    addCharacterSet(0, "Cp437");
    addCharacterSet(1, {"ISO8859_1", "ISO-8859-1"});
    addCharacterSet(2, "Cp437");
    addCharacterSet(3, {"ISO8859_1", "ISO-8859-1"});
    addCharacterSet(4, "ISO8859_2");
    addCharacterSet(5, "ISO8859_3");
    addCharacterSet(6, "ISO8859_4");
    addCharacterSet(7, "ISO8859_5");
    addCharacterSet(8, "ISO8859_6");
    addCharacterSet(9, "ISO8859_7");
    addCharacterSet(10, "ISO8859_8");
    addCharacterSet(11, "ISO8859_9");
    addCharacterSet(12, "ISO8859_10");
    addCharacterSet(13, "ISO8859_11");
    addCharacterSet(15, "ISO8859_13");
    addCharacterSet(16, "ISO8859_14");
    addCharacterSet(17, "ISO8859_15");
    addCharacterSet(18, "ISO8859_16");
    addCharacterSet(20, {"SJIS", "Shift_JIS"});
    addCharacterSet(21, {"WINDOWS-1250", "CP1250"});
    addCharacterSet(22, {"WINDOWS-1251", "CP1251"});
    addCharacterSet(23, {"WINDOWS-1252", "CP1252"});
    addCharacterSet(24, {"WINDOWS-1256", "CP1256"});
    addCharacterSet(25, {"UTF-16BE", "UNICODEBIG"});
    addCharacterSet(26, {"UTF-8", "UTF8"});
    addCharacterSet(27, "US-ASCII");
    addCharacterSet(170, "US-ASCII");
    addCharacterSet(28, "BIG5");
    addCharacterSet(29, {"GB18030", "GB2312", "EUC_CN", "GBK"});
    addCharacterSet(30, {"EUC-KR", "EUC_KR"});
}

CharacterSetECI* CharacterSetECI::getCharacterSetECIByValue(int value)
{
    if (value < 0 || value >= 900)
        return nullptr;
    const auto& table = valueTable();
    auto it = table.find(value);
    return it == table.end() ? nullptr : it->second.get();
}

CharacterSetECI* CharacterSetECI::getCharacterSetECIByName(const std::string& name)
{
    const auto& table = nameTable();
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
