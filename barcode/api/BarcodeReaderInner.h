#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/BarcodeReaderCore.h"
#include "api/CImageParameters.h"
#include "falvex/VT_QVLParameter.h"
#include "ostrune/VTDependencyGraph.h"
#include "ostrune/VTRef.h"
#include "strigon/TextResult.h"

namespace veltrosan {
namespace kjq {

// The object behind the public direct reader: a loaded template set, the
// graph of the capture template last chosen, and the records of the last
// decode, of which it hands out deep copies. One caller at a time.
class BarcodeReaderInner {
public:
    BarcodeReaderInner();
    ~BarcodeReaderInner();
    BarcodeReaderInner(const BarcodeReaderInner&) = delete;
    BarcodeReaderInner& operator=(const BarcodeReaderInner&) = delete;

    // Replaces the template set only when the text parses; the parser's
    // message goes to the buffer. The conflict mode is not used: a load
    // always replaces the whole set.
    int LoadSettingsFromFile(const char* path, int conflictMode, char* message, int messageLength);
    int LoadSettingsFromString(const char* content, int conflictMode, char* message, int messageLength);

    int DecodeFile(const char* path, const char* templateName);
    int DecodeBuffer(const unsigned char* buffer, int width, int height, int stride, ImagePixelFormat format,
                     const char* templateName);
    int DecodeFileInMemory(const unsigned char* bytes, int length, const char* templateName);

    // Deep copies of the last decode's records, released by FreeTextResults.
    int GetAllTextResults(tagTextResultArray** out) const;
    static int FreeTextResults(tagTextResultArray** results);

    int GetParameterTemplateCount() const { return static_cast<int>(m_optionSets.size()); }
    int GetParameterTemplateName(int index, char* buffer, int bufferLength) const;
    int GetPageCount() const { return m_core->GetPageCount(); }

    // Operations this library does not offer.
    int SetModesArgument() const;
    int GetModesArgument() const;
    int Unsupported() const;

    // Empties the group of intermediate-result files of the coming decode
    // in the folder that saving modes 2 and 4 keep: the regular files named
    // "[index]..." as this library names them, nothing else. Gives the
    // index (the decode count wrapped to the record-set size).
    static int CleanIntermediateResultFolder(const IntermediateResultSavingModeStruct& saving, int decodeCount);

    // Whether frames are being decoded (the single-image decodes refuse).
    bool IsFrameDecoding() const;

    BarcodeReaderCore& Core() { return *m_core; }
    const VTRef<VTDependencyGraph>& Graph() const { return m_graph; }

private:
    int LoadSettings(const std::string& content, char* message, int messageLength);
    // Builds (or reuses) the graph of the named capture template and gives
    // it to the core; -10036 when there is no such template.
    int SelectTemplate(const char* templateName);
    VTRef<CImageParameters> GetSelectedOption(const char* templateName) const;
    // Takes the core's records as the results.
    void TakeCoreResults(int code);
    void ReleaseResults();

    std::unique_ptr<BarcodeReaderCore> m_core;
    std::vector<tagTextResult*> m_results;
    VTRef<CImageParameters> m_defaultOptions;
    std::vector<VTRef<CImageParameters>> m_optionSets;
    VTRef<VT_QVLParameter> m_templateSet;
    VTRef<VTDependencyGraph> m_graph;
    std::string m_graphTemplateName;
    int m_decodeCount = 0;
    int m_orientation = 0;
};

}  // namespace kjq
}  // namespace veltrosan
