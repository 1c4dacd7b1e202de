/*
 * Builds the lookup tables of finite fields, at compile time for the shared fields and at run time
 * into owned storage for others, and makes the simplest polynomials over a field. Both routes go
 * through FillTables, so the table layouts agree. Shared fields with the same primitive and size
 * use one set of tables through the Field template, yet stay separate objects. Polynomials made
 * here hold a plain pointer to their field, so the field must outlive them.
 */
#include "twod/common/GenericGF.h"

#include <algorithm>
#include <cstddef>

#include "ostrune/VTArray.h"
#include "twod/common/GenericGFPoly.h"

namespace zxing {

using veltrosan::VTArrayRef;
using veltrosan::VTRef;

// The 6 * size - 3 entries are exp, log and zeroLog with size each, then wideExp with 3 * (size -
// 1): 48 + 45 = 93 for size 16. m_storage must stay declared before m_tables, whose pointers are
// taken from it.
GenericGF::GenericGF(int primitive, int size, int generatorBase)
    : m_storage(new int[static_cast<std::size_t>(6 * size - 3)]),
      m_tables{m_storage.get(), m_storage.get() + size, m_storage.get() + 2 * size, m_storage.get() + 3 * size},
      m_size(size),
      m_generatorBase(generatorBase)
{
    // With primitive 0x13 and size 16, exp runs 1, 2, 4, 8, then 16 ^ 0x13 = 3. zeroLog[0] is 30,
    // so the largest index a product can form is 30 + 14 = 44, the last entry of wideExp.
    FillTables(primitive, size, m_storage.get(), m_storage.get() + size, m_storage.get() + 2 * size,
               m_storage.get() + 3 * size);
}

bool GenericGF::TableView::operator==(const TableView& other) const
{
    // The counts are compared first, so std::equal never reads past the end of a shorter view.
    return m_count == other.m_count && std::equal(begin(), end(), other.begin());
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
    // A negative degree is tested before a zero coefficient, so it gives an empty reference even
    // where the product would be zero.
    if (degree < 0)
        return VTRef<GenericGFPoly>();
    if (coefficient == 0)
        return getZero();
    VTArrayRef<int> coefficients(degree + 1);
    // Highest degree comes first: degree 2 with coefficient 5 gives {5, 0, 0}.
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

template <int Size>
struct FieldTables {
    int exp[Size] = {};
    int log[Size] = {};
    int zeroLog[Size] = {};
    int wideExp[3 * (Size - 1)] = {};
};

template <int Primitive, int Size>
constexpr FieldTables<Size> Computed()
{
    FieldTables<Size> t;
    GenericGF::FillTables(Primitive, Size, t.exp, t.log, t.zeroLog, t.wideExp);
    return t;
}

template <int Primitive, int Size>
struct Field {
    // Static storage keeps the arrays alive for the whole program, as the pointers in view
    // require.
    static constexpr FieldTables<Size> tables = Computed<Primitive, Size>();
    static constexpr GenericGF::Tables view{tables.exp, tables.log, tables.zeroLog, tables.wideExp};
};

// Distinct objects, as callers compare fields by address.
const GenericGF kAztecData12(Field<0x1069, 4096>::view, 4096, 1);
const GenericGF kAztecData10(Field<0x409, 1024>::view, 1024, 1);
const GenericGF kAztecData6(Field<0x43, 64>::view, 64, 1);
const GenericGF kAztecParam(Field<0x13, 16>::view, 16, 1);
const GenericGF kQrCodeField256(Field<0x11D, 256>::view, 256, 0);
const GenericGF kDataMatrixField256(Field<0x12D, 256>::view, 256, 1);
const GenericGF kAztecData8(Field<0x12D, 256>::view, 256, 1);
const GenericGF kMaxiCodeField64(Field<0x43, 64>::view, 64, 1);
const GenericGF kQrCodeField(Field<0x11D, 256>::view, 256, 0);
const GenericGF kDataMatrixField(Field<0x12D, 256>::view, 256, 1);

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
