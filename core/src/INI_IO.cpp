#include "ostrune/INI_IO.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace veltrosan {

namespace {

// Lines are read at most this long; the rest of a longer line is dropped.
constexpr size_t kMaxLineLength = 1023;

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

template <typename T>
T ParseNumber(const std::string& text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T value = 0;
    stream >> std::dec >> value;
    // A failed read leaves 0; an overflowing one the type's limit.
    return value;
}

}  // namespace

bool INI_IO::setPath(const std::string& path)
{
    // A file that cannot be found cannot be opened either; most processes
    // have no log configuration, and the stream costs far more to set up.
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    std::ifstream file(path);
    if (!file.is_open())
        return false;
    m_path = path;
    std::string current;
    std::string raw;
    while (std::getline(file, raw)) {
        if (raw.size() > kMaxLineLength)
            raw.resize(kMaxLineLength);
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            current = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            Section& section = m_sections[current];
            section.name = current;
            continue;
        }
        size_t equals = line.find('=');
        std::string key = Trim(line.substr(0, equals));
        std::string value = equals == std::string::npos ? std::string() : Trim(line.substr(equals + 1));
        getInsertPos(current, key) = value;
    }
    return true;
}

const std::string* INI_IO::getKey(const std::string& section, const std::string& key) const
{
    auto found = m_sections.find(section);
    if (found == m_sections.end())
        return nullptr;
    auto value = found->second.keys.find(key);
    return value == found->second.keys.end() ? nullptr : &value->second;
}

std::string& INI_IO::getInsertPos(const std::string& section, const std::string& key)
{
    Section& entry = m_sections[section];
    entry.name = section;
    return entry.keys[key];
}

std::string INI_IO::getStrVal(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    const std::string* value = getKey(section, key);
    return value ? *value : defaultValue;
}

int INI_IO::getIntVal(const std::string& section, const std::string& key, int defaultValue)
{
    const std::string* value = getKey(section, key);
    return value ? ParseNumber<int>(*value) : defaultValue;
}

bool INI_IO::getBoolVal(const std::string& section, const std::string& key, bool defaultValue)
{
    const std::string* value = getKey(section, key);
    if (!value)
        return defaultValue;
    if (*value == "true")
        return true;
    return ParseNumber<int>(*value) != 0;
}

double INI_IO::getDoubleVal(const std::string& section, const std::string& key, double defaultValue)
{
    const std::string* value = getKey(section, key);
    return value ? ParseNumber<double>(*value) : defaultValue;
}

std::vector<std::pair<std::string, std::string>> INI_IO::listSection(const std::string& section)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    auto found = m_sections.find(section);
    if (found == m_sections.end())
        return pairs;
    for (const auto& entry : found->second.keys)
        pairs.emplace_back(entry.first, entry.second);
    return pairs;
}

}  // namespace veltrosan
