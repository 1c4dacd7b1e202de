#include "twod/pdf417/PDF417ScanningDecoder.h"

#include <algorithm>
#include <cmath>

#include "twod/pdf417/AmbiguousCodewordSearch.h"
#include "twod/pdf417/ClusterPatternMatch.h"
#include "twod/pdf417/DecodedBitStreamParser.h"
#include "twod/pdf417/ErrorCorrection.h"
#include "oned/DecodeCommon.h"
#include "oned/KJQIFragmentDecoder.h"
#include "sampling/KJQ_PDF417_ModuleSampler.h"

namespace zxing {
namespace pdf417 {

using veltrosan::AmbiguousIndexValuesInfo;
using veltrosan::MakeRef;
using veltrosan::VTRef;

namespace {

// The format allows at most this many codewords in a symbol.
constexpr int kMaxCodewords = PDF417Common::MAX_CODEWORDS_IN_BARCODE;

bool stopRequested(const DecodeUnitSettings* settings)
{
    return StopRequested(settings);
}

int upsideDownMiddle(std::vector<int> rows, int n)
{
    std::sort(rows.begin(), rows.end());
    return rows[static_cast<std::size_t>(n / 2)];
}

// Check codewords a reading's corrections used up: one an erasure, two an error.
int checksSpent(const DecoderResult& result)
{
    const int erasures = result.getErasures();
    return erasures + 2 * (result.getErrorsCorrected() - erasures);
}

// A reading that corrected so many codewords that little check is left. One
// that corrected none spends nothing, though a level 0 symbol has but two.
bool spendsNearlyAllChecks(const DecoderResult& result, int ecLevel)
{
    if (result.getErrorsCorrected() == 0)
        return false;
    const int errors = result.getErrorsCorrected() - result.getErasures();
    return checksSpent(result) > PDF417ScanningDecoder::getNumberOfECCodeWords(ecLevel) - 2 - (errors < 3 ? 1 : 0);
}

// A codeword's eight measured widths (x100) against its pattern's module
// counts, moduleWidth in hundredths of a pixel: the linear codes' width fit,
// whose allowance grows with the element's width.
int matchScore(int moduleWidth, std::vector<int>& widths, const std::vector<int>& expected)
{
    return veltrosan::kjq::KJQIFragmentDecoder::CalculateMatchScore(moduleWidth, widths.data(), 8, expected.data(), 0);
}

// The runs of the codeword read at (x, y), measured left to right as the
// scoring does; false when they are incomplete.
bool measureReading(const veltrosan::VTMatrix& image, int x, int y, bool leftMissing, int counts[8], int& total)
{
    if (x < 0 || y < 0)
        return false;
    return veltrosan::kjq::KJQ_PDF417_ModuleSampler::countModules(image, 0, image.cols(), true,
                                                                 x + (leftMissing ? 1 : 0), y, counts, total);
}

// At most this many readings of a cell are matched: the rows of one symbol
// row look much alike, and a tall row would cost a match per image row.
constexpr std::size_t kMostGuessReadings = 16;

// A codeword for a cell none of whose readings is a character of its row's
// cluster: each reading matched to its nearest character of that cluster,
// the value most readings agree on, when at least two and more than half of
// the matched ones do. -1 when there is none.
int guessFromCluster(const veltrosan::VTMatrix& image, const BarcodeValue& cell, int row, bool leftMissing,
                     int& pattern)
{
    std::vector<std::pair<int, int>> readings;
    for (const auto& vote : cell.votes())
        readings.insert(readings.end(), vote.second.positions.begin(), vote.second.positions.end());
    // Spread over the cell's height, whichever reading they came from.
    std::sort(readings.begin(), readings.end(),
              [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.second < b.second; });
    const std::size_t step = readings.size() / kMostGuessReadings + 1;
    std::vector<std::pair<int, int>> matches;  // (value, pattern) per reading
    for (std::size_t i = 0; i < readings.size(); i += step) {
        int counts[8];
        int total = 0;
        if (!measureReading(image, readings[i].first, readings[i].second, leftMissing, counts, total))
            continue;
        int p = 0;
        const int value = ClusterPatternMatch::Closest(counts, total, (row % 3) * 3, p);
        if (value >= 0)
            matches.push_back({value, p});
    }
    std::sort(matches.begin(), matches.end());
    int best = -1;
    int bestCount = 0;
    for (std::size_t i = 0; i < matches.size();) {
        std::size_t j = i;
        while (j < matches.size() && matches[j] == matches[i])
            ++j;
        if (static_cast<int>(j - i) > bestCount) {
            bestCount = static_cast<int>(j - i);
            best = static_cast<int>(i);
        }
        i = j;
    }
    if (best < 0 || bestCount < 2 || 2 * bestCount <= static_cast<int>(matches.size()))
        return -1;
    pattern = matches[static_cast<std::size_t>(best)].second;
    return matches[static_cast<std::size_t>(best)].first;
}

}  // namespace

VTRef<DecoderResult> PDF417ScanningDecoder::decode(const VTRef<veltrosan::VTMatrix>& image, const Points& points,
                                                   const VTRef<DetectionResult>& detectionResult,
                                                   CodewordList& codewords, const VTRef<PDF417DecodeInfo>& decodeInfo,
                                                   CImageParameters* imageParameters,
                                                   const DecodeUnitSettings* decodeSettings, veltrosan::VTContourImg* contourImage)
{
    if (!detectionResult || !decodeInfo)
        return nullptr;
    const int columns = detectionResult->getBarcodeColumnCount();
    const int rows = detectionResult->getBarcodeRowCount();
    VTRef<DecoderResult> result =
        createDecoderResult(image, *decodeInfo, codewords, rows, columns + 2, detectionResult->getBarcodeECLevel(),
                            decodeSettings, -1, &detectionResult, nullptr, imageParameters, contourImage,
                            detectionResult->getIsCompositeSymbol(), nullptr);
    if (result)
        return result;
    const bool haveInnerCorner = (points.size() > 4 && points[4]) || (points.size() > 6 && points[6]);
    if (!haveInnerCorner)
        return nullptr;
    // Row numbers that fall from top to bottom show a symbol read upside down.
    DetectionResult::ColumnRef column = detectionResult->getDetectionResultColumn(0);
    if (!column || column->getCodewords().empty())
        column = detectionResult->getDetectionResultColumn(columns + 1);
    if (!column || column->getCodewords().empty())
        return nullptr;
    std::vector<VTRef<Codeword>> entries = column->getCodewords();
    const int n = std::max(5, static_cast<int>(0.1 * static_cast<double>(entries.size())));
    std::vector<int> top(static_cast<std::size_t>(n), 0);
    std::vector<int> bottom(static_cast<std::size_t>(n), 0);
    int filled = 0;
    for (std::size_t i = 0; i < entries.size() && filled < n; ++i)
        if (entries[i] && entries[i]->pattern >= 0)
            top[static_cast<std::size_t>(filled++)] = entries[i]->rowNumber;
    filled = 0;
    for (std::size_t i = entries.size(); i-- > 0 && filled < n;)
        if (entries[i] && entries[i]->pattern >= 0)
            bottom[static_cast<std::size_t>(filled++)] = entries[i]->rowNumber;
    if (upsideDownMiddle(bottom, n) < upsideDownMiddle(top, n))
        decodeInfo->isUpsideDown = true;
    return nullptr;
}

bool PDF417ScanningDecoder::createBarcodeMatrix(DetectionResult& detectionResult, Matrix& matrixRows,
                                                std::vector<BarcodeValue>& matrixStore,
                                                const DecodeUnitSettings* decodeSettings)
{
    const int rowCount = detectionResult.getBarcodeRowCount();
    const int columnCount = detectionResult.getBarcodeColumnCount() + 2;
    if (rowCount <= 0 || columnCount < 3)
        return false;
    matrixStore.assign(static_cast<std::size_t>(rowCount * columnCount), BarcodeValue());
    matrixRows.assign(static_cast<std::size_t>(rowCount), nullptr);
    for (int r = 0; r < rowCount; ++r)
        matrixRows[static_cast<std::size_t>(r)] = matrixStore.data() + r * columnCount;
    if (!detectionResult.getIsMicro() &&
        !detectionResult.adjustIndicatorColumnRowNumbers(detectionResult.getDetectionResultColumn(0),
                                                         detectionResult.getDetectionResultColumn(columnCount - 1),
                                                         rowCount))
        return false;
    if (stopRequested(decodeSettings))
        return false;
    int rowHeight = detectionResult.getRowHeight();
    if (rowHeight < 1 && detectionResult.getBoundingBox())
        rowHeight = (detectionResult.getBoundingBox()->getMaxY() - detectionResult.getBoundingBox()->getMinY()) / rowCount;
    // The image rows of one symbol row mostly read the same codeword: such
    // a run is counted into its cell at once. Its positions are gathered in
    // one list for all columns.
    PositionList runPositions;
    for (int i = 0; i < columnCount; ++i) {
        DetectionResult::ColumnRef column = detectionResult.getDetectionResultColumn(i);
        if (!column)
            continue;
        BarcodeValue* runCell = nullptr;
        std::pair<int, int> runValue;
        auto flush = [&] {
            if (runCell)
                runCell->setValues(runValue, runPositions);
            runCell = nullptr;
            runPositions.clear();
        };
        int counter = 0;
        for (const auto& codeword : column->getCodewords()) {
            ++counter;
            if (counter % 3 == 0 && stopRequested(decodeSettings))
                return false;
            if (!codeword)
                continue;
            int row = codeword->rowNumber;
            if (row >= 0 && row < rowCount) {
                BarcodeValue* cell = &matrixRows[static_cast<std::size_t>(row)][i];
                const std::pair<int, int> value(codeword->value, codeword->pattern);
                if (cell != runCell || value != runValue) {
                    flush();
                    runCell = cell;
                    runValue = value;
                }
                runPositions.push_back({codeword->startX, codeword->imageRow});
            } else if (rowHeight >= 1) {
                flush();
                int r = std::min(counter / rowHeight, rowCount - 1);
                matrixRows[static_cast<std::size_t>(r)][i].setValue({codeword->pattern, -1}, codeword->startX,
                                                                    codeword->imageRow);
            }
        }
        flush();
    }
    return true;
}

bool PDF417ScanningDecoder::adjustCodewordCount(DetectionResult& detectionResult, Matrix& matrix)
{
    BarcodeValue& cell = matrix[0][1];
    const int calculated = detectionResult.getBarcodeColumnCount() * detectionResult.getBarcodeRowCount() -
                           getNumberOfECCodeWords(detectionResult.getBarcodeECLevel());
    std::vector<std::pair<int, int>> candidates = cell.getValue(nullptr, nullptr);
    if (candidates.empty()) {
        if (calculated < 1 || calculated > kMaxCodewords)
            return false;
        cell.setValue({calculated, 0}, -1, -1);
        return true;
    }
    if (cell.getScore(candidates[0].first) > 60)
        return true;
    if (candidates[0].first != calculated)
        cell.replaceMaxValue(candidates[0].first, calculated);
    return true;
}

VTRef<DecoderResult> PDF417ScanningDecoder::createDecoderResult(
    const VTRef<veltrosan::VTMatrix>& image, PDF417DecodeInfo& decodeInfo, CodewordList& codewords, int rowCount,
    int columnCount, int ecLevel, const DecodeUnitSettings* decodeSettings, int sampledRows,
    const VTRef<DetectionResult>* detectionResult, Matrix* matrix, CImageParameters* imageParameters,
    veltrosan::VTContourImg* contourImage, bool isComposite, const std::vector<std::vector<float>>* moduleWidths)
{
    Matrix ownRows;
    // The vote cells of the thread's last symbol are reused: a fresh table
    // is one large block, whose allocation first merges every small block
    // the heap holds free.
    thread_local std::vector<BarcodeValue> ownStore;
    int voteDivisor = -1;
    bool leftMissing = false;
    bool positionsMoved = false;
    if (detectionResult && *detectionResult) {
        DetectionResult& dr = **detectionResult;
        if (!createBarcodeMatrix(dr, ownRows, ownStore, decodeSettings) || !adjustCodewordCount(dr, ownRows))
            return nullptr;
        matrix = &ownRows;
        leftMissing = !dr.getLeftToRight();
        // Nobody else sees these cells: the candidates' positions move into
        // the decode information, where the scoring below finds them.
        positionsMoved = true;
    } else if (sampledRows > 0 && rowCount > 0) {
        voteDivisor = sampledRows / rowCount;
    }
    if (!matrix || stopRequested(decodeSettings) || rowCount < 1 || columnCount < 3 ||
        static_cast<int>(matrix->size()) < rowCount || ecLevel < 0 || ecLevel > 8)
        return nullptr;
    const int dataColumns = columnCount - 2;
    if (rowCount * dataColumns > kMaxCodewords)
        return nullptr;
    codewords.resize(static_cast<std::size_t>(rowCount * dataColumns), {0, 0});
    decodeInfo.allocate(rowCount, columnCount);
    std::vector<int> erasures;
    std::vector<int> ambiguousIndexes;
    std::vector<AmbiguousIndexValuesInfo> infos;
    int maxAmbiguity = 0;
    for (int row = 0; row < rowCount; ++row) {
        if (stopRequested(decodeSettings))
            return nullptr;
        for (int column = 0; column < dataColumns; ++column) {
            if (imageParameters && stopRequested(decodeSettings))
                return nullptr;
            BarcodeValue& cell = (*matrix)[static_cast<std::size_t>(row)][column + 1];
            CandidateList& candidates = decodeInfo.candidateRows[row][column + 1];
            candidates.clear();
            auto& positions = decodeInfo.positionRows[row][column + 1];
            positions.clear();
            cell.getValue(&candidates, &positions, positionsMoved);
            const int k = row * dataColumns + column;
            auto& entry = codewords[static_cast<std::size_t>(k)];
            if (candidates.empty()) {
                if (entry.first == 0 && k > 0)
                    erasures.push_back(k);
                else
                    entry.second = 0;
            } else if (candidates.size() == 1) {
                entry = {candidates[0].first, candidates[0].second.second};
            } else {
                entry = {candidates[0].first, candidates[0].second.second};
                AmbiguousCodewordSearch::addAmbiguous(candidates, k, ambiguousIndexes, infos, maxAmbiguity);
            }
        }
    }
    if (codewords[0].first == 0)
        codewords[0].first = static_cast<int>(codewords.size()) - getNumberOfECCodeWords(ecLevel);
    std::sort(infos.begin(), infos.end(), veltrosan::CmpByAmbiguousIndexValuesInfoConfidenceLargeToSmall);
    // Erased cells may still be read from their readings' nearest
    // characters of the row's cluster; that is tried when the reading
    // without them fails or is weak.
    const bool mayGuess = positionsMoved && image && !erasures.empty();
    const CodewordList sampled = mayGuess ? codewords : CodewordList();
    VTRef<DecoderResult> result =
        createDecoderResultFromAmbiguousValues(ecLevel, maxAmbiguity - 1, codewords, erasures, ambiguousIndexes, infos,
                                               decodeSettings, imageParameters, contourImage, isComposite);
    if (mayGuess && (!result || spendsNearlyAllChecks(*result, ecLevel)) && !stopRequested(decodeSettings)) {
        CodewordList guessed = sampled;
        std::vector<int> remaining;
        // More erasures left than the check codewords take fail anyway.
        const std::size_t mostRemaining = static_cast<std::size_t>(std::max(0, getNumberOfECCodeWords(ecLevel) - 2));
        for (int k : erasures) {
            if (remaining.size() > mostRemaining)
                break;
            const int row = k / dataColumns;
            const BarcodeValue& cell = (*matrix)[static_cast<std::size_t>(row)][k % dataColumns + 1];
            int pattern = 0;
            const int value = guessFromCluster(*image, cell, row, leftMissing, pattern);
            if (value >= 0)
                guessed[static_cast<std::size_t>(k)] = {value, pattern};
            else
                remaining.push_back(k);
        }
        // The guessed reading is decoded as it stands: the search over the
        // ambiguous codewords ran in the first one, and a symbol that fails
        // every attempt would pay for it twice.
        VTRef<DecoderResult> second;
        if (remaining.size() < erasures.size() && remaining.size() <= mostRemaining)
            second = createDecoderResultFromAmbiguousValues(ecLevel, 0, guessed, remaining, ambiguousIndexes, infos,
                                                            decodeSettings, imageParameters, contourImage, isComposite);
        // Two readings of different content leave the first one standing:
        // one of them was corrected into a wrong symbol.
        if (second && !spendsNearlyAllChecks(*second, ecLevel) &&
            (!result || result->getText() == second->getText())) {
            result = second;
            codewords = guessed;
        }
    }
    if (!result)
        return nullptr;

    // Confidence: how well each codeword's measured widths fit its pattern,
    // weighed by how clearly it won its vote.
    std::vector<int> scores(codewords.size(), 0);
    // Scratch for every codeword's measured and expected widths, allocated once.
    std::vector<int> widths(8);
    std::vector<int> expected(8);
    for (std::size_t k = 0; k < codewords.size(); ++k) {
        const int row = static_cast<int>(k) / dataColumns;
        const int cellColumn = static_cast<int>(k) % dataColumns + 1;
        BarcodeValue& cell = (*matrix)[static_cast<std::size_t>(row)][cellColumn];
        auto positionsOf = [&](int v) -> const PositionList& {
            if (positionsMoved) {
                const CandidateList& candidates = decodeInfo.candidateRows[row][cellColumn];
                for (std::size_t j = 0; j < candidates.size(); ++j)
                    if (candidates[j].first == v)
                        return decodeInfo.positionRows[row][cellColumn][j];
            }
            return cell.getPositions(v);
        };
        const int value = codewords[k].first;
        int pattern = codewords[k].second;
        const PositionList* samples = &positionsOf(value);
        if (pattern < 1) {
            // The cell's keys by vote count, highest first.
            std::vector<std::pair<int, int>> keys;
            for (const auto& v : cell.votes())
                keys.push_back({v.first, v.second.count});
            std::stable_sort(keys.begin(), keys.end(), [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                return a.second > b.second;
            });
            int key = value;
            if (samples->empty()) {
                if (keys.empty())
                    continue;
                key = keys[0].first == -1 && keys.size() > 1 ? keys[1].first : keys[0].first;
                samples = &positionsOf(key);
            }
            if (key < 0 || keys.empty())
                continue;
            const BarcodeValue::Vote* vote = cell.findVote(key);
            if (key == value && vote && vote->pattern != 0)
                pattern = vote->pattern;
            else
                pattern = PDF417Common::getCodewordBits(value, (row % 3) * 3);
        }
        if (pattern < 0x10000)
            continue;
        // Run lengths of the pattern's 17 modules, first module first.
        PDF417Common::getBitCountForCodeword(pattern, expected.data());
        int multiRow = 0;
        int vote = 0;
        if (!moduleWidths) {
            if (!image)
                continue;
            const PositionList& positions = *samples;
            // The first, middle and last reading, or all of fewer than three.
            std::size_t picks[3] = {0, 1, 2};
            const std::size_t pickCount = std::min<std::size_t>(positions.size(), 3);
            if (positions.size() >= 3) {
                picks[1] = positions.size() / 2;
                picks[2] = positions.size() - 1;
            }
            int sum = 0;
            bool shortMeasure = false;
            for (std::size_t n = 0; n < pickCount; ++n) {
                const std::size_t p = picks[n];
                int x = positions[p].first;
                int y = positions[p].second;
                if (x < 0 || y < 0)
                    continue;
                int total = 0;
                int counts[8];
                if (!measureReading(*image, x, y, leftMissing, counts, total)) {
                    if (positions.size() >= 3)
                        shortMeasure = true;
                    continue;
                }
                for (std::size_t e = 0; e < 8; ++e)
                    widths[e] = counts[e] * 100;
                sum += matchScore(static_cast<int>(total * 100 / 17.0), widths, expected);
            }
            if (shortMeasure)
                continue;
            multiRow = sum != 0 ? veltrosan::kjq::DecodeCommon::CalCodeWordScoreByMultiRows(
                                      sum, std::min(static_cast<int>(positions.size()), 3))
                                : 0;
            vote = cell.getScore(value, voteDivisor);
        } else {
            if (k >= moduleWidths->size() || (*moduleWidths)[k].size() < 8)
                continue;
            const std::vector<float>& measured = (*moduleWidths)[k];
            float total = 0;
            for (std::size_t i = 0; i < 8; ++i)
                total += measured[i];
            getUnpackedVector8(measured, widths, 100.0f);
            int match = matchScore(static_cast<int>(total * 100 / 17.0f), widths, expected);
            multiRow = match != 0 ? veltrosan::kjq::DecodeCommon::CalCodeWordScoreByMultiRows(
                                        match, std::min(static_cast<int>(cell.votes().size()), 3))
                                  : 0;
            vote = cell.getScore(value, -1);
        }
        scores[k] = static_cast<int>(std::sqrt(static_cast<double>(multiRow) * vote));
    }
    const int codewordScore = veltrosan::kjq::DecodeCommon::CalOneDorPDF417ScoreByCodeWordScore(scores, 0.65f);
    int base = std::max(10, codewordScore);
    int weight;
    if (spendsNearlyAllChecks(*result, ecLevel)) {
        // With no check left nothing confirms the corrections, however weak
        // the codewords read.
        if (codewordScore > 30 || checksSpent(*result) >= getNumberOfECCodeWords(ecLevel))
            base = static_cast<int>(base * 0.6);
        weight = base > 30 ? -1 : 0;
    } else {
        weight = ecLevel;
    }
    const int final = veltrosan::kjq::DecodeCommon::CalFinalScoreByCheckDigit(base, weight, 100 / base - 1, 8);
    result->setScore(static_cast<float>(final));
    result->setFinalScore(static_cast<float>(final));
    return result;
}

VTRef<DecoderResult> PDF417ScanningDecoder::createDecoderResultFromAmbiguousValues(
    int ecLevel, int maxAmbiguity, CodewordList& codewords, const std::vector<int>& erasures,
    const std::vector<int>& ambiguousIndexes, const std::vector<AmbiguousIndexValuesInfo>& ambiguousInfos,
    const DecodeUnitSettings* decodeSettings, CImageParameters*, veltrosan::VTContourImg*, bool isComposite)
{
    // A symbol needs more codewords than error-correction codewords; a
    // misread level that says otherwise cannot be corrected, however the
    // ambiguous codewords are read.
    const int numEC = getNumberOfECCodeWords(ecLevel);
    if (static_cast<int>(erasures.size()) > numEC - 2 || numEC >= static_cast<int>(codewords.size()) ||
        static_cast<int>(codewords.size()) > kMaxCodewords || stopRequested(decodeSettings))
        return nullptr;
    VTRef<DecoderResult> result = decodeCodewords(codewords, ecLevel, erasures, isComposite);
    if (result || ambiguousIndexes.empty() || maxAmbiguity < 1)
        return result;
    return AmbiguousCodewordSearch::run(maxAmbiguity, codewords, ambiguousIndexes, ambiguousInfos, decodeSettings,
                                        [&]() { return decodeCodewords(codewords, ecLevel, erasures, isComposite); });
}

VTRef<DecoderResult> PDF417ScanningDecoder::decodeCodewords(CodewordList& codewords, int ecLevel,
                                                            const std::vector<int>& erasures, bool isComposite)
{
    if (codewords.empty())
        return nullptr;
    const int numEC = 1 << (ecLevel + 1);
    // Work on a copy so that a failed attempt leaves the readings untouched.
    CodewordList working = codewords;
    int errorsCorrected = 0;
    if (!correctErrors(working, erasures, numEC, errorsCorrected) || !verifyCodewordCount(working, numEC))
        return nullptr;
    VTRef<DecoderResult> result = DecodedBitStreamParser::decode(working, ecLevel, 0, false, isComposite, false);
    if (!result)
        return nullptr;
    codewords = working;
    result->setCodewordsNum(static_cast<int>(working.size()));
    result->setErrorsCorrected(errorsCorrected);
    result->setErasures(static_cast<int>(erasures.size()));
    result->setDataCodewordsNum(static_cast<int>(working.size()) - numEC);
    return result;
}

bool PDF417ScanningDecoder::correctErrors(CodewordList& codewords, const std::vector<int>& erasures,
                                          int numECCodewords, int& errorsCorrected)
{
    if ((!erasures.empty() && static_cast<int>(erasures.size()) > numECCodewords / 2 + 3) || numECCodewords > 512 ||
        numECCodewords < 0 || numECCodewords >= static_cast<int>(codewords.size()))
        return false;
    ErrorCorrection corrector(true);
    return corrector.decode(codewords, numECCodewords, erasures, errorsCorrected);
}

bool PDF417ScanningDecoder::verifyCodewordCount(CodewordList& codewords, int numECCodewords)
{
    const int length = static_cast<int>(codewords.size());
    if (length < 4)
        return false;
    const int descriptor = codewords[0].first;
    if (descriptor > length)
        return false;
    if (descriptor != 0)
        return true;
    if (numECCodewords < length) {
        codewords[0] = {length - numECCodewords, 0};
        return true;
    }
    return false;
}

void PDF417ScanningDecoder::getUnpackedVector8(const std::vector<float>& widths, std::vector<int>& out, float factor)
{
    out.assign(8, 0);
    for (std::size_t i = 0; i < 8 && i < widths.size(); ++i)
        out[i] = static_cast<int>(factor * widths[i]);
}

void decodePDF417(const VTRef<veltrosan::VTMatrix>& image, const PDF417ScanningDecoder::Points& points,
                  const VTRef<DetectionResult>& detectionResult, CodewordList& codewords,
                  const VTRef<PDF417DecodeInfo>& decodeInfo, CImageParameters* imageParameters,
                  const DecodeUnitSettings* decodeSettings, veltrosan::VTContourImg* contourImage, VTRef<DecoderResult>& result)
{
    result = PDF417ScanningDecoder::decode(image, points, detectionResult, codewords, decodeInfo, imageParameters,
                                           decodeSettings, contourImage);
}

}  // namespace pdf417
}  // namespace zxing
