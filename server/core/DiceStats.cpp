/*
 * Tests stored dice counts against the odds of the tables they were rolled with. Of gathers
 * observed and expected counts per face into a Pearson sum and gets its p value from
 * ChiSquareUpperTail, which picks one of two expansions of the incomplete gamma function. ToJson
 * writes the result out, and DiceRecordOf separately copies a stored game into FairDice's form.
 */
#include "server/core/DiceStats.h"

#include <cmath>

namespace ludo {
namespace {

// The regularised lower incomplete gamma P(a, x) by its series (x < a + 1) and the upper Q(a, x) by
// its continued fraction otherwise, each to near double precision.
double LowerSeries(double a, double x) {
    double term = 1 / a, sum = term;
    for (int n = 1; n < 1000; ++n) {
        // Each term comes from the last one, so no large power or factorial is formed on its own.
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * 1e-15) break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

double UpperFraction(double a, double x) {
    // Replaces a zero denominator, so the divisions by c and d stay finite.
    const double tiny = 1e-300;
    double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
    for (int i = 1; i < 1000; ++i) {
        double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < tiny) d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < 1e-15) break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

}  // namespace

double ChiSquareUpperTail(double x, int degrees) {
    if (degrees < 1) return 1;
    if (x <= 0) return 1;
    // The tail is Q(degrees / 2, x / 2): 5 degrees at x = 10 give a = 2.5 and half = 5, which is
    // above 3.5 and takes the fraction.
    double a = degrees / 2.0, half = x / 2;
    if (half < a + 1) return 1 - LowerSeries(a, half);
    return UpperFraction(a, half);
}

DiceStats DiceStats::Of(std::span<const DiceCount> rows) {
    DiceStats s;
    std::array<double, 6> expectedCount{};
    for (const DiceCount& r : rows) {
        if (r.face < 1 || r.face > 6 || r.count <= 0) continue;
        s.counts[size_t(r.face - 1)] += r.count;
        s.rolls += r.count;
        auto faces = FairDice::Faces(r.cheat);
        // Spreads the count evenly over the table's entries: 12 rolls on three faces add 4 to
        // each.
        for (int f : faces) expectedCount[size_t(f - 1)] += double(r.count) / double(faces.size());
    }
    if (s.rolls == 0) return s;
    bool thin = false;
    int cells = 0;
    for (size_t f = 0; f < 6; ++f) {
        s.expected[f] = expectedCount[f] / double(s.rolls);
        if (expectedCount[f] <= 0) continue;
        ++cells;
        // One thin cell withholds the verdict, though the sum is still reported.
        if (expectedCount[f] < MinExpected) thin = true;
        double d = double(s.counts[f]) - expectedCount[f];
        s.chiSquare += d * d / expectedCount[f];
    }
    // The expected counts add up to the observed rolls, which costs one degree: six possible faces
    // leave 5.
    s.degrees = cells - 1;
    if (thin || s.degrees < 1) return s;
    s.p = ChiSquareUpperTail(s.chiSquare, s.degrees);
    s.verdict = s.p < Threshold ? Verdict::Unfair : Verdict::Fair;
    return s;
}

JObjectPtr DiceStats::ToJson() const {
    JObjectPtr o = JObject::New();
    o->Add("rolls", rolls);
    JArrayPtr c = JArray::New(), e = JArray::New();
    for (size_t f = 0; f < 6; ++f) {
        c->Add(counts[f]);
        e->Add(expected[f]);
    }
    o->Add("counts", JTokenPtr(c));
    o->Add("expected", JTokenPtr(e));
    o->Add("chiSquare", chiSquare);
    o->Add("df", degrees);
    o->Add("p", p);
    o->Add("verdict", int32_t(verdict));
    return o;
}

FairDice::Record DiceRecordOf(const DiceGame& g) {
    FairDice::Record r;
    r.table = g.table;
    r.diceCommit = g.commit;
    r.diceSeed = g.seed;
    r.clientSeeds = g.clientSeeds;
    for (const DiceRollRow& roll : g.rolls) r.rolls.push_back({roll.roll, roll.seat, roll.cheat, roll.face});
    return r;
}

}  // namespace ludo
