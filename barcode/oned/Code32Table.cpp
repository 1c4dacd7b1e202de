#include "oned/Code32Table.h"

namespace veltrosan {
namespace kjq {

const char* const Code32Table = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";

}  // namespace kjq
}  // namespace veltrosan
