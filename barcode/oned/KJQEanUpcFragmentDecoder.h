#pragma once

#include <string>

#include "oned/EanUpcTables.h"
#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

// Reads the digits of EAN-13, EAN-8, UPC-A and UPC-E: a key of the
// one-module elements pre-selects the rows, the left digits' parities give
// EAN-13's first digit or UPC-E's number system and check digit, and the
// GTIN check digit is verified.
class KJQEanUpcFragmentDecoder : public KJQIFragmentDecoder {
public:
    // The right table when second is set, else the left (L and G) table.
    void GetPatternTab(PatternTable& out, bool second, bool) override;
    void SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool isStart) override;
    bool DecodeFragmentInner(DecodeFragmentInfo& info, int* barWidths, int* widths, bool& parityFlag,
                             bool& moduleEstimated, int& charCount, OnedUnit& unit, OnedUnit& secondUnit) override;
    bool TableMatchInner(DecodeFragmentInfo& info, std::vector<OnedPattern>& candidates,
                         std::vector<OnedPattern>& scratch, OnedPattern& pattern, int* widths, int* barWidths,
                         int count, int* order, int key, bool* fullSearch) override;
    void updateAllCandidatePatterns(std::vector<OnedPattern>& candidates, DecodeFragmentInfo& info,
                                    const std::vector<DeblurResultBar>& bars, int* widths, int count,
                                    int defaultScore, int* existing, float* pairWidths, bool reversed) override;
    bool JudgeDecodeResultsLength(void* decoder) override;
    bool TryGetDecodeResultStr(void* decoder, std::string& text, std::string& rawText, std::vector<int>* choices,
                               std::vector<int>& widthsOut, bool& flagOut, int& confidence,
                               int& averageScore) override;
    bool ResultCheckSuccess(void* decoder, std::string& text, int value) override;

    // The first left-table row whose four module widths equal modules, else -1.
    static int GetPatternMatchedCharIdx(const int* modules);
    // The GTIN check: from the right, every second digit (the second-last
    // first) weighs 3; the sum is a multiple of 10.
    static bool checkStandardUPCEANChecksum(const std::string& digits);
    // Two- and five-digit add-on parity ("A" odd, "B" even) against the digits.
    static bool AddOnResultCheckSuccess(std::string& digits, std::string& parity);
    // Prepends EAN-13's first digit given by the left digits' parity.
    static bool EAN13FirstDigit(std::string& digits, int parity);
    // Prepends number system 0 and appends the check digit the parity gives.
    static bool UPCENumSysAndCheckSum(std::string& digits, int parity);
    // The UPC-A form of an 8-digit UPC-E text; empty for another length.
    static std::string convertUPCEtoUPCA(const std::string& upce);

private:
    // Matches a digit's four widths into unit: by the key alone, or where an
    // element lies borderline (at that position) by the key with and
    // without it, each row's better score kept.
    bool MatchDigit(DecodeFragmentInfo& info, int* barWidths, int* widths, int key, int borderline, OnedUnit& unit);
};

// Reads two- and five-digit add-ons: a 1 1 2 guard, digits of the left table
// separated by 1 1, no stop.
class KJQEanUpcAddOnFragmentDecoder : public KJQEanUpcFragmentDecoder {
public:
    void GetPatternTab(PatternTable& out, bool second, bool) override;
    void SetStartOrEndPattern(DecodeFragmentInfo& info, OnedPattern& p, bool isStart) override;
    bool FindStartOrEndInner(DecodeFragmentInfo& info, int* widths, int* barWidths, int count, OnedPattern& pattern,
                             std::vector<OnedPattern>& found, int direction, bool isStart, int* sizes,
                             int* startRows) override;
    // A guard and two or five digits.
    bool JudgeDecodeResultsLength(void* decoder) override;
};

extern KJQEanUpcFragmentDecoder* const EanUpcFragmentDecoder;
extern KJQEanUpcAddOnFragmentDecoder* const EanUpcAddOnFragmentDecoder;

}  // namespace kjq
}  // namespace veltrosan
