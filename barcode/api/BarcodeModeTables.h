#pragma once

// Name and value tables of the barcode mode enumerations, in the order the
// template reader tries them; a value outside a table is written as the
// table's first name.
namespace veltrosan {
namespace kjqtables {

struct ModeTable {
    const char* const* names;
    const int* values;
    int count;
};

extern const ModeTable kDeblurModes;
extern const ModeTable kLocalizationModes;
extern const ModeTable kDPMCodeReadingModes;
extern const ModeTable kDeformationResistingModes;
extern const ModeTable kBarcodeComplementModes;
extern const ModeTable kTextResultOrderModes;
extern const ModeTable kBarcodeColourModes;
extern const ModeTable kMirrorModes;
extern const ModeTable kMSICodeCheckDigitCalculations;
extern const ModeTable kPartitionModes;
extern const ModeTable kTerminatePhases;

// The table's name of value, or nullptr when the table has none.
const char* FindName(const ModeTable& table, int value);
// The name to write: the table's first name for an unknown value.
const char* NameToWrite(const ModeTable& table, int value);

}  // namespace kjqtables
}  // namespace veltrosan
