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

double cents(double c)
{
    return std::exp2(c / 1200.0);
}

// Wires: steel for the upper strings, brass for the low Sa. The lower strings are
// thin: a wire's stiffness spreads its upper partials away from the harmonics, by the
// square of its diameter over that of its note, and the bridge gathers into its band
// only partials that still fall close to harmonics, so on a thick low string the band
// would stay low and be gone within two seconds.
struct Wire
{
    double diameter, density, young;
};
constexpr Wire kSteel{0.30e-3, 7850.0, 2.0e11};
constexpr Wire kThinSteel{0.22e-3, 7850.0, 2.0e11};
constexpr Wire kBrass{0.22e-3, 8500.0, 1.0e11};

struct Take
{
    const char* name;
    double pitch; // Hz, with the string's own few cents of mistuning
    Wire wire;
    double t60, t60At2k;  // s
    double pluckAt;       // fraction of the length from the bridge
    double pluckForce;    // N
    double threadAt;      // m from the bridge end
    double threadDamping; // N s/m: how soft the cotton is
    double gapAtTop;      // m: how closely the thread lets the string graze the bridge;
                          // below 0 the string rests pressed into the bridge's crown
    double topAt;         // m from the bridge end
    double curvature;     // 1/m of the bridge's crown
    double seconds;       // rendered; the take ends where its decay falls below -60 dB
    const char* first;    // the instrument's first string: Pa, or Ma or Ni in their tunings
};

// The tunings are just: Pa a fifth above the low Sa, Ma a fourth below the middle Sa,
// Ni a semitone of 16:15 below it. No two strings are plucked, threaded or worn alike.
const Take kTakes[] = {
    {"tampura_pa", kSa * 3.0 / 4.0 * cents(1.0), kThinSteel, 15, 10, 0.4, 0.38, 0.0015, 0.02,
     -0.5e-6, 0.014, 0.12, 14.5, "tampura_pa"},
    {"tampura_ma", kSa * 2.0 / 3.0 * cents(-1.5), kThinSteel, 15, 10, 0.36, 0.35, 0.00165, 0.015,
     -1.0e-6, 0.014, 0.06, 14.5, "tampura_ma"},
    {"tampura_ni", kSa * 15.0 / 16.0 * cents(2.0), kSteel, 14, 9, 0.41, 0.7, 0.001425, 0.02,
     -0.5e-6, 0.012, 4.0, 14.5, "tampura_ni"},
    {"tampura_middle", cents(1.0) * kSa, kSteel, 15, 10, 0.35, 0.7, 0.0015, 0.02, -1.0e-6, 0.010,
     1.0, 16, "tampura_pa"},
    {"tampura_middle_2", cents(-1.0) * kSa, kSteel, 14, 9, 0.4, 0.65, 0.0018, 0.03, -0.5e-6, 0.012,
     2.0, 14.5, "tampura_pa"},
    {"tampura_low", kSa / 2.0 * cents(-1.0), kBrass, 18, 8, 0.36, 0.2, 0.0015, 0.015, -1.0e-6,
     0.012, 0.12, 17.5, "tampura_pa"},
};

StringOnBridgeSettings settings(const Take& t)
{
    StringOnBridgeSettings s{};
    s.pitch = t.pitch;
    s.length = kLength;
    s.diameter = t.wire.diameter;
    s.density = t.wire.density;
    s.young = t.wire.young;
    s.t60 = t.t60;
    s.t60At2k = t.t60At2k;
    s.pluckAt = t.pluckAt * kLength;
    s.pluckForce = t.pluckForce;
    s.pluckWidth = 0.012;
    s.pluckRise = 0.008;
    s.pluckRelease = 0.0001;
    s.threadAt = t.threadAt;
    s.threadStiffness = 2.0e4;
    s.threadDamping = t.threadDamping;
    s.topAt = t.topAt;
    s.gapAtTop = t.gapAtTop;
    s.curvature = t.curvature;
    s.bridgeFrom = t.threadAt + 0.5e-3;
    s.bridgeTo = 0.016;
    s.bridgePoints = 15;
    s.contactStiffness = 1.0e10;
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
// string's: a bank of resonators per string, fed by the bridge's motion.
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
            const double hz = k * other->pitch * std::sqrt(1.0 + 2.0e-5 * k * k);
            const double r =
                std::exp(-ln1000 / (decayTime(hz, other->t60, other->t60At2k) * kRate));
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

// The power of a windowed stretch at a frequency: its Fourier sum, the phasor turned
// by one multiplication a sample.
double levelAt(const std::vector<double>& x, double hz)
{
    const std::complex<double> step = std::polar(1.0, 2.0 * kPi * hz / kRate);
    std::complex<double> turn = 1.0, sum = 0.0;
    for (double v : x)
    {
        sum += v * turn;
        turn *= step;
    }
    return std::norm(sum);
}

// The pitch that harmonics 1 to 4 of a stretch agree on, each weighed by its level: a
// search over a few cents about each harmonic's place, refined by a parabola.
double pitchOf(const std::vector<double>& x, double from, double to, double nominal)
{
    const std::size_t a = static_cast<std::size_t>(from * kRate),
                      b = std::min(x.size(), static_cast<std::size_t>(to * kRate));
    std::vector<double> stretch(x.begin() + a, x.begin() + b);
    for (std::size_t i = 0; i < stretch.size(); ++i)
        stretch[i] *= 0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / stretch.size());
    const int reach = 25;         // steps either side
    const double stepCents = 1.0; // a Hann window's peak is broad against it
    double sum = 0.0, weights = 0.0;
    for (int k = 1; k <= 4; ++k)
    {
        std::vector<double> levels;
        for (int c = -reach; c <= reach; ++c)
            levels.push_back(levelAt(stretch, k * nominal * cents(c * stepCents)));
        std::size_t top = 1;
        for (std::size_t c = 1; c + 1 < levels.size(); ++c)
            if (levels[c] > levels[top])
                top = c;
        double at = (static_cast<double>(top) - reach) * stepCents;
        const double l = std::log(levels[top - 1]), m = std::log(levels[top]),
                     r = std::log(levels[top + 1]);
        const double curve = l - 2.0 * m + r;
        if (curve < 0.0)
            at += 0.5 * (l - r) / curve * stepCents;
        const double weight = std::sqrt(levels[top]);
        sum += weight * nominal * cents(at);
        weights += weight;
    }
    return sum / weights;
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

// The string, its sympathetic strings and the body, heard at two points.
void renderString(const Take& take, double pitch, double seconds, std::vector<double>& left,
                  std::vector<double>& right)
{
    StringOnBridgeSettings s = settings(take);
    s.pitch = pitch;
    // The modal update is exact and the contact keeps its energy balance at any step,
    // so the string is rendered at the shipping rate: twice the rate gives the same
    // sound within a decibel on every measure of the sound test.
    std::vector<double> force = bridgeForce(s, kRate, seconds);
    const std::vector<double> ringing = sympathy(take, force);
    for (std::size_t i = 0; i < force.size(); ++i)
        force[i] += ringing[i];
    left = radiate(force, false);
    right = radiate(force, true);
}

} // namespace

std::vector<std::string> tampuraTakeNames()
{
    std::vector<std::string> names;
    for (const Take& t : kTakes)
        names.push_back(t.name);
    return names;
}

bool renderTampuraTake(const std::string& name, Sound& out)
{
    const Take* take = findTake(name);
    if (take == nullptr)
        return false;
    // The bridge and the thread stiffen the string and raise its pitch, the more the
    // louder it rings. A first render through the first 9 s measures how far, early
    // and late in the ring; the string is tuned down by the mean of the two, and once
    // more by what a second render still finds.
    std::vector<double> left, right;
    double pitch = take->pitch;
    for (int round = 0; round < 2; ++round)
    {
        renderString(*take, pitch, 9.0, left, right);
        std::vector<double> mono(left.size());
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = left[i] + right[i];
        const double early = pitchOf(mono, 0.3, 2.3, take->pitch),
                     late = pitchOf(mono, 6.0, 9.0, take->pitch);
        pitch *= take->pitch / std::sqrt(early * late);
    }
    renderString(*take, pitch, take->seconds, left, right);
    endAfterDecay(left, right);
    out = stereoSound(left, right, 0.7);
    return true;
}

} // namespace sounds
