#pragma once

#include <string>

#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/VT_QVLParameter.h"

// The template document's readers and lookups of the barcode sections,
// "BarcodeFormatSpecificationOptions" and "BarcodeReaderTaskSettingOptions".
namespace veltrosan {

// Reads the format specifications and adds the two built-in ones
// ("bfs1_default" for the mirrored two-dimensional formats, "bfs2_default").
// Reads only while the document holds none; a failure leaves none.
template <>
int VT_QVLParameter::CreateParameters<KJQ_BarcodeFormatSpecification>(std::string& errorText);
// Reads the task settings, registers "kjq_task_default", binds every
// setting to the document and checks the format specification names it gives.
// Reads only while the document holds none; a failure leaves none.
template <>
int VT_QVLParameter::CreateParameters<KJQ_BarcodeReaderTaskSetting>(std::string& errorText);

template <>
VTRef<KJQ_BarcodeReaderTaskSetting> VT_QVLParameter::GetParameter<KJQ_BarcodeReaderTaskSetting>(
    const std::string& name) const;
// A specification of the template by name; the built-in ones are not in it.
template <>
VTRef<KJQ_BarcodeFormatSpecification> VT_QVLParameter::GetParameter<KJQ_BarcodeFormatSpecification>(
    const std::string& name) const;

// The same lookup through a possibly unbound document; null when there is
// no such specification.
KJQ_BarcodeFormatSpecification* FindBarcodeFormatSpecification(const VT_QVLParameter* document,
                                                               const std::string& name);

// The first name the map does not hold among "<name>", "<name><epoch
// seconds>", then that with "_1", "_2", ...; empty when all are taken.
std::string FreeDefaultParameterName(const VTParameterMap& map, const std::string& name);

}  // namespace veltrosan
