// A PDF reader that converts no document: with option 0 it gives up with a
// time-out, with option 1 it reports its first page as not rendered. It has
// no image extraction.
#include "SolvaneReaderApi.h"

extern "C" SOLVANE_API int ConvertPdfStreamToImageEx(const unsigned char*, unsigned int, int option, const char*,
                                                     void* context, void*, float,
                                                     SolvaneDocumentStartCallback onStart,
                                                     SolvaneRenderedPageCallback onPage, SolvaneDocumentEndCallback,
                                                     SolvanePageCheckCallback)
{
    constexpr int kTimeout = -10026;
    if (option == 0)
        return kTimeout;
    onStart(context, 2);
    return onPage(1, context, nullptr, 0, 0, 0, 0, 0, 0);
}
