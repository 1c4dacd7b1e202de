#include "twod/common/ReedSolomonDecoder.h"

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
    if (!findErrorLocations(*sigma, locations))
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

bool ReedSolomonDecoder::runEuclideanAlgorithm(VTRef<GenericGFPoly> a, VTRef<GenericGFPoly> b, int R,
                                               VTRef<GenericGFPoly>& sigma, VTRef<GenericGFPoly>& omega) const
{
    if (!a || !b)
        return false;
    if (a->getDegree() < b->getDegree())
        std::swap(a, b);
    VTRef<GenericGFPoly> rLast = a;
    VTRef<GenericGFPoly> r = b;
    VTRef<GenericGFPoly> sLast = m_field->getOne();
    VTRef<GenericGFPoly> s = m_field->getZero();
    VTRef<GenericGFPoly> tLast = m_field->getZero();
    VTRef<GenericGFPoly> t = m_field->getOne();

    while (r->getDegree() >= R / 2) {
        VTRef<GenericGFPoly> rLastLast = rLast;
        VTRef<GenericGFPoly> sLastLast = sLast;
        VTRef<GenericGFPoly> tLastLast = tLast;
        rLast = r;
        sLast = s;
        tLast = t;
        if (rLast->isZero() || rLast->getCoefficient(rLast->getDegree()) == 0)
            return false;

        r = rLastLast;
        VTRef<GenericGFPoly> q = m_field->getZero();
        int dltInverse = m_field->inverse(rLast->getCoefficient(rLast->getDegree()));
        while (r->getDegree() >= rLast->getDegree() && !r->isZero()) {
            int degreeDiff = r->getDegree() - rLast->getDegree();
            int scale = m_field->multiply(r->getCoefficient(r->getDegree()), dltInverse);
            q = q->addOrSubtract(m_field->buildMonomial(degreeDiff, scale));
            if (!q)
                return false;
            r = r->addOrSubtract(rLast->multiplyByMonomial(degreeDiff, scale));
            if (!r)
                return false;
        }
        VTRef<GenericGFPoly> qs = q->multiply(sLast);
        s = qs ? qs->addOrSubtract(sLastLast) : VTRef<GenericGFPoly>();
        VTRef<GenericGFPoly> qt = q->multiply(tLast);
        t = qt ? qt->addOrSubtract(tLastLast) : VTRef<GenericGFPoly>();
        if (!s || !t)
            return false;
        if (r->getDegree() >= rLast->getDegree())
            return false;
    }

    int sigmaTildeAtZero = t->getCoefficient(0);
    if (sigmaTildeAtZero == 0)
        return false;
    int inverse = m_field->inverse(sigmaTildeAtZero);
    sigma = t->multiply(inverse);
    omega = r->multiply(inverse);
    return sigma && omega;
}

bool ReedSolomonDecoder::findErrorLocations(const GenericGFPoly& sigma, std::vector<int>& locations) const
{
    int numErrors = sigma.getDegree();
    if (numErrors == 1) {
        locations.assign(1, sigma.getCoefficient(1));
        return true;
    }
    locations.clear();
    for (int i = 1; i < m_field->getSize() && static_cast<int>(locations.size()) < numErrors; ++i)
        if (sigma.evaluateAt(i) == 0)
            locations.push_back(m_field->inverse(i));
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
