#pragma once

#include <vector>

#include "SJKDataInput.h"
#include "ostrune/SJKTaskObject.h"
#include "ostrune/SemanticProcessor.h"
#include "ostrune/VTRegionObject.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {
namespace zkr {

using ParsedItemList = std::vector<VTRef<basic_structures::QVLItemBase>>;

// Adds the barcode bytes or text-line text of region, with its location and
// the item made from it, to the processor's input (made on first need).
// Other regions, regions the processor's filter rejects and regions without
// data add nothing.
void SemanticProcessFilter(VTRegionObject* region, SemanticProcessor* processor,
                           const VTRef<basic_structures::QVLItemBase>& item, VTRef<SJKDataInput>& input);

// Runs every code-parser task of the processor on the input; each parser
// error is recorded on the source image.
void SemanticProcessParse(VTSourceImageObject* sourceImage, SemanticProcessor* processor, SJKDataInput* input,
                          ParsedItemList& parsed);

// Appends what one parser task made of the input, each parsed item referring
// to the item its input came from; returns the parser's code.
int CodeParsing(SJKTaskObject* taskObject, SJKDataInput* input, ParsedItemList& parsed);

}  // namespace zkr
}  // namespace veltrosan
