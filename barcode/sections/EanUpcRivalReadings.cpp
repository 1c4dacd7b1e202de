#include "sections/EanUpcRivalReadings.h"

#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kEanUpc = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
// Wrong numbers whose check digit passed by chance come out well below
// this; a reading this sure outweighs a rival's different number.
constexpr int kStandsAlone = 60;
constexpr std::size_t kEan13Digits = 13;

}  // namespace

std::string EanUpcNumber(std::uint64_t format, const std::string& text)
{
    if ((format & kEanUpc) == 0)
        return std::string();
    if (format == BF_EAN_13 && text.size() == kEan13Digits && text[0] == '0')
        return text.substr(1);
    return text;
}

bool GainsaidByRival(const EanUpcReading& reading, const EanUpcReading& rival)
{
    if (reading.confidence >= kStandsAlone || rival.confidence <= 0 || 2 * rival.confidence < reading.confidence)
        return false;
    const std::string ours = EanUpcNumber(reading.format, reading.text);
    const std::string theirs = EanUpcNumber(rival.format, rival.text);
    return !ours.empty() && theirs.size() == ours.size() && theirs != ours;
}

}  // namespace kjq
}  // namespace veltrosan
