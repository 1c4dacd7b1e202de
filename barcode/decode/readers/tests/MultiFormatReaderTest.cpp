/*
 * Checks how MultiFormatReader picks its readers from the enabled formats and runs them in a fixed
 * order until one gives a result. DoubleSamplers supplies scripted grids and keeps a shared log,
 * with a separate one for DataMatrix, so a test can show which readers ran and which did not.
 * Symbols that would decode are placed behind the expected winner, so a wrong order changes the
 * result or the log. The grids come from the qrencode and zint command line tools.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderDoubles.h"
#include "api/KJQ_CodeArea.h"
#include "decode/readers/AztecReader.h"
#include "decode/readers/DataMatrixReader.h"
#include "decode/readers/DotCodeReader.h"
#include "decode/readers/MaxiCodeReader.h"
#include "decode/readers/MicroPDF417Reader.h"
#include "decode/readers/MicroQRCodeReader.h"
#include "decode/readers/MultiFormatReader.h"
#include "decode/readers/PDF417Reader.h"
#include "decode/readers/QRCodeReader.h"

namespace readertest {
namespace {

// The slot order is the search order, so changing it changes which symbol wins when several could
// be read.
TEST(MultiFormatReaderTest, EightSlotsInTheirOrder)
{
    const auto& slots = MultiFormatReader::Slots();
    const ALGBarcodeFormat kOrder[] = {BF_QR_CODE, BF_DATAMATRIX,   BF_PDF417,  BF_AZTEC,
                                       BF_MAXICODE, BF_MICRO_QR, BF_MICRO_PDF417, BF_DOTCODE};
    // Fatal, because the loop below indexes the expected order by the number of slots.
    ASSERT_EQ(slots.size(), 8u);
    for (std::size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(slots[i].format, kOrder[i]) << i;
    for (std::size_t i = 0; i < slots.size(); ++i)
        EXPECT_TRUE(slots[i].make) << i;

    DoubleSamplers samplers;
    DecodeUnitSettings settings;
    // The formats are named out of slot order on purpose: the readers must follow the slots. Code
    // 128 has no slot and adds no reader, which leaves three.
    settings.barcodeFormat = BF_MICRO_QR | BF_DATAMATRIX | BF_QR_CODE | BF_CODE_128;
    MultiFormatReader some(nullptr, nullptr, nullptr, &settings, samplers);
    ASSERT_EQ(some.getReaders().size(), 3u);
    EXPECT_TRUE(dynamic_cast<QRCodeReader*>(some.getReaders()[0].get()));
    EXPECT_TRUE(dynamic_cast<DataMatrixReader*>(some.getReaders()[1].get()));
    EXPECT_TRUE(dynamic_cast<MicroQRCodeReader*>(some.getReaders()[2].get()));

    // Together with the mask above, this covers each of the eight slots once.
    settings.barcodeFormat = BF_DOTCODE | BF_MICRO_PDF417 | BF_MAXICODE | BF_AZTEC | BF_PDF417 | BF_CODE_128;
    MultiFormatReader stacked(nullptr, nullptr, nullptr, &settings, samplers);
    ASSERT_EQ(stacked.getReaders().size(), 5u);
    EXPECT_TRUE(dynamic_cast<PDF417Reader*>(stacked.getReaders()[0].get()));
    EXPECT_TRUE(dynamic_cast<AztecReader*>(stacked.getReaders()[1].get()));
    EXPECT_TRUE(dynamic_cast<MaxiCodeReader*>(stacked.getReaders()[2].get()));
    EXPECT_TRUE(dynamic_cast<MicroPDF417Reader*>(stacked.getReaders()[3].get()));
    EXPECT_TRUE(dynamic_cast<DotCodeReader*>(stacked.getReaders()[4].get()));
}

TEST(MultiFormatReaderTest, NoEnabledFormatReadsNothing)
{
    DoubleSamplers samplers;
    // A readable QR grid is provided, so a QR reader created by mistake would find something and
    // leave log entries.
    samplers.qr = {GridSpec{QrencodeGrid("UNUSED", "-v 1")}};
    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_CODE_39 | BF_EAN_13;
    MultiFormatReader reader(nullptr, nullptr, nullptr, &settings, samplers);
    EXPECT_TRUE(reader.getReaders().empty());
    VTRef<VTMatrix> sampling;
    EXPECT_FALSE(reader.decodeVTMatrix(AnyImage(), AnyImage(), sampling));
    // Null settings enable no format either.
    EXPECT_TRUE(MultiFormatReader(nullptr, nullptr, nullptr, nullptr, samplers).getReaders().empty());
    EXPECT_TRUE(samplers.log.empty());
}

TEST(MultiFormatReaderTest, FirstResultEndsTheSearch)
{
    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_QR_CODE | BF_DATAMATRIX | BF_MICRO_QR;
    VTRef<VTMatrix> sampling;

    // QR decodes: the DataMatrix and Micro QR readers are not run, though
    // their symbols would decode too.
    DoubleSamplers qrFirst;
    // QR comes first in slot order and its grid decodes, so the search should stop there.
    qrFirst.qr = {GridSpec{QrencodeGrid("QR FIRST", "-v 2 -l H")}};
    qrFirst.dm.ortho = GridSpec{ZintDataMatrix("DM", "", 0)};
    qrFirst.micro = {GridSpec{QrencodeGrid("1", "-M -v 2")}};
    VTRef<zxing::Result> r =
        MultiFormatReader(nullptr, nullptr, nullptr, &settings, qrFirst).decodeVTMatrix(AnyImage(), AnyImage(), sampling);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getText(), "QR FIRST");
    EXPECT_EQ(r->getBarcodeFormat(), BF_QR_CODE);
    EXPECT_TRUE(qrFirst.dm.log.empty());
    // Micro QR writes to this same log, so the exact list also proves that it did not run. The 3
    // is the partition mode mask of a reader without a specification.
    EXPECT_EQ(qrFirst.log, (std::vector<std::string>{"qr sampler", "locate 3", "sample 0"}));

    // QR fails, DataMatrix samples a grid it cannot decode: its
    // information-only result ends the search before Micro QR.
    DoubleSamplers dmInfo;
    VTRef<zxing::BitMatrix> dm = ZintDataMatrix("DM", "", 0);
    // Inverts every second row inside the symbol and spares its outer edge, where a small Data
    // Matrix has its finder pattern. The grid is still sampled as a symbol, but the damage is too
    // great to correct.
    for (int x = 1; x < static_cast<int>(dm->getWidth()) - 1; ++x)
        for (int y = 1; y < static_cast<int>(dm->getHeight()) - 1; y += 2)
            dm->flip(x, y);
    dmInfo.dm.ortho = GridSpec{dm};
    dmInfo.micro = {GridSpec{QrencodeGrid("1", "-M -v 2")}};
    r = MultiFormatReader(nullptr, nullptr, nullptr, &settings, dmInfo).decodeVTMatrix(AnyImage(), AnyImage(), sampling);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->GetIsOnlyDecodeInfo());
    EXPECT_EQ(r->getBarcodeFormat(), BF_DATAMATRIX);
    // No QR grid is scripted, so the QR reader locates without sampling anything. The DataMatrix
    // calls go to their own log.
    EXPECT_EQ(dmInfo.log, (std::vector<std::string>{"qr sampler", "locate 3"})) << "Micro QR not run";

    // Only Micro QR reads it.
    DoubleSamplers micro;
    micro.micro = {GridSpec{QrencodeGrid("12345", "-M -v 2")}};
    r = MultiFormatReader(nullptr, nullptr, nullptr, &settings, micro).decodeVTMatrix(AnyImage(), AnyImage(), sampling);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getText(), "12345");
    EXPECT_EQ(r->getBarcodeFormat(), BF_MICRO_QR);
}

TEST(MultiFormatReaderTest, NullBinaryImageTouchesNoReader)
{
    DoubleSamplers samplers;
    samplers.qr = {GridSpec{QrencodeGrid("X", "-v 1")}};
    samplers.dm.ortho = GridSpec{ZintDataMatrix("DM", "", 0)};
    samplers.micro = {GridSpec{QrencodeGrid("1", "-M -v 2")}};
    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_QR_CODE | BF_DATAMATRIX | BF_MICRO_QR;
    MultiFormatReader reader(nullptr, nullptr, nullptr, &settings, samplers);
    // A valid grey image is passed with the null binary one, to show that it is not used as a
    // replacement.
    VTRef<VTMatrix> grey = AnyImage();
    // The output starts out filled so that overwriting or clearing it would be noticed.
    VTRef<VTMatrix> sampling = AnyImage(8);
    VTMatrix* before = sampling.get();
    EXPECT_FALSE(reader.decodeVTMatrix(VTRef<VTMatrix>(), grey, sampling));
    EXPECT_TRUE(samplers.log.empty());
    EXPECT_TRUE(samplers.dm.log.empty());
    EXPECT_EQ(sampling.get(), before);
}

TEST(MultiFormatReaderTest, ReadersWithoutSpecificationReadBothWays)
{
    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_QR_CODE | BF_DATAMATRIX | BF_MICRO_QR | BF_DOTCODE | BF_MAXICODE;
    // No samplers are passed, so the constructor's default applies. Just the modes are checked and
    // nothing is read.
    MultiFormatReader reader(nullptr, nullptr, nullptr, &settings);
    ASSERT_EQ(reader.getReaders().size(), 5u);
    for (const auto& r : reader.getReaders()) {
        const bool maxi = dynamic_cast<MaxiCodeReader*>(r.get()) != nullptr;
        EXPECT_EQ(r->getMirrorMode(), maxi ? MM_NORMAL : MM_BOTH);
        // 3 is both partition modes together: 1 for the whole barcode and 2 for the alignment
        // partition.
        EXPECT_EQ(r->getPartitionModes(), 3);
    }
}

}  // namespace
}  // namespace readertest
