#include "falvex/VTHandleError.h"

#include <algorithm>

namespace veltrosan {

int VTHandleError(int code, const std::string& subject, const std::string& detail, std::string& errorText)
{
    // detail may alias errorText; build the text before assigning.
    std::string text = detail.empty() ? subject : subject + ":" + detail;
    errorText.swap(text);
    return code;
}

bool addName(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) != names.end())
        return false;
    names.push_back(name);
    return true;
}

void addNames(std::vector<std::string>& names, const std::vector<std::string>& more)
{
    for (const std::string& name : more)
        addName(names, name);
}

void addNames(std::vector<std::string>& names, std::set<std::string>& seen, const std::vector<std::string>& more)
{
    for (const std::string& name : more) {
        if (seen.insert(name).second)
            names.push_back(name);
    }
}

}  // namespace veltrosan
