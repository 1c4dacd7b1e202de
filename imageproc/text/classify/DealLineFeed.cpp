/*
 * Turns CR line ends into LF, but just drops each CR when the text already has an LF.
 */
#include "falvex/DealLineFeed.h"

#include <algorithm>

namespace veltrosan {

void DealLineFeed(std::string& text)
{
    if (text.find('\r') == std::string::npos)
        return;
    if (text.find('\n') == std::string::npos)
        std::replace(text.begin(), text.end(), '\r', '\n');
    else
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
}

}  // namespace veltrosan
