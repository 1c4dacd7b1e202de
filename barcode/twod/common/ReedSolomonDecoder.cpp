#include "twod/common/ReedSolomonDecoder.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace zxing {

using veltrosan::MakeRef;
using veltrosan::VTArrayRef;
using veltrosan::VTRef;

bool ReedSolomonDecoder::decode(VTArrayRef<int> received, int twoS, int* correctedCount) const
{
    if (!received || received.size() == 0 || twoS < 1)
        return twoS == 0;
    VTArrayRef<int> syndromes(twoS);
    bool noError = true;
    if (!computeSyndromes(received, syndromes, noError))
        return false;
    if (noError)
        return true;

    VTRef<GenericGFPoly> syndrome = MakeRef<GenericGFPoly>(m_field, syndromes);
    VTRef<GenericGFPoly> sigma, omega;
    if (!runEuclideanAlgorithm(m_field->buildMonomial(twoS, 1), syndrome, twoS, sigma, omega))
        return false;
    std::vector<int> locations;
    // Syndromes that locate no error cannot come from a correctable word;
    // taking the word as it is would pass its damage on as data.
    if (!findErrorLocations(*sigma, received.size(), locations) || locations.empty())
        return false;
    // An odd count of check words lets the search end one error past half
    // of them; such a pattern is not the only one that fits, and taking it
    // turns the damaged word into another valid one.
    if (static_cast<int>(locations.size()) > twoS / 2)
        return false;
    std::vector<int> magnitudes;
    if (!findErrorMagnitudes(*omega, locations, magnitudes))
        return false;

    int length = received.size();
    for (std::size_t j = 0; j < locations.size(); ++j) {
        if (locations[j] == 0)
            return false;
        int position = length - 1 - m_field->log(locations[j]);
        if (position < 0 || position >= length)
            return false;
        received[position] ^= magnitudes[j];
    }
    // Past the capacity the search can settle on locations and magnitudes
    // that fit only part of the syndromes; the word it leaves is then no
    // codeword at all, and its data are not what was written.
    if (!computeSyndromes(received, syndromes, noError) || !noError)
        return false;
    if (correctedCount)
        *correctedCount = static_cast<int>(locations.size());
    return true;
}

bool ReedSolomonDecoder::computeSyndromes(const VTArrayRef<int>& received, VTArrayRef<int>& syndromes,
                                          bool& noError) const
{
    // Syndrome i is the received word at alpha^(base + i), by Horner's rule
    // in the log domain. Most words are read without errors, so this is the
    // decoder's usual cost: the roots advance side by side, each step
    // independent of the others, codeword by codeword, with no test for zero.
    const int size = m_field->getSize();
    const int length = received.size();
    const int twoS = syndromes.size();
    const int* const r = received->data();
    for (int j = 0; j < length; ++j)
        if (r[j] < 0 || r[j] >= size)
            return false;
    const int* const logTable = m_field->getLogTable().data();
    const int* const zeroLog = m_field->zeroLogTable();
    const int* const wideExp = m_field->wideExpTable();
    const int base = m_field->getGeneratorBase();
    std::vector<int> rootLogs(static_cast<std::size_t>(twoS));
    std::vector<int> values(static_cast<std::size_t>(twoS), r[0]);
    for (int i = 0; i < twoS; ++i)
        rootLogs[static_cast<std::size_t>(i)] = logTable[m_field->exp((i + base) % (size - 1))];
    int* const running = values.data();
    const int* const roots = rootLogs.data();
    for (int k = 1; k < length; ++k) {
        const int c = r[k];
        for (int i = 0; i < twoS; ++i)
            running[i] = wideExp[zeroLog[running[i]] + roots[i]] ^ c;
    }
    noError = true;
    for (int i = 0; i < twoS; ++i) {
        syndromes[twoS - 1 - i] = running[i];
        if (running[i] != 0)
            noError = false;
    }
    return true;
}

namespace {

// A polynomial's coefficients, highest degree first, without leading zeros
// (the zero polynomial is one zero). The Euclidean steps below work on
// these in place instead of allocating a polynomial object per operation.
using Coefficients = std::vector<int>;

int degreeOf(const Coefficients& c)
{
    return static_cast<int>(c.size()) - 1;
}

void stripLeadingZeros(Coefficients& c)
{
    std::size_t first = 0;
    while (first + 1 < c.size() && c[first] == 0)
        ++first;
    c.erase(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(first));
}

// out = q * factor + addend.
void multiplyAdd(const GenericGF& field, const Coefficients& q, const Coefficients& factor,
                 const Coefficients& addend, Coefficients& out)
{
    out.assign(std::max(q.size() + factor.size() - 1, addend.size()), 0);
    const std::size_t productEnd = q.size() + factor.size() - 1;
    const std::size_t productStart = out.size() - productEnd;
    const int* const zeroLog = field.zeroLogTable();
    const int* const wideExp = field.wideExpTable();
    for (std::size_t i = 0; i < q.size(); ++i) {
        if (q[i] == 0)
            continue;
        const int logQ = field.log(q[i]);
        int* const row = out.data() + productStart + i;
        for (std::size_t j = 0; j < factor.size(); ++j)
            row[j] ^= wideExp[zeroLog[factor[j]] + logQ];
    }
    const std::size_t addendStart = out.size() - addend.size();
    for (std::size_t i = 0; i < addend.size(); ++i)
        out[addendStart + i] ^= addend[i];
    stripLeadingZeros(out);
}

VTRef<GenericGFPoly> scaledPoly(const GenericGF* field, const Coefficients& c, int scalar)
{
    VTArrayRef<int> product(static_cast<int>(c.size()));
    for (std::size_t i = 0; i < c.size(); ++i)
        product[static_cast<int>(i)] = field->multiply(c[i], scalar);
    return MakeRef<GenericGFPoly>(field, product);
}

}  // namespace

bool ReedSolomonDecoder::runEuclideanAlgorithm(VTRef<GenericGFPoly> a, VTRef<GenericGFPoly> b, int R,
                                               VTRef<GenericGFPoly>& sigma, VTRef<GenericGFPoly>& omega) const
{
    if (!a || !b)
        return false;
    if (a->getDegree() < b->getDegree())
        std::swap(a, b);
    const GenericGF& field = *m_field;
    auto coefficientsOf = [](const GenericGFPoly& poly) {
        const VTArrayRef<int> c = poly.getCoefficients();
        return Coefficients(c->begin(), c->end());
    };
    Coefficients rLast = coefficientsOf(*a);
    Coefficients r = coefficientsOf(*b);
    // Only the cofactor of b, t, is wanted (it becomes sigma); the one of a
    // is never formed.
    Coefficients tLast{0}, t{1};
    Coefficients q, next;
    const int* const zeroLog = field.zeroLogTable();
    const int* const wideExp = field.wideExpTable();

    while (degreeOf(r) >= R / 2) {
        // (rLastLast, rLast) <- (rLast, r); likewise for t.
        std::swap(rLast, r);
        std::swap(tLast, t);
        if (rLast[0] == 0)
            return false;

        // r = rLastLast mod rLast, q the quotient.
        const int dltInverse = field.inverse(rLast[0]);
        q.assign(1, 0);
        while (degreeOf(r) >= degreeOf(rLast) && r[0] != 0) {
            const int degreeDiff = degreeOf(r) - degreeOf(rLast);
            const int scale = field.multiply(r[0], dltInverse);
            if (q[0] == 0)
                q.assign(static_cast<std::size_t>(degreeDiff) + 1, 0);
            q[q.size() - 1 - static_cast<std::size_t>(degreeDiff)] ^= scale;
            const int logScale = field.log(scale);
            for (std::size_t i = 0; i < rLast.size(); ++i)
                r[i] ^= wideExp[zeroLog[rLast[i]] + logScale];
            stripLeadingZeros(r);
        }
        // t = q * tLast + tLastLast.
        multiplyAdd(field, q, tLast, t, next);
        std::swap(t, next);
        if (degreeOf(r) >= degreeOf(rLast))
            return false;
    }

    const int sigmaTildeAtZero = t.back();
    if (sigmaTildeAtZero == 0)
        return false;
    const int inverse = field.inverse(sigmaTildeAtZero);
    sigma = scaledPoly(m_field, t, inverse);
    omega = scaledPoly(m_field, r, inverse);
    return sigma && omega;
}

bool ReedSolomonDecoder::findErrorLocations(const GenericGFPoly& sigma, int length,
                                            std::vector<int>& locations) const
{
    const int numErrors = sigma.getDegree();
    if (numErrors == 1) {
        locations.assign(1, sigma.getCoefficient(1));
        return true;
    }
    locations.clear();
    // A root names the error at the position whose location is its inverse,
    // alpha^k; only k < length lies in the word, and a root elsewhere fails
    // the word whatever the other roots are. So the search walks alpha^-k
    // for those k alone (a Chien search): term j of sigma there is
    // c_j alpha^(-jk), one product by alpha^-j from the step before, and
    // the terms advance independently of each other.
    const int order = m_field->getSize() - 1;
    const int* const zeroLog = m_field->zeroLogTable();
    const int* const wideExp = m_field->wideExpTable();
    std::vector<int> terms(static_cast<std::size_t>(numErrors));
    std::vector<int> stepLogs(static_cast<std::size_t>(numErrors));
    for (int j = 1; j <= numErrors; ++j) {
        terms[static_cast<std::size_t>(j - 1)] = sigma.getCoefficient(j);
        stepLogs[static_cast<std::size_t>(j - 1)] = (order - j % order) % order;
    }
    int* const term = terms.data();
    const int* const step = stepLogs.data();
    const int constant = sigma.getCoefficient(0);
    // The walk ends once the positions left cannot hold the roots missing.
    const int count = std::min(length, order);
    int missing = numErrors;
    for (int k = 0; missing > 0 && count - k >= missing; ++k) {
        int value = constant;
        for (int j = 0; j < numErrors; ++j)
            value ^= term[j];
        if (value == 0) {
            locations.push_back(m_field->exp(k));
            --missing;
        }
        for (int j = 0; j < numErrors; ++j)
            term[j] = wideExp[zeroLog[term[j]] + step[j]];
    }
    return static_cast<int>(locations.size()) == numErrors;
}

bool ReedSolomonDecoder::findErrorMagnitudes(const GenericGFPoly& omega, const std::vector<int>& locations,
                                             std::vector<int>& magnitudes) const
{
    std::size_t s = locations.size();
    magnitudes.assign(s, 0);
    for (std::size_t i = 0; i < s; ++i) {
        if (locations[i] == 0)
            return false;
        int xiInverse = m_field->inverse(locations[i]);
        int denominator = 1;
        for (std::size_t j = 0; j < s; ++j) {
            if (i == j)
                continue;
            int term = m_field->multiply(locations[j], xiInverse);
            denominator = m_field->multiply(denominator, term ^ 1);
        }
        if (denominator == 0)
            return false;
        magnitudes[i] = m_field->multiply(omega.evaluateAt(xiInverse), m_field->inverse(denominator));
        if (m_field->getGeneratorBase() != 0)
            magnitudes[i] = m_field->multiply(magnitudes[i], xiInverse);
    }
    return true;
}

}  // namespace zxing
