#include "TampuraTakes.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

#include "Biquad.h"
#include "StringOnBridge.h"

namespace sounds
{

namespace
{

constexpr double kSa = 130.8128; // C3, the middle Sa
constexpr double kLength = 1.02; // m, the speaking length of every string
constexpr int kTuningRounds = 6;

double cents(double c)
{
    return std::exp2(c / 1200.0);
}

// Wires at the tension a tampura's published gauges give at each pitch: steel for the
// middle Sa strings and Ni, phosphor bronze for Pa, Ma and the low Sa. Bronze is less
// stiff than steel and heavier: at the same tension its partials stray less from the
// harmonics.
constexpr Wire kSteel45{"steel", 0.45e-3, 7850.0, 2.0e11};
constexpr Wire kSteel48{"steel", 0.48e-3, 7850.0, 2.0e11};
constexpr Wire kBronze53{"phosphor-bronze", 0.53e-3, 8860.0, 1.1e11};
constexpr Wire kBronze58{"phosphor-bronze", 0.58e-3, 8860.0, 1.1e11};
constexpr Wire kBronze71{"phosphor-bronze", 0.71e-3, 8860.0, 1.1e11};

struct Take
{
    const char* name;
    double pitch; // Hz, with the string's own cent or two of mistuning, if any
    Wire wire;
    double t60, t60At2k;     // s
    double pluckAt;          // m from the bridge end
    double pluck;            // m: how far the finger draws the string
    double threadAt;         // m from the bridge end
    double threadStiffness;  // N/m: how firmly the thread holds the string
    double threadDamping;    // N s/m: how soft the cotton is
    double topAt;            // m from the bridge end: where the string grazes the crown
    double curvature;        // 1/m of the bridge's crown
    double bridgeTo;         // m from the bridge end: where the crown falls away
    double contactStiffness; // N/m^(3/2) per metre: how hard the bridge is
    double seconds;          // rendered; the take ends where its decay falls below -60 dB
    const char* first;       // the instrument's first string: Pa, or Ma or Ni in their tunings
};

// The tunings are just: Pa a fifth above the low Sa, Ma a fourth below the middle Sa,
// Ni a semitone of 16:15 below it. No two strings are plucked, threaded or worn alike:
// each crown was shaped, each thread placed and each pluck chosen by measuring renders
// of the string, until its band sank through its ring and it held its tuning.
const Take kTakes[] = {
    {"tampura_pa", kSa * 3.0 / 4.0 * cents(1.0), kBronze53, 13.63, 7.997, 0.4335, 0.004155,
     0.001852, 1.368e+04, 0.04152, 0.009877, 0.6508, 0.01788, 5.133e+09, 14.5, "tampura_pa"},
    {"tampura_ma", kSa * 2.0 / 3.0 * cents(-1.5), kBronze58, 9.341, 8.443, 0.4399, 0.003561,
     0.001429, 1.563e+04, 0.01207, 0.01432, 3.797, 0.02352, 2.061e+10, 14.5, "tampura_ma"},
    {"tampura_ni", kSa * 15.0 / 16.0 * cents(2.0), kSteel48, 7.79, 7.722, 0.3748, 0.004473,
     0.001609, 1.691e+04, 0.01375, 0.01151, 0.2301, 0.02404, 5.037e+09, 14.5, "tampura_ni"},
    {"tampura_middle", kSa, kSteel45, 19.83, 15.39, 0.3211, 0.0037, 0.001098, 3.573e+04, 0.006302,
     0.01279, 0.9462, 0.02108, 1.296e+11, 16, "tampura_pa"},
    {"tampura_middle_2", kSa, kSteel45, 14.84, 12.1, 0.3174, 0.0032, 0.001304, 2.254e+04, 0.006452,
     0.01286, 0.2609, 0.0214, 1.611e+11, 14.5, "tampura_pa"},
    {"tampura_low", kSa / 2.0 * cents(-1.0), kBronze71, 17.02, 14.8, 0.2857, 0.003246, 0.001803,
     2e+04, 0.001299, 0.007757, 2.942, 0.01453, 3.199e+09, 17.5, "tampura_pa"},
};

StringOnBridgeSettings settings(const Take& t)
{
    StringOnBridgeSettings s{};
    s.pitch = t.pitch;
    s.length = kLength;
    s.wire = t.wire;
    s.t60 = t.t60;
    s.t60At2k = t.t60At2k;
    s.pluckAt = t.pluckAt;
    s.pluckWidth = 0.012;
    s.pluckDisplacement = t.pluck;
    s.pluckRelease = 0.0001;
    s.threadAt = t.threadAt;
    s.threadStiffness = t.threadStiffness;
    s.threadDamping = t.threadDamping;
    s.topAt = t.topAt;
    s.gapAtTop = 0.0; // the string at rest just grazes the crown
    s.curvature = t.curvature;
    s.bridgeFrom = t.threadAt + 0.5e-3;
    s.bridgeTo = t.bridgeTo;
    s.bridgePoints = 15;
    s.contactStiffness = t.contactStiffness;
    return s;
}

const Take* findTake(const std::string& name)
{
    for (const Take& t : kTakes)
        if (name == t.name)
            return &t;
    return nullptr;
}

// The strings that are not plucked ring where their partials meet the plucked
// string's: a bank of resonators per string, fed by the bridge's motion, each decaying
// as a string on its own bridge and thread does, which take its upper partials soon.
constexpr double kSympathyT60 = 15.0, kSympathyT60At2k = 4.0; // s
std::vector<double> sympathy(const Take& plucked, const std::vector<double>& drive)
{
    std::vector<const Take*> others;
    for (const char* name : {plucked.first, "tampura_middle", "tampura_middle_2", "tampura_low"})
        if (name != std::string(plucked.name))
            others.push_back(findTake(name));
    std::vector<double> out(drive.size(), 0.0);
    const double ln1000 = std::log(1000.0);
    for (const Take* other : others)
        for (int k = 1; k * other->pitch < 3500.0; ++k)
        {
            const double hz = modeFrequency(settings(*other), k);
            const double r =
                std::exp(-ln1000 / (decayTime(hz, kSympathyT60, kSympathyT60At2k) * kRate));
            const double a = 2.0 * r * std::cos(2.0 * kPi * hz / kRate), b = r * r;
            // Scaled so that a partial of the drive on the resonator's own frequency
            // makes it ring at 3% (-30 dB) of that partial.
            const double gain = 0.03 * (1.0 - r) * 2.0 * std::sin(2.0 * kPi * hz / kRate);
            double y1 = 0.0, y2 = 0.0;
            for (std::size_t i = 0; i < drive.size(); ++i)
            {
                const double y = a * y1 - b * y2 + drive[i];
                y2 = y1;
                y1 = y;
                out[i] += gain * y;
            }
        }
    return out;
}

// The body radiates the bridge's force through the gourd's air, the top plate's
// modes and a direct path; two listening points hear the modes in different shares.
struct BodyMode
{
    double hz, q, left, right;
};
constexpr BodyMode kBody[] = {{105.0, 5.0, 0.5, 0.4},     {236.0, 12.0, 0.45, 0.6},
                              {372.0, 14.0, 0.4, 0.3},    {515.0, 16.0, 0.2, 0.3},
                              {690.0, 18.0, 0.15, 0.12},  {930.0, 18.0, 0.1, 0.12},
                              {1270.0, 20.0, 0.1, 0.08},  {1780.0, 16.0, 0.25, 0.3},
                              {2350.0, 14.0, 0.35, 0.25}, {3050.0, 12.0, 0.15, 0.2}};

std::vector<double> radiate(const std::vector<double>& force, bool right)
{
    std::vector<double> out(force.size(), 0.0);
    // A body small against the wavelength radiates its lowest notes weakly.
    Biquad high = Biquad::highPass(150.0, 0.7), low = Biquad::lowPass(4500.0, 0.6),
           lower = Biquad::lowPass(4500.0, 0.6);
    // The direct path's efficiency grows with frequency up to about 800 Hz, as a
    // small source's does (a first-order rise), and levels off above.
    const double pole = std::exp(-2.0 * kPi * 800.0 / kRate);
    double before = 0.0, rising = 0.0;
    for (std::size_t i = 0; i < force.size(); ++i)
    {
        rising = 0.5 * (1.0 + pole) * (force[i] - before) + pole * rising;
        before = force[i];
        out[i] = 1.35 * lower.process(low.process(high.process(rising)));
    }
    for (const BodyMode& mode : kBody)
    {
        Biquad band = Biquad::bandPass(mode.hz * (right ? 1.03 : 1.0), mode.q);
        const double gain = right ? mode.right : mode.left;
        for (std::size_t i = 0; i < force.size(); ++i)
            out[i] += gain * band.process(force[i]);
    }
    return out;
}

// The spectrum of a windowed stretch at a frequency: its Fourier sum, the phasor turned
// by one multiplication a sample.
double magnitudeAt(const std::vector<double>& x, double hz)
{
    const std::complex<double> step = std::polar(1.0, 2.0 * kPi * hz / kRate);
    std::complex<double> turn = 1.0, sum = 0.0;
    for (double v : x)
    {
        sum += v * turn;
        turn *= step;
    }
    return std::abs(sum);
}

// The pitch that harmonics 1 to 4 of a stretch agree on, each weighed by its level, read
// as a spectrum four times finer than the stretch is long would show it: each harmonic
// the strongest peak within 3 % of its place, refined by a parabola through its decibels.
// A take that has died away before `to` is read as silent from its end on.
double pitchOf(const std::vector<double>& x, double from, double to, double nominal)
{
    const std::size_t a = static_cast<std::size_t>(from * kRate),
                      n = static_cast<std::size_t>((to - from) * kRate);
    std::vector<double> stretch(n, 0.0);
    for (std::size_t i = 0; i < n && a + i < x.size(); ++i)
        stretch[i] = x[a + i] * (0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / n));
    std::size_t size = 1;
    while (size < 4 * n)
        size <<= 1;
    const double binHz = kRate / static_cast<double>(size);
    double sum = 0.0, weights = 0.0;
    for (int k = 1; k <= 4; ++k)
    {
        const long lo = static_cast<long>(std::ceil(0.97 * k * nominal / binHz)),
                   hi = static_cast<long>(std::floor(1.03 * k * nominal / binHz));
        std::vector<double> db;
        for (long b = lo - 1; b <= hi + 1; ++b)
            db.push_back(20.0 * std::log10(std::fmax(magnitudeAt(stretch, b * binHz), 1e-300)));
        long top = -1;
        for (long b = 1; b + 1 < static_cast<long>(db.size()); ++b)
            if (db[b] > db[b - 1] && db[b] >= db[b + 1] && (top < 0 || db[b] > db[top]))
                top = b;
        if (top < 0)
            continue;
        const double l = db[top - 1], m = db[top], r = db[top + 1];
        const double curve = l - 2.0 * m + r;
        const double offset = curve < 0.0 ? 0.5 * (l - r) / curve : 0.0;
        const double weight = std::pow(10.0, (m - 0.25 * (l - r) * offset) / 20.0);
        sum += weight * (lo - 1 + top + offset) * binHz / k;
        weights += weight;
    }
    return weights > 0.0 ? sum / weights : nominal;
}

// The take ends once its own decay has taken it 61 dB below its loudest 50 ms, at a
// zero crossing: no fade is needed there.
void endAfterDecay(std::vector<double>& left, std::vector<double>& right)
{
    const std::size_t window = kRate / 20;
    std::vector<double> level;
    for (std::size_t start = 0; start + window <= left.size(); start += window)
    {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += left[i] * left[i] + right[i] * right[i];
        level.push_back(sum);
    }
    double loudest = 0.0;
    for (double v : level)
        loudest = std::fmax(loudest, v);
    std::size_t end = level.size();
    while (end > 0 && level[end - 1] < loudest * std::pow(10.0, -6.1))
        --end;
    std::size_t cut = std::min(left.size(), (end + 1) * window);
    while (cut + 1 < left.size() && (left[cut] > 0.0) == (left[cut - 1] > 0.0))
        ++cut;
    left.resize(cut);
    right.resize(cut);
}

// The force of the string on its bridge.
std::vector<double> bridgeForce(const StringOnBridgeSettings& s, double seconds)
{
    // The modal update is exact and the contact keeps its energy balance at any step,
    // so the string is rendered at the shipping rate.
    StringOnBridge string(s, kRate);
    std::vector<double> force(static_cast<std::size_t>(seconds * kRate));
    for (double& f : force)
        f = string.step();
    return force;
}

} // namespace

std::vector<std::string> tampuraTakeNames()
{
    std::vector<std::string> names;
    for (const Take& t : kTakes)
        names.push_back(t.name);
    return names;
}

std::vector<TakeString> tampuraTakeStrings()
{
    std::vector<TakeString> strings;
    for (const Take& t : kTakes)
    {
        const StringOnBridgeSettings s = settings(t);
        strings.push_back({t.name, s.wire.material, s.wire.diameter, s.length, tension(s)});
    }
    return strings;
}

bool renderTampuraTake(const std::string& name, Sound& out)
{
    const Take* take = findTake(name);
    if (take == nullptr)
        return false;
    // The bridge and the thread stiffen the string and raise its pitch, the more the
    // louder it rings, and it glides down a few cents as it dies away. Each render is
    // measured early and late in its ring and the string retuned by the mean of the
    // two; as a player tunes, plucking again until the note sits between its early and
    // its late pitch, the render nearest its note at both is the take.
    StringOnBridgeSettings s = settings(*take);
    std::vector<double> left, right;
    double worst = INFINITY;
    for (int round = 0; round < kTuningRounds; ++round)
    {
        std::vector<double> force = bridgeForce(s, take->seconds);
        // The other strings ring in sympathy with the one plucked.
        const std::vector<double> ringing = sympathy(*take, force);
        for (std::size_t i = 0; i < force.size(); ++i)
            force[i] += ringing[i];
        std::vector<double> l = radiate(force, false), r = radiate(force, true);
        endAfterDecay(l, r);
        std::vector<double> mono(l.size());
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = l[i] + r[i];
        const double early = pitchOf(mono, 0.3, 2.3, take->pitch),
                     late = pitchOf(mono, 6.0, 9.0, take->pitch);
        const double off = 1200.0 * std::fmax(std::fabs(std::log2(early / take->pitch)),
                                              std::fabs(std::log2(late / take->pitch)));
        if (off < worst)
        {
            worst = off;
            left.swap(l);
            right.swap(r);
        }
        s.pitch *= take->pitch / std::sqrt(early * late);
    }
    out = stereoSound(left, right, 0.7);
    return true;
}

} // namespace sounds
