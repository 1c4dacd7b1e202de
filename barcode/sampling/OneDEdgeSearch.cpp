/*
 * Keeps the current edge search in one atomic pointer that is never null, so threads can read it
 * while another replaces it.
 */
#include "sampling/OneDEdgeSearch.h"

#include <atomic>

#include "oned/OneD_Debluring.h"

namespace veltrosan {
namespace kjq {

namespace {
std::atomic<OneDEdgeSearchFunc> g_edgeSearch{&segmentGrad};
}  // namespace

void SetOneDEdgeSearch(OneDEdgeSearchFunc func)
{
    g_edgeSearch.store(func ? func : &segmentGrad);
}

OneDEdgeSearchFunc GetOneDEdgeSearch()
{
    return g_edgeSearch.load();
}

}  // namespace kjq
}  // namespace veltrosan
