// After the modal tampura model with a distributed bridge contact and a thread
// (van Walstijn, Bridges and Mehes, DAFx 2016; van Walstijn and Chatziioannou, ISMA
// 2014). Each mode advances by a two-step update whose free oscillation and decay are
// exact. The bridge's and the thread's forces are solved for together each step, each
// bridge force the difference quotient of its contact energy between the steps, so
// that the contact gives back exactly the energy it took: the stiff, one-sided
// contact stays stable at any rate.
#include "StringOnBridge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Sound.h"

namespace sounds
{

namespace
{

constexpr int kMaxPoints = 32;

// Solves a x = b in place for a small dense system (row-major, n x n).
void solve(std::vector<double>& a, std::vector<double>& b, int n)
{
    for (int c = 0; c < n; ++c)
    {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[pivot * n + c]))
                pivot = r;
        if (pivot != c)
        {
            for (int k = 0; k < n; ++k)
                std::swap(a[c * n + k], a[pivot * n + k]);
            std::swap(b[c], b[pivot]);
        }
        for (int r = c + 1; r < n; ++r)
        {
            const double f = a[r * n + c] / a[c * n + c];
            for (int k = c; k < n; ++k)
                a[r * n + k] -= f * a[c * n + k];
            b[r] -= f * b[c];
        }
    }
    for (int r = n - 1; r >= 0; --r)
    {
        double v = b[r];
        for (int k = r + 1; k < n; ++k)
            v -= a[r * n + k] * b[k];
        b[r] = v / a[r * n + r];
    }
}

// The finger draws the string aside, then the string slips off the pad.
double pluck(const StringOnBridgeSettings& s, double t)
{
    if (t < s.pluckRise)
        return s.pluckForce * 0.5 * (1.0 - std::cos(kPi * t / s.pluckRise));
    const double after = t - s.pluckRise;
    if (after < s.pluckRelease)
        return s.pluckForce * 0.5 * (1.0 + std::cos(kPi * after / s.pluckRelease));
    return 0.0;
}

} // namespace

double decayTime(double hz, double t60, double t60At2k)
{
    const double f2 = hz / 2000.0;
    return 1.0 / (1.0 / t60 + f2 * f2 * (1.0 / t60At2k - 1.0 / t60));
}

std::vector<double> bridgeForce(const StringOnBridgeSettings& s, double rate, double seconds)
{
    const double k = 1.0 / rate;
    const double area = kPi * s.diameter * s.diameter / 4.0;
    const double rho = s.density * area; // kg/m
    const double tension = rho * std::pow(2.0 * s.length * s.pitch, 2.0);
    const double ei = s.young * kPi * std::pow(s.diameter, 4.0) / 64.0;
    const double modalMass = rho * s.length / 2.0;

    // Modes up to 12 kHz: the body radiates little above 5 kHz.
    struct Mode
    {
        double a, b, c; // q+ = a q - b q- + c f
        double slope;   // d(shape)/dx at the bridge end
    };
    std::vector<Mode> modes;
    const double ln1000 = std::log(1000.0);
    for (int m = 1;; ++m)
    {
        const double beta = m * kPi / s.length;
        const double w = std::sqrt(tension / rho * beta * beta + ei / rho * std::pow(beta, 4.0));
        const double hz = w / (2.0 * kPi);
        if (hz > 12000.0 || hz > 0.4 * rate)
            break;
        const double sigma = ln1000 / decayTime(hz, s.t60, s.t60At2k);
        const double wd = std::sqrt(std::fmax(w * w - sigma * sigma, 0.0));
        const double decay = std::exp(-sigma * k);
        const double sigmaTilde = std::tanh(sigma * k); // sigma~ k, so the roots match
        modes.push_back({2.0 * decay * std::cos(wd * k), decay * decay,
                         k * k / (modalMass * (1.0 + sigmaTilde)), beta});
    }
    const int m = static_cast<int>(modes.size());

    // Points where the world touches the string: the thread first, then the bridge.
    const int points = std::min(1 + s.bridgePoints, kMaxPoints);
    std::vector<double> at(points), gap(points, 0.0);
    at[0] = s.threadAt;
    const double dx = (s.bridgeTo - s.bridgeFrom) / (s.bridgePoints - 1);
    for (int p = 1; p < points; ++p)
    {
        at[p] = s.bridgeFrom + (p - 1) * dx;
        gap[p] = s.gapAtTop + s.curvature * std::pow(at[p] - s.topAt, 2.0);
    }
    // Mode shapes at the points, point by point (shape) and mode by mode (across).
    std::vector<double> shape(static_cast<std::size_t>(points) * m), pluckShape(m),
        across(static_cast<std::size_t>(points) * m);
    for (int i = 0; i < m; ++i)
    {
        for (int p = 0; p < points; ++p)
            across[i * points + p] = shape[p * m + i] = std::sin(modes[i].slope * at[p]);
        // The pad pulls with a raised-cosine profile: modes whose half wavelength is
        // short against it are hardly excited, so the pluck's brightness is the
        // string's own and falls off above a few kilohertz.
        const double half = 0.5 * modes[i].slope * s.pluckWidth;
        const double spread = half / kPi;
        const double pad =
            std::fabs(1.0 - spread * spread) < 1e-9
                ? 0.5
                : (half > 0.0 ? std::sin(half) / half : 1.0) / (1.0 - spread * spread);
        pluckShape[i] = std::sin(modes[i].slope * s.pluckAt) * pad;
    }
    // How a force at one point moves another within one step.
    std::vector<double> g(static_cast<std::size_t>(points) * points, 0.0);
    for (int p = 0; p < points; ++p)
        for (int r = 0; r < points; ++r)
            for (int i = 0; i < m; ++i)
                g[p * points + r] += shape[p * m + i] * modes[i].c * shape[r * m + i];

    // The force of a bridge point between two steps, (V(y) - V(yPrev)) / (y - yPrev),
    // and its slope in y.
    struct Chord
    {
        double value, slope;
    };
    // A Hertzian contact, V = kp y^(5/2) / (5/2) for a penetration y > 0.
    const double kp = dx * s.contactStiffness;
    auto energy = [&](double y) { return y > 0.0 ? 0.4 * kp * y * y * std::sqrt(y) : 0.0; };
    auto push = [&](double y) { return y > 0.0 ? kp * y * std::sqrt(y) : 0.0; };
    auto stiffness = [&](double y) { return y > 0.0 ? 1.5 * kp * std::sqrt(y) : 0.0; };
    auto chordOf = [&](double y, double yPrev, double energyPrev) -> Chord
    {
        const double dy = y - yPrev;
        if (std::fabs(dy) < 1e-13)
            return {push(0.5 * (y + yPrev)), 0.5 * stiffness(0.5 * (y + yPrev))};
        const double value = (energy(y) - energyPrev) / dy;
        return {value, (push(y) - value) / dy};
    };
    const double threadSpring = s.threadStiffness / 2.0 + s.threadDamping / (2.0 * k);

    std::vector<double> q(m, 0.0), qPrev(m, 0.0), qNext(m), uFree(points), u(points, 0.0),
        uPrev(points, 0.0), force(points), yNext(points), energyPrev(points);
    std::vector<int> active, pushing;
    std::vector<double> system, rhs;
    const std::size_t n = static_cast<std::size_t>(seconds * rate);
    std::vector<double> out(n);
    // A string pressed into the bridge at rest first settles on it: steps that take
    // away most of its motion each time relax it into its resting shape, so that the
    // pluck starts from a string at rest rather than with the snap of one let go.
    const std::size_t settle = s.gapAtTop < 0.0 ? static_cast<std::size_t>(0.5 * rate) : 0;
    double resting = 0.0; // the force the resting string presses on the bridge with
    for (std::size_t t = 0; t < settle + n; ++t)
    {
        const bool settling = t < settle;
        const std::size_t step = settling ? 0 : t - settle;
        const double fe = settling ? 0.0 : pluck(s, step * k);
        for (int i = 0; i < m; ++i)
            qNext[i] = modes[i].a * q[i] - modes[i].b * qPrev[i] + modes[i].c * pluckShape[i] * fe;
        double sums[kMaxPoints] = {};
        for (int i = 0; i < m; ++i)
        {
            const double* row = &across[i * points];
            for (int p = 0; p < points; ++p)
                sums[p] += row[p] * qNext[i];
        }
        std::copy(sums, sums + points, uFree.begin());
        // The thread always holds the string; a bridge point pushes where the string
        // pressed into it a step ago or presses into it now. Each contact force is the
        // chord of the contact energy between the two steps, so the energy it takes is
        // exactly the energy it stores. Newton's method finds the forces; each round is
        // cheap because only the few touching points take part.
        // Newton starts from the last step's forces.
        for (int p = 1; p < points; ++p)
            energyPrev[p] = energy(-gap[p] - uPrev[p]);
        for (int round = 0; round < 30; ++round)
        {
            pushing.assign(active.begin(), active.end());
            active.assign(1, 0);
            for (int p = 1; p < points; ++p)
            {
                double y = -gap[p] - uFree[p];
                for (int q2 : pushing)
                    y -= g[p * points + q2] * force[q2];
                yNext[p] = y;
                if (y > 0.0 || -gap[p] - uPrev[p] > 0.0 || force[p] != 0.0)
                    active.push_back(p);
            }
            const int na = static_cast<int>(active.size());
            system.assign(static_cast<std::size_t>(na) * na, 0.0);
            rhs.assign(na, 0.0);
            for (int r = 0; r < na; ++r)
            {
                const int p = active[r];
                double gf = 0.0;
                for (int c = 0; c < na; ++c)
                    gf += g[p * points + active[c]] * force[active[c]];
                if (p == 0)
                {
                    for (int c = 0; c < na; ++c)
                        system[r * na + c] = threadSpring * g[p * points + active[c]];
                    system[r * na + r] += 1.0;
                    rhs[r] = force[0] + threadSpring * gf +
                             s.threadStiffness * (uFree[0] + uPrev[0]) / 2.0 +
                             s.threadDamping * (uFree[0] - uPrev[0]) / (2.0 * k);
                }
                else
                {
                    const Chord chord = chordOf(yNext[p], -gap[p] - uPrev[p], energyPrev[p]);
                    for (int c = 0; c < na; ++c)
                        system[r * na + c] = chord.slope * g[p * points + active[c]];
                    system[r * na + r] += 1.0;
                    rhs[r] = force[p] - chord.value;
                }
            }
            solve(system, rhs, na);
            double change = 0.0, size = 0.0;
            for (int r = 0; r < na; ++r)
            {
                force[active[r]] -= rhs[r];
                change = std::fmax(change, std::fabs(rhs[r]));
                size = std::fmax(size, std::fabs(force[active[r]]));
            }
            if (change <= 1e-10 * size + 1e-14)
                break;
        }
        const int na = static_cast<int>(active.size());
        for (int r = 0; r < na; ++r)
        {
            const int p = active[r];
            const double f = force[p];
            for (int i = 0; i < m; ++i)
                qNext[i] += modes[i].c * shape[p * m + i] * f;
        }
        // The string's tension pulls on the bridge end; the thread and the bridge
        // take the reaction of the forces they exert.
        double pull = 0.0;
        for (int i = 0; i < m; ++i)
            pull += modes[i].slope * qNext[i];
        double reaction = 0.0;
        for (int p = 0; p < points; ++p)
        {
            reaction += force[p];
            const double uNext = uFree[p] + [&]
            {
                double v = 0.0;
                for (int r = 0; r < na; ++r)
                    v += g[p * points + active[r]] * force[active[r]];
                return v;
            }();
            uPrev[p] = u[p];
            u[p] = uNext;
        }
        if (settling)
        {
            const double keep = 0.99; // of the motion, each step
            for (int i = 0; i < m; ++i)
            {
                qPrev[i] = qNext[i] - keep * (qNext[i] - q[i]);
                q[i] = qNext[i];
            }
            for (int p = 0; p < points; ++p)
                uPrev[p] = u[p] - keep * (u[p] - uPrev[p]);
            resting = tension * pull - reaction;
            continue;
        }
        out[step] = tension * pull - reaction - resting;
        qPrev.swap(q);
        q.swap(qNext);
    }
    return out;
}

} // namespace sounds
