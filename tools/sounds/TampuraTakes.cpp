#include "TampuraTakes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Biquad.h"
#include "Random.h"
#include "TampuraString.h"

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

// Wires: steel for the upper strings, brass for the low Sa.
struct Wire
{
    double diameter, density, young;
};
constexpr Wire kSteel{0.30e-3, 7850.0, 2.0e11};
constexpr Wire kBrass{0.40e-3, 8500.0, 1.0e11};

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
    double gapAtTop;      // m: how closely the thread lets the string graze the bridge
    double topAt;         // m from the bridge end
    double curvature;     // 1/m of the bridge's crown
    double seconds;       // rendered; the take ends where its decay falls below -60 dB
    const char* first;    // the instrument's first string: Pa, or Ma or Ni in their tunings
    unsigned seed;
};

// The tunings are just: Pa a fifth above the low Sa, Ma a fourth below the middle Sa,
// Ni a semitone of 16:15 below it. No two strings are plucked, threaded or worn alike.
const Take kTakes[] = {
    {"tampura_pa", kSa * 3.0 / 4.0 * cents(1.0), kSteel, 15.0, 10.0, 0.40, 0.70, 2.0e-3, 0.02,
     0.3e-6, 6.0e-3, 0.3, 14.5, "tampura_pa", 11},
    {"tampura_ma", kSa * 2.0 / 3.0 * cents(-1.5), kSteel, 15.0, 10.0, 0.36, 0.65, 2.2e-3, 0.015,
     0.4e-6, 6.2e-3, 0.15, 14.5, "tampura_ma", 12},
    {"tampura_ni", kSa * 15.0 / 16.0 * cents(2.0), kSteel, 14.0, 9.0, 0.41, 0.70, 1.9e-3, 0.02,
     0.2e-6, 5.8e-3, 0.3, 14.5, "tampura_ni", 13},
    {"tampura_middle", cents(1.5) * kSa, kSteel, 15.0, 10.0, 0.35, 0.70, 2.0e-3, 0.02, 0.0, 6.0e-3,
     1.0, 16.0, "tampura_pa", 14},
    {"tampura_middle_2", cents(-2.0) * kSa, kSteel, 14.0, 9.0, 0.40, 0.65, 2.4e-3, 0.03, 0.3e-6,
     6.5e-3, 0.8, 14.5, "tampura_pa", 15},
    {"tampura_low", kSa / 2.0 * cents(-1.0), kBrass, 18.0, 8.0, 0.36, 0.65, 2.0e-3, 0.015, 0.2e-6,
     6.0e-3, 0.3, 17.5, "tampura_pa", 16},
};

TampuraStringSettings settings(const Take& t)
{
    TampuraStringSettings s{};
    s.pitch = t.pitch;
    s.length = kLength;
    s.diameter = t.wire.diameter;
    s.density = t.wire.density;
    s.young = t.wire.young;
    s.t60 = t.t60;
    s.t60At2k = t.t60At2k;
    s.pluckAt = t.pluckAt * kLength;
    s.pluckForce = t.pluckForce;
    s.pluckRise = 0.008;
    s.pluckRelease = 0.0008;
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
    for (std::size_t i = 0; i < force.size(); ++i)
        out[i] = 0.45 * lower.process(low.process(high.process(force[i])));
    for (const BodyMode& mode : kBody)
    {
        Biquad band = Biquad::bandPass(mode.hz * (right ? 1.03 : 1.0), mode.q);
        const double gain = right ? mode.right : mode.left;
        for (std::size_t i = 0; i < force.size(); ++i)
            out[i] += gain * band.process(force[i]);
    }
    return out;
}

// The finger pad leaves the string with a short brush of noise, heard directly rather
// than through the body.
void addPluckNoise(std::vector<double>& sound, double level, double at, unsigned seed)
{
    Random random(seed);
    Biquad band = Biquad::bandPass(5500.0, 0.5);
    const std::size_t start = static_cast<std::size_t>(at * kRate);
    for (std::size_t i = 0; start + i < sound.size() && i < kRate / 20; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double envelope = std::fmin(1.0, t / 0.0005) * std::exp(-t / 0.006);
        sound[start + i] += level * envelope * band.process(random.uniform());
    }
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
    const TampuraStringSettings s = settings(*take);
    // The modal update is exact and the contact keeps its energy balance at any step,
    // so the string is rendered at the shipping rate: twice the rate gives the same
    // sound within a decibel on every measure of the sound test.
    std::vector<double> force = bridgeForce(s, kRate, take->seconds);
    const std::vector<double> ringing = sympathy(*take, force);
    for (std::size_t i = 0; i < force.size(); ++i)
        force[i] += ringing[i];
    std::vector<double> left = radiate(force, false), right = radiate(force, true);
    double attack = 0.0; // the loudest sample of the pluck's first 50 ms
    for (std::size_t i = 0; i < left.size() && i < kRate / 20; ++i)
        attack = std::fmax(attack, std::fabs(left[i]));
    addPluckNoise(left, 0.7 * attack, s.pluckRise, take->seed);
    addPluckNoise(right, 0.7 * attack, s.pluckRise, take->seed + 100);
    endAfterDecay(left, right);
    out = stereoSound(left, right, 0.7);
    return true;
}

} // namespace sounds
