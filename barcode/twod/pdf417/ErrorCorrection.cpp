/*
 * Reed-Solomon correction of a codeword list in place, over the PDF417 or the DotCode field.
 * decode turns the received word into syndromes and returns early when all are zero. Otherwise it
 * needs a locator, whose roots give the places, and an evaluator, which goes into the amounts. The
 * PDF417 field takes them from the erasures and a Berlekamp-Massey search; the DotCode field
 * ignores erasures and uses runEuclideanAlgorithm. Both then pass through findErrorLocations and
 * findErrorMagnitudes, in that order, before a codeword is changed.
 */
#include "twod/pdf417/ErrorCorrection.h"

#include <algorithm>

#include "twod/pdf417/ModulusGF.h"

namespace zxing {
namespace pdf417 {

using Coefficients = ModulusPoly::Coefficients;
using veltrosan::MakeRef;

// decode later compares this address with that of PDF417Field() to choose its path, so that
// function has to return the same object on each call.
ErrorCorrection::ErrorCorrection(bool isPDF417)
    : m_field(isPDF417 ? &ModulusGF::PDF417Field() : &ModulusGF::DotCodeField())
{
}

// received holds the highest power first: of n codewords, index p belongs to generator power n - 1
// - p, and the index conversions below rely on it. errorsCorrected stays as passed in when there
// are no check codewords or the syndromes are all zero, so the caller has to initialise it.
bool ErrorCorrection::decode(std::vector<std::pair<int, int>>& received, int numECCodewords,
                             const std::vector<int>& erasures, int& errorsCorrected)
{
    if (!ModulusPoly::IsMeetModulusPoly(m_field, received))
        return false;
    ModulusGF& field = *m_field;
    const int n = static_cast<int>(received.size());
    ModulusPoly::Ref poly = MakeRef<ModulusPoly>(m_field, received);

    if (numECCodewords <= 0)
        return true;
    // Positions and syndromes are powers of the generator, which repeat
    // after size - 1 steps: a longer block or check sequence has no
    // correction (and would index past the power table).
    if (n >= field.getSize() || numECCodewords >= field.getSize())
        return false;
    // The syndromes S_1 .. S_numEC, the received word at the first powers
    // of the generator.
    std::vector<int> powers(static_cast<std::size_t>(numECCodewords));
    for (int i = 1; i <= numECCodewords; ++i)
        powers[static_cast<std::size_t>(i - 1)] = field.exp(i);
    std::vector<int> syndromes;
    poly->evaluateAtEach(powers, syndromes);
    if (std::all_of(syndromes.begin(), syndromes.end(), [](int s) { return s == 0; }))
        return true;
    errorsCorrected = 0;

    Coefficients syndromeCoefficients(static_cast<std::size_t>(numECCodewords), {0, 0});
    // With four check codewords, S_1 to S_4 go to indexes 3 down to 0, which makes S_1 the
    // constant term.
    for (int j = 0; j < numECCodewords; ++j)
        syndromeCoefficients[static_cast<std::size_t>(numECCodewords - 1 - j)] = {syndromes[static_cast<std::size_t>(j)], 0};
    ModulusPoly::Ref syndrome = MakeRef<ModulusPoly>(m_field, syndromeCoefficients);

    ModulusPoly::Ref locator;
    ModulusPoly::Ref evaluator;
    if (m_field == &ModulusGF::PDF417Field()) {
        const int nErasures = static_cast<int>(erasures.size());
        if (nErasures > numECCodewords)
            return false;
        for (int e : erasures)
            if (e < 0 || e >= n)
                return false;
        // Forney syndromes: the erasures' share is removed before the search.
        std::vector<int> t = syndromes;
        // An error of size y at power x adds y * x^i to S_i, so S_i * x - S_(i+1) cancels it
        // whatever y is. j must go upwards, so that t[j + 1] still holds its value from before the
        // pass. Each pass uses up one syndrome at the end of t.
        for (int e : erasures) {
            int x = field.exp(n - 1 - e);
            for (int j = 0; j + 1 < numECCodewords; ++j)
                t[static_cast<std::size_t>(j)] =
                    field.subtract(field.multiply(t[static_cast<std::size_t>(j)], x), t[static_cast<std::size_t>(j + 1)]);
        }
        // Eight check codewords and two erasures leave six syndromes, enough for three errors at
        // unknown places.
        const int usable = numECCodewords - nErasures;
        // Berlekamp-Massey, connection polynomial in ascending powers.
        std::vector<int> c{1};
        std::vector<int> b{1};
        int length = 0;
        int m = 1;
        int bScale = 1;
        for (int r = 0; r < usable; ++r) {
            // The discrepancy: how far c fails to predict t[r] from the values before it. The
            // modulus can be written out because only the PDF417 field comes here.
            int d = t[static_cast<std::size_t>(r)];
            for (int k = 1; k <= length && k < static_cast<int>(c.size()); ++k)
                d = (d + t[static_cast<std::size_t>(r - k)] * c[static_cast<std::size_t>(k)]) % 929;
            if (d == 0) {
                ++m;
                continue;
            }
            int coef = field.divide(d, bScale);
            std::vector<int> next = c;
            if (next.size() < b.size() + static_cast<std::size_t>(m))
                next.resize(b.size() + static_cast<std::size_t>(m), 0);
            for (std::size_t i = 0; i < b.size(); ++i)
                next[i + static_cast<std::size_t>(m)] =
                    field.subtract(next[i + static_cast<std::size_t>(m)], field.multiply(coef, b[i]));
            // The length grows only when it is too short for the r + 1 syndromes seen. b must take
            // the old c before c takes next, since later updates are built on it.
            if (2 * length <= r) {
                b = c;
                length = r + 1 - length;
                bScale = d;
                m = 1;
            } else {
                ++m;
            }
            c = next;
        }
        while (c.size() > 1 && c.back() == 0)
            c.pop_back();
        // A locator of more errors than half the syndromes left beside the
        // erasures is not fixed by them: its roots would be a guess.
        if (static_cast<int>(c.size()) - 1 != length || 2 * length > usable)
            return false;
        // The error positions are the roots of the reversed connection polynomial.
        Coefficients reversed;
        // c is a product of factors 1 - X * x, one per error power X. Its ascending list, read
        // highest power first, is the polynomial whose roots are the X themselves, so a root
        // exp(k) names index n - 1 - k.
        for (int v : c)
            reversed.push_back({v, 0});
        ModulusPoly::Ref search = MakeRef<ModulusPoly>(m_field, reversed);
        std::vector<int> errata = erasures;
        if (length > 0) {
            std::vector<int> positions(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k)
                positions[static_cast<std::size_t>(k)] = field.exp(k);
            std::vector<int> values;
            search->evaluateAtEach(positions, values);
            for (int k = 0; k < n; ++k)
                if (values[static_cast<std::size_t>(k)] == 0)
                    errata.push_back(n - 1 - k);
        }
        // Only powers inside the block were tried, so a root beyond it or a repeated one leaves
        // the count short.
        if (static_cast<int>(errata.size()) - nErasures != length)
            return false;
        locator = field.getOne();
        // Each factor is 1 - exp(e) * x, whose root is the inverse of exp(e); findErrorLocations
        // inverts it back. An erasure listed twice makes a double root, which is found only once,
        // and that function then fails.
        for (int position : errata) {
            int e = n - 1 - position;
            ModulusPoly::Ref factor =
                MakeRef<ModulusPoly>(m_field, Coefficients{{field.subtract(0, field.exp(e)), 0}, {1, 0}});
            locator = locator->multiply(factor);
            if (!locator)
                return false;
        }
        if (locator->getDegree() == 0)
            return false;
        ModulusPoly::Ref product = syndrome->multiply(locator);
        if (!product)
            return false;
        product = product->multiplyByMonomial(1, 1);
        veltrosan::VTArrayRef<ModulusPoly::Ref> parts =
            product->divide(field.buildMonomial(locator->getDegree() + 1, 1));
        if (!parts || !parts[1])
            return false;
        evaluator = parts[1];
    } else {
        veltrosan::VTArrayRef<ModulusPoly::Ref> sigmaOmega =
            runEuclideanAlgorithm(field.buildMonomial(numECCodewords, 1), syndrome, numECCodewords);
        if (!sigmaOmega || sigmaOmega.size() < 2 || !sigmaOmega[0] || !sigmaOmega[1])
            return false;
        locator = sigmaOmega[0];
        evaluator = sigmaOmega[1];
    }

    std::vector<int> locations;
    if (!findErrorLocations(locations, locator))
        return false;
    std::vector<int> magnitudes;
    if (!findErrorMagnitudes(magnitudes, evaluator, locator, locations))
        return false;
    std::vector<std::pair<int, int>> saved;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        if (locations[i] <= 0)
            return false;
        // A power above n - 1 lies before the first codeword: with n = 50, a log of 52 gives -3.
        int position = n - 1 - field.log(locations[i]);
        if (position < 0)
            return false;
        auto& cell = received[static_cast<std::size_t>(position)];
        saved.push_back({position, cell.first});
        cell = {field.subtract(cell.first, magnitudes[i]), 0};
    }
    // Erasures count here as well as the errors found.
    errorsCorrected = static_cast<int>(locations.size());

    // The PDF417 path keeps its changes only if the syndromes, taken again at the same powers, are
    // all zero; otherwise the saved values go back.
    if (m_field == &ModulusGF::PDF417Field()) {
        ModulusPoly::Ref corrected = MakeRef<ModulusPoly>(m_field, received);
        std::vector<int> left;
        corrected->evaluateAtEach(powers, left);
        if (!std::all_of(left.begin(), left.end(), [](int s) { return s == 0; })) {
            for (const auto& s : saved)
                received[static_cast<std::size_t>(s.first)].first = s.second;
            return false;
        }
    }
    return true;
}

// Divides until the remainder's degree falls below R / 2. t collects the quotients, so at the end
// t is the locator and r the evaluator, up to a common factor. A null array means failure.
veltrosan::VTArrayRef<ModulusPoly::Ref> ErrorCorrection::runEuclideanAlgorithm(ModulusPoly::Ref a, ModulusPoly::Ref b,
                                                                                int R)
{
    veltrosan::VTArrayRef<ModulusPoly::Ref> fail;
    if (!a || !b)
        return fail;
    if (a->getDegree() < b->getDegree())
        std::swap(a, b);
    ModulusGF& field = *m_field;
    ModulusPoly::Ref rLast = a;
    ModulusPoly::Ref r = b;
    ModulusPoly::Ref tLast = field.getZero();
    ModulusPoly::Ref t = field.getOne();
    while (r->getDegree() >= R / 2) {
        ModulusPoly::Ref rLastLast = rLast;
        ModulusPoly::Ref tLastLast = tLast;
        rLast = r;
        tLast = t;
        if (rLast->isZero())
            return fail;
        r = rLastLast;
        ModulusPoly::Ref q = field.getZero();
        int leading = rLast->getCoefficient(rLast->getDegree());
        if (leading <= 0)
            return fail;
        int dltInverse = field.inverse(leading);
        while (r->getDegree() >= rLast->getDegree() && !r->isZero()) {
            int degreeDiff = r->getDegree() - rLast->getDegree();
            int scale = field.multiply(r->getCoefficient(r->getDegree()), dltInverse);
            q = q->add(field.buildMonomial(degreeDiff, scale));
            ModulusPoly::Ref term = rLast->multiplyByMonomial(degreeDiff, scale);
            if (!q || !term)
                return fail;
            r = r->subtract(term);
            if (!r)
                return fail;
        }
        ModulusPoly::Ref qt = q->multiply(tLast);
        if (!qt)
            return fail;
        ModulusPoly::Ref diff = qt->subtract(tLastLast);
        if (!diff)
            return fail;
        t = diff->getNegative();
    }
    // Scaling both by the inverse of t's constant term makes the locator's constant term 1; a zero
    // there has no inverse.
    int sigmaTildeAtZero = t->getCoefficient(0);
    if (sigmaTildeAtZero <= 0)
        return fail;
    int inverse = field.inverse(sigmaTildeAtZero);
    veltrosan::VTArrayRef<ModulusPoly::Ref> result(2);
    result[0] = t->multiply(inverse);
    result[1] = r->multiply(inverse);
    return result;
}

// Stores the inverse of each root, which is the generator power of a damaged place. A locator of
// degree 0 gives an empty list and true; decode then fails in findErrorMagnitudes.
bool ErrorCorrection::findErrorLocations(std::vector<int>& locations, const ModulusPoly::Ref& errorLocator)
{
    locations.clear();
    const int degree = errorLocator->getDegree();
    if (degree < 1)
        return degree == 0;
    // The roots among all non-zero elements, in their order.
    std::vector<int> elements(static_cast<std::size_t>(m_field->getSize() - 1));
    for (std::size_t j = 0; j < elements.size(); ++j)
        elements[j] = static_cast<int>(j) + 1;
    std::vector<int> values;
    errorLocator->evaluateAtEach(elements, values);
    for (std::size_t j = 0; j < elements.size() && static_cast<int>(locations.size()) < degree; ++j)
        if (values[j] == 0)
            locations.push_back(m_field->inverse(elements[j]));
    return static_cast<int>(locations.size()) == degree;
}

// Each amount is minus the evaluator over the locator's formal derivative, both taken at the
// inverse of the location. The amounts keep the order of locations, since decode pairs them by
// index.
bool ErrorCorrection::findErrorMagnitudes(std::vector<int>& magnitudes, const ModulusPoly::Ref& errorEvaluator,
                                          const ModulusPoly::Ref& errorLocator, const std::vector<int>& locations)
{
    ModulusGF& field = *m_field;
    const int degree = errorLocator->getDegree();
    if (degree < 1)
        return false;
    Coefficients derivative(static_cast<std::size_t>(degree), {0, 0});
    // A term c * x^i becomes i * c * x^(i - 1): for degree 3, i = 3 goes to index 0 and i = 1, the
    // new constant, to index 2.
    for (int i = 1; i <= degree; ++i)
        derivative[static_cast<std::size_t>(degree - i)] = {field.multiply(i, errorLocator->getCoefficient(i)), 0};
    ModulusPoly::Ref formal = MakeRef<ModulusPoly>(m_field, derivative);
    magnitudes.clear();
    for (int x : locations) {
        if (x == 0) {
            magnitudes.push_back(0);
            continue;
        }
        int xi = field.inverse(x);
        int numerator = field.subtract(0, errorEvaluator->evaluateAt(xi));
        int denominator = formal->evaluateAt(xi);
        // The derivative is zero at a repeated root, and zero cannot be inverted.
        if (denominator <= 0)
            return false;
        magnitudes.push_back(field.multiply(numerator, field.inverse(denominator)));
    }
    return true;
}

}  // namespace pdf417
}  // namespace zxing
