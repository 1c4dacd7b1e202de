/*
 * Holds one process-wide node binding behind a mutex: setting it replaces the whole table, reading
 * returns a copy, and it stays unbound until set.
 */
#include "sections/LocalizationBranchNodes.h"

#include <mutex>

namespace veltrosan {
namespace kjq {

namespace {

std::mutex g_lock;
LocalizationBranchNodes g_nodes;

}  // namespace

void SetLocalizationBranchNodes(const LocalizationBranchNodes& nodes)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_nodes = nodes;
}

LocalizationBranchNodes GetLocalizationBranchNodes()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_nodes;
}

}  // namespace kjq
}  // namespace veltrosan
