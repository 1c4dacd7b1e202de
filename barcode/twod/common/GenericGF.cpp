#include "twod/common/GenericGF.h"

#include <cstddef>

#include "ostrune/VTArray.h"
#include "twod/common/GenericGFPoly.h"

namespace zxing {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

GenericGF::GenericGF(int primitive, int size, int generatorBase)
    : m_expTable(static_cast<std::size_t>(size), 0),
      m_logTable(static_cast<std::size_t>(size), 0),
      m_size(size),
      m_generatorBase(generatorBase)
{
    int x = 1;
    for (int i = 0; i < size; ++i) {
        m_expTable[static_cast<std::size_t>(i)] = x;
        x <<= 1;
        if (x >= size)
            x ^= primitive;
    }
    for (int i = 0; i < size - 1; ++i)
        m_logTable[static_cast<std::size_t>(m_expTable[static_cast<std::size_t>(i)])] = i;

    // Every process builds all the fields when the library loads: the wide
    // table is two copies of one period and a run of zeros, not a division
    // per entry.
    const std::size_t order = static_cast<std::size_t>(size - 1);
    m_zeroLogTable = m_logTable;
    m_zeroLogTable[0] = static_cast<int>(2 * order);
    m_wideExpTable.reserve(3 * order);
    for (int copy = 0; copy < 2; ++copy)
        m_wideExpTable.insert(m_wideExpTable.end(), m_expTable.begin(),
                               m_expTable.begin() + static_cast<std::ptrdiff_t>(order));
    m_wideExpTable.resize(3 * order, 0);
}

VTRef<GenericGFPoly> GenericGF::getZero() const
{
    VTArrayRef<int> coefficients(1);
    return veltrosan::MakeRef<GenericGFPoly>(this, coefficients);
}

VTRef<GenericGFPoly> GenericGF::getOne() const
{
    VTArrayRef<int> coefficients(1);
    coefficients[0] = 1;
    return veltrosan::MakeRef<GenericGFPoly>(this, coefficients);
}

VTRef<GenericGFPoly> GenericGF::buildMonomial(int degree, int coefficient) const
{
    if (degree < 0)
        return VTRef<GenericGFPoly>();
    if (coefficient == 0)
        return getZero();
    VTArrayRef<int> coefficients(degree + 1);
    coefficients[0] = coefficient;
    return veltrosan::MakeRef<GenericGFPoly>(this, coefficients);
}

std::ostream& operator<<(std::ostream& out, const GenericGF& field)
{
    out << "Field[\nexp=(";
    const auto& exp = field.getExpTable();
    for (std::size_t i = 0; i < exp.size(); ++i)
        out << (i ? "," : "") << exp[i];
    out << "),\nlog=(";
    const auto& log = field.getLogTable();
    for (std::size_t i = 0; i < log.size(); ++i)
        out << (i ? "," : "") << log[i];
    out << ")\n]";
    return out;
}

namespace {

// In table order, so the instances are built in a fixed sequence at load.
const GenericGF kAztecData12(0x1069, 4096, 1);
const GenericGF kAztecData10(0x409, 1024, 1);
const GenericGF kAztecData6(0x43, 64, 1);
const GenericGF kAztecParam(0x13, 16, 1);
const GenericGF kQrCodeField256(0x11D, 256, 0);
const GenericGF kDataMatrixField256(0x12D, 256, 1);
const GenericGF kAztecData8(0x12D, 256, 1);
const GenericGF kMaxiCodeField64(0x43, 64, 1);
const GenericGF kQrCodeField(0x11D, 256, 0);
const GenericGF kDataMatrixField(0x12D, 256, 1);

}  // namespace

const GenericGF* const GenericGF::AZTEC_DATA_12 = &kAztecData12;
const GenericGF* const GenericGF::AZTEC_DATA_10 = &kAztecData10;
const GenericGF* const GenericGF::AZTEC_DATA_6 = &kAztecData6;
const GenericGF* const GenericGF::AZTEC_PARAM = &kAztecParam;
const GenericGF* const GenericGF::QR_CODE_FIELD_256 = &kQrCodeField256;
const GenericGF* const GenericGF::DATA_MATRIX_FIELD_256 = &kDataMatrixField256;
const GenericGF* const GenericGF::AZTEC_DATA_8 = &kAztecData8;
const GenericGF* const GenericGF::MAXICODE_FIELD_64 = &kMaxiCodeField64;
const GenericGF* const GenericGF::QR_CODE_FIELD = &kQrCodeField;
const GenericGF* const GenericGF::DATA_MATRIX_FIELD = &kDataMatrixField;

}  // namespace zxing
