#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ostrune/VTExport.h"

namespace veltrosan {

// Reads a small INI file into memory and answers typed look-ups by section and
// key (both case-sensitive). Never writes the file.
class VT_API INI_IO {
public:
    struct Section {
        std::string name;
        std::map<std::string, std::string> keys;
    };

    // Loads path, merging into what earlier calls loaded (later values win).
    // False when the file cannot be opened; nothing changes then.
    virtual bool setPath(const std::string& path);
    virtual std::string getStrVal(const std::string& section, const std::string& key,
                                  const std::string& defaultValue);
    // Numbers read like a decimal stream: "12abc" is 12, "x" is 0.
    virtual int getIntVal(const std::string& section, const std::string& key, int defaultValue);
    // "true", or a non-zero number, is true.
    virtual bool getBoolVal(const std::string& section, const std::string& key, bool defaultValue);
    virtual double getDoubleVal(const std::string& section, const std::string& key, double defaultValue);
    virtual std::vector<std::pair<std::string, std::string>> listSection(const std::string& section);

    // The stored value or null.
    const std::string* getKey(const std::string& section, const std::string& key) const;
    // The value slot of the key, created empty (with its section) when missing.
    std::string& getInsertPos(const std::string& section, const std::string& key);

private:
    std::string m_path;
    std::map<std::string, Section> m_sections;
};

}  // namespace veltrosan
