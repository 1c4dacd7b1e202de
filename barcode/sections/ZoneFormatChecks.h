#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"

namespace veltrosan {
class KJQ_BarcodeReaderTaskSetting;
namespace kjq {
namespace intermediate_results {
class CDecodedBarcodeElement;
}
}  // namespace kjq
}  // namespace veltrosan

// Which formats a located zone stands for, which format wins a tie, and
// whether a zone's size and angle fit the task's format specifications.
namespace veltrosan {
namespace kjq {

// The one format group a zone's located type is decoded as, by the
// priority of its located bits.
VT_API void GetFormatByLocateType(const BarcodeFormatContainer& container, std::uint64_t& format);
// The place of a format in the tie-break order (lower first); 0 when the
// format has none.
VT_API int GetCodeFormatPriority(std::uint64_t format);
// Computes the zone's possible formats into formats (a zone of located
// type exactly 0x21 adds to what the caller passes, every other zone
// assigns) and tells whether any remains after the first applying
// specification's angle, width and height ranges.
VT_API bool JudgeisCodeAreaValid(const KJQ_CodeArea* zone,
                                 const std::vector<KJQ_BarcodeFormatSpecification*>* specifications, int scale,
                                 std::uint64_t& formats, std::uint64_t taskFormats);
// Appends, for each format of formatList and then each specification, every
// specification covering that format (one may be appended more than once).
VT_API void GetALLParameters(std::vector<KJQ_BarcodeFormatSpecification*>& out,
                             const std::vector<KJQ_BarcodeFormatSpecification*>& specifications,
                             const std::vector<std::uint64_t>& formatList);
// Whether a decoded barcode leaves the zones under it to be decoded: a
// pharmacode, or an add-on of at most five characters (an EAN/UPC joined
// with its add-on takes the add-on's format yet hides its own zones).
VT_API bool DecodedResultNeverHidesZone(std::uint64_t format, const std::string& text);
// Whether a part of a symbol of the format, cut off by glare or a shadow,
// reads as a shorter text of its own: ITF and Industrial 2 of 5 carry no
// check character and their start and stop patterns recur among the data
// bars.
VT_API bool PieceReadsAsSymbol(std::uint64_t format);
// Whether a read of such a format leaves the zone to be decoded because the
// zone reaches well past one of the read's ends along it: the read must not
// hide the whole symbol.
VT_API bool ReadEndsShortOfZone(std::uint64_t format, const VT_Quad& read, const VT_Quad& zone);
// Whether a decoded barcode counts as found for the zones and modes after
// it (hides or covers them, ends the walk): only a result the task reports,
// its confidence at its format's floor (the default floor without a setting),
// and never one under 15 however low a floor is set. A read under the floor
// is dropped later, and must not keep another mode from reading the symbol.
VT_API bool DecodedResultIsFound(KJQ_BarcodeReaderTaskSetting* setting, std::uint64_t format, int confidence);
// The same for a decoded element. A deblurred EAN/UPC read with a digit
// that only its check digit vouches for is reported when nothing better
// reads its place, but it does not settle the place: the modes after it
// read there too, and a better read of theirs wins on confidence.
VT_API bool DecodedResultIsFound(KJQ_BarcodeReaderTaskSetting* setting,
                                 const intermediate_results::CDecodedBarcodeElement& element);

}  // namespace kjq
}  // namespace veltrosan
