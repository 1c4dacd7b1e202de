#pragma once

#include <vector>

#include "ostrune/QVLItemBase.h"
#include "ostrune/Quadrilateral.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace zkr {

// What one semantic processor collected from one completed task output, as
// parallel arrays the code parser takes. The data is not owned: it lies in
// the elements of the output's regions, which outlive the parse.
class SJKDataInput : public VTObjectBase {
public:
    void Append(const unsigned char* data, int length, const basic_structures::CQuadrilateral& location,
                const VTRef<basic_structures::QVLItemBase>& item)
    {
        m_data.push_back(data);
        m_lengths.push_back(length);
        m_locations.push_back(location);
        m_items.push_back(item);
    }

    int Count() const { return static_cast<int>(m_data.size()); }
    const unsigned char* const* Data() const { return m_data.data(); }
    const int* Lengths() const { return m_lengths.data(); }
    const basic_structures::CQuadrilateral* Locations() const { return m_locations.data(); }
    // The captured-result item made from the same region; may be null.
    const VTRef<basic_structures::QVLItemBase>& Item(int index) const { return m_items[static_cast<size_t>(index)]; }

private:
    std::vector<const unsigned char*> m_data;
    std::vector<int> m_lengths;
    std::vector<basic_structures::CQuadrilateral> m_locations;
    std::vector<VTRef<basic_structures::QVLItemBase>> m_items;
};

}  // namespace zkr
}  // namespace veltrosan
