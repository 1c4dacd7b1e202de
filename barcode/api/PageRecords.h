#pragma once

#include "api/BarcodeReaderCore.h"

namespace veltrosan {
namespace kjq {

// Records made on one page or image, then handed on. Inline: the image
// pages and the PDF pages both hand theirs on.
inline void SetPage(TextResultList& records, int pageIndex)
{
    for (tagTextResult* record : records)
        if (record->localization)
            record->localization->pageNumber = pageIndex;
}

inline void Append(TextResultList& from, TextResultList& to)
{
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
}

}  // namespace kjq
}  // namespace veltrosan
