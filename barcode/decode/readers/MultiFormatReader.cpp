/*
 * Holds a fixed table that pairs format bits with functions that make readers, builds the readers
 * whose bits are set, and asks them in table order until one returns a result. The table order
 * therefore decides both which reader is tried first and which result wins.
 */
#include "decode/readers/MultiFormatReader.h"

#include "decode/DecodeUnitSettings.h"
#include "decode/readers/AztecReader.h"
#include "decode/readers/DataMatrixReader.h"
#include "decode/readers/DotCodeReader.h"
#include "decode/readers/MaxiCodeReader.h"
#include "decode/readers/MicroPDF417Reader.h"
#include "decode/readers/MicroQRCodeReader.h"
#include "decode/readers/PDF417Reader.h"
#include "decode/readers/QRCodeReader.h"
#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

namespace {

// Every reader in the table must accept these five arguments. The signature matches ReaderMaker,
// so each instantiation can be stored as a plain function pointer.
template <class R>
VTRef<Reader> make(const CImageParameters* imageParameters, const DecodeUnitSettings* settings,
                   const KJQ_CodeArea* codeArea, VTContourImg* contourImage, const ReaderSamplerFactory& samplers)
{
    return MakeRef<R>(imageParameters, settings, codeArea, contourImage, samplers);
}

}  // namespace

const std::array<MultiFormatReader::Slot, MultiFormatReader::kSlotCount>& MultiFormatReader::Slots()
{
    // Built on the first call and shared afterwards. An entry left out of the eight would be
    // zero-filled, with a null maker that the constructor skips.
    static const std::array<Slot, kSlotCount> slots = {{
        {BF_QR_CODE, &make<QRCodeReader>},
        {BF_DATAMATRIX, &make<DataMatrixReader>},
        {BF_PDF417, &make<PDF417Reader>},
        {BF_AZTEC, &make<AztecReader>},
        {BF_MAXICODE, &make<MaxiCodeReader>},
        {BF_MICRO_QR, &make<MicroQRCodeReader>},
        {BF_MICRO_PDF417, &make<MicroPDF417Reader>},
        {BF_DOTCODE, &make<DotCodeReader>},
    }};
    return slots;
}

// The base gets only the settings; the other pointers go straight to the readers made here.
MultiFormatReader::MultiFormatReader(const CImageParameters* imageParameters, const KJQ_CodeArea* codeArea,
                                     VTContourImg* contourImage, const DecodeUnitSettings* settings,
                                     const ReaderSamplerFactory& samplers)
    : Reader(nullptr, settings, nullptr, nullptr)
{
    // Zero matches no slot, so without settings the list stays empty and decodeVTMatrix returns
    // null.
    const ALGBarcodeFormat formats = settings ? settings->barcodeFormat : 0;
    for (const Slot& slot : Slots())
        if ((formats & slot.format) && slot.make)
            m_readers.push_back(slot.make(imageParameters, settings, codeArea, contourImage, samplers));
}

VTRef<zxing::Result> MultiFormatReader::decodeVTMatrix(const VTRef<VTMatrix>& binaryImage,
                                                       const VTRef<VTMatrix>& grayImage,
                                                       VTRef<VTMatrix>& samplingImage)
{
    // The same samplingImage reference goes to each reader in turn, so a later one receives
    // whatever an earlier one left there.
    for (const VTRef<Reader>& reader : m_readers)
        if (VTRef<zxing::Result> result = reader->decodeVTMatrix(binaryImage, grayImage, samplingImage))
            return result;
    return VTRef<zxing::Result>();
}

}  // namespace kjq
}  // namespace veltrosan
