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

#include "Sound.h"

namespace sounds
{

namespace
{

constexpr int kMaxPoints = 32;

double massPerLength(const Wire& w)
{
    return w.density * kPi * w.diameter * w.diameter / 4.0;
}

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

} // namespace

double tension(const StringOnBridgeSettings& s)
{
    return massPerLength(s.wire) * std::pow(2.0 * s.length * s.pitch, 2.0);
}

double modeFrequency(const StringOnBridgeSettings& s, int m)
{
    const double rho = massPerLength(s.wire);
    const double ei = s.wire.young * kPi * std::pow(s.wire.diameter, 4.0) / 64.0;
    const double beta = m * kPi / s.length;
    return std::sqrt(tension(s) / rho * beta * beta + ei / rho * std::pow(beta, 4.0)) / (2.0 * kPi);
}

double decayTime(double hz, double t60, double t60At2k)
{
    const double f2 = hz / 2000.0;
    return 1.0 / (1.0 / t60 + f2 * f2 * (1.0 / t60At2k - 1.0 / t60));
}

StringOnBridge::StringOnBridge(const StringOnBridgeSettings& s, double rate)
    : s_(s), k_(1.0 / rate), tension_(tension(s))
{
    const double modalMass = massPerLength(s.wire) * s.length / 2.0;

    // Modes up to 12 kHz: the body radiates little above 5 kHz.
    const double ln1000 = std::log(1000.0);
    for (int m = 1;; ++m)
    {
        const double beta = m * kPi / s.length;
        const double hz = modeFrequency(s, m), w = 2.0 * kPi * hz;
        if (!(hz <= 12000.0 && hz <= 0.4 * rate)) // also for a pitch that is not a number
            break;
        const double sigma = ln1000 / decayTime(hz, s.t60, s.t60At2k);
        const double wd = std::sqrt(std::fmax(w * w - sigma * sigma, 0.0));
        const double decay = std::exp(-sigma * k_);
        const double sigmaTilde = std::tanh(sigma * k_); // sigma~ k, so the roots match
        Mode mode{2.0 * decay * std::cos(wd * k_),
                  decay * decay,
                  k_ * k_ / (modalMass * (1.0 + sigmaTilde)),
                  beta,
                  modalMass,
                  0.0};
        mode.w2 = (1.0 - mode.a + mode.b) / (mode.c * modalMass);
        modes_.push_back(mode);
    }
    const int m = static_cast<int>(modes_.size());

    // Points where the world touches the string: the thread first, then the bridge.
    points_ = std::min(1 + s.bridgePoints, kMaxPoints);
    at_.assign(points_, 0.0);
    gap_.assign(points_, 0.0);
    at_[0] = s.threadAt;
    const double dx = (s.bridgeTo - s.bridgeFrom) / (s.bridgePoints - 1);
    for (int p = 1; p < points_; ++p)
    {
        at_[p] = s.bridgeFrom + (p - 1) * dx;
        gap_[p] = s.gapAtTop + s.curvature * std::pow(at_[p] - s.topAt, 2.0);
    }
    kp_ = dx * s.contactStiffness;
    // Mode shapes at the points, point by point (shape) and mode by mode (across).
    shape_.assign(static_cast<std::size_t>(points_) * m, 0.0);
    across_.assign(shape_.size(), 0.0);
    pluckShape_.assign(m, 0.0);
    for (int i = 0; i < m; ++i)
    {
        for (int p = 0; p < points_; ++p)
            across_[i * points_ + p] = shape_[p * m + i] = std::sin(modes_[i].slope * at_[p]);
        // The pad pulls with a raised-cosine profile: modes whose half wavelength is
        // short against it are hardly excited, so the pluck's brightness is the
        // string's own and falls off above a few kilohertz.
        const double half = 0.5 * modes_[i].slope * s.pluckWidth;
        const double spread = half / kPi;
        const double pad =
            std::fabs(1.0 - spread * spread) < 1e-9
                ? 0.5
                : (half > 0.0 ? std::sin(half) / half : 1.0) / (1.0 - spread * spread);
        pluckShape_[i] = std::sin(modes_[i].slope * s.pluckAt) * pad;
    }
    // How a force at one point moves another within one step.
    g_.assign(static_cast<std::size_t>(points_) * points_, 0.0);
    for (int p = 0; p < points_; ++p)
        for (int r = 0; r < points_; ++r)
            for (int i = 0; i < m; ++i)
                g_[p * points_ + r] += shape_[p * m + i] * modes_[i].c * shape_[r * m + i];

    // The finger holds the string aside, against the thread: the force that draws the
    // pad's middle pluckDisplacement away from the bridge, and the modes' rest under
    // it (each mode's static answer to its share of the forces).
    double gTp = 0.0, gTt = 0.0, gAp = 0.0, gAt = 0.0;
    for (int i = 0; i < m; ++i)
    {
        const double yields = 1.0 / (modes_[i].mass * modes_[i].w2);
        const double atThread = shape_[i], atPad = std::sin(modes_[i].slope * s.pluckAt);
        gTp += atThread * yields * pluckShape_[i];
        gTt += atThread * yields * atThread;
        gAp += atPad * yields * pluckShape_[i];
        gAt += atPad * yields * atThread;
    }
    const double kt = s.threadStiffness;
    holdForce_ = s.pluckDisplacement / (gAp - gAt * kt * gTp / (1.0 + kt * gTt));
    const double threadHolds = -kt * gTp * holdForce_ / (1.0 + kt * gTt);
    q_.assign(m, 0.0);
    for (int i = 0; i < m; ++i)
        q_[i] = (holdForce_ * pluckShape_[i] + shape_[i] * threadHolds) /
                (modes_[i].mass * modes_[i].w2);
    qPrev_ = q_;
    qNext_.assign(m, 0.0);
    u_.assign(points_, 0.0);
    for (int p = 0; p < points_; ++p)
        for (int i = 0; i < m; ++i)
            u_[p] += shape_[p * m + i] * q_[i];
    uPrev_ = u_;
    uFree_.assign(points_, 0.0);
    force_.assign(points_, 0.0);
    force_[0] = threadHolds;
    yNext_.assign(points_, 0.0);
    energyPrev_.assign(points_, 0.0);
    double pull = 0.0;
    for (int i = 0; i < m; ++i)
        pull += modes_[i].slope * q_[i];
    heldForce_ = tension_ * pull - threadHolds;
}

// A Hertzian contact, V = kp y^(5/2) / (5/2) for a penetration y > 0.
double StringOnBridge::contactEnergy(double y) const
{
    return y > 0.0 ? 0.4 * kp_ * y * y * std::sqrt(y) : 0.0;
}

double StringOnBridge::push(double y) const
{
    return y > 0.0 ? kp_ * y * std::sqrt(y) : 0.0;
}

double StringOnBridge::contactStiffness(double y) const
{
    return y > 0.0 ? 1.5 * kp_ * std::sqrt(y) : 0.0;
}

// The force of a bridge point between two steps, (V(y) - V(yPrev)) / (y - yPrev), and
// its slope in y.
StringOnBridge::Chord StringOnBridge::chordOf(double y, double yPrev, double energyPrev) const
{
    const double dy = y - yPrev;
    if (std::fabs(dy) < 1e-13)
        return {push(0.5 * (y + yPrev)), 0.5 * contactStiffness(0.5 * (y + yPrev))};
    const double value = (contactEnergy(y) - energyPrev) / dy;
    return {value, (push(y) - value) / dy};
}

// The thread always holds the string; a bridge point pushes where the string pressed
// into it a step ago or presses into it now. Each contact force is the chord of the
// contact energy between the two steps, so the energy it takes is exactly the energy
// it stores. Newton's method, started from the last step's forces, finds them; each
// round is cheap because only the few touching points take part.
void StringOnBridge::solveContacts()
{
    const int n = points_;
    const double threadSpring = s_.threadStiffness / 2.0 + s_.threadDamping / (2.0 * k_);
    for (int p = 1; p < n; ++p)
        energyPrev_[p] = contactEnergy(-gap_[p] - uPrev_[p]);
    for (int round = 0; round < 30; ++round)
    {
        pushing_.assign(active_.begin(), active_.end());
        active_.assign(1, 0);
        for (int p = 1; p < n; ++p)
        {
            double y = -gap_[p] - uFree_[p];
            for (int q2 : pushing_)
                y -= g_[p * n + q2] * force_[q2];
            yNext_[p] = y;
            if (y > 0.0 || -gap_[p] - uPrev_[p] > 0.0 || force_[p] != 0.0)
                active_.push_back(p);
        }
        const int na = static_cast<int>(active_.size());
        system_.assign(static_cast<std::size_t>(na) * na, 0.0);
        rhs_.assign(na, 0.0);
        for (int r = 0; r < na; ++r)
        {
            const int p = active_[r];
            double gf = 0.0;
            for (int c = 0; c < na; ++c)
                gf += g_[p * n + active_[c]] * force_[active_[c]];
            if (p == 0)
            {
                for (int c = 0; c < na; ++c)
                    system_[r * na + c] = threadSpring * g_[p * n + active_[c]];
                system_[r * na + r] += 1.0;
                rhs_[r] = force_[0] + threadSpring * gf +
                          s_.threadStiffness * (uFree_[0] + uPrev_[0]) / 2.0 +
                          s_.threadDamping * (uFree_[0] - uPrev_[0]) / (2.0 * k_);
            }
            else
            {
                const Chord chord = chordOf(yNext_[p], -gap_[p] - uPrev_[p], energyPrev_[p]);
                for (int c = 0; c < na; ++c)
                    system_[r * na + c] = chord.slope * g_[p * n + active_[c]];
                system_[r * na + r] += 1.0;
                rhs_[r] = force_[p] - chord.value;
            }
        }
        solve(system_, rhs_, na);
        double change = 0.0, size = 0.0;
        for (int r = 0; r < na; ++r)
        {
            force_[active_[r]] -= rhs_[r];
            change = std::fmax(change, std::fabs(rhs_[r]));
            size = std::fmax(size, std::fabs(force_[active_[r]]));
        }
        if (change <= 1e-10 * size + 1e-14)
            break;
    }
}

double StringOnBridge::step()
{
    // The finger's hold eases off as the string slips from the pad.
    const double t = static_cast<double>(step_++) * k_;
    const double fe =
        t < s_.pluckRelease ? holdForce_ * 0.5 * (1.0 + std::cos(kPi * t / s_.pluckRelease)) : 0.0;
    const int m = static_cast<int>(modes_.size());
    for (int i = 0; i < m; ++i)
        qNext_[i] =
            modes_[i].a * q_[i] - modes_[i].b * qPrev_[i] + modes_[i].c * pluckShape_[i] * fe;
    double sums[kMaxPoints] = {};
    for (int i = 0; i < m; ++i)
    {
        const double* row = &across_[i * points_];
        for (int p = 0; p < points_; ++p)
            sums[p] += row[p] * qNext_[i];
    }
    std::copy(sums, sums + points_, uFree_.begin());
    solveContacts();
    const int na = static_cast<int>(active_.size());
    for (int r = 0; r < na; ++r)
    {
        const int p = active_[r];
        const double f = force_[p];
        for (int i = 0; i < m; ++i)
            qNext_[i] += modes_[i].c * shape_[p * m + i] * f;
    }
    // The string's tension pulls on the bridge end; the thread and the bridge take the
    // reaction of the forces they exert.
    double pull = 0.0;
    for (int i = 0; i < m; ++i)
        pull += modes_[i].slope * qNext_[i];
    double reaction = 0.0;
    for (int p = 0; p < points_; ++p)
    {
        reaction += force_[p];
        double moved = 0.0;
        for (int r = 0; r < na; ++r)
            moved += g_[p * points_ + active_[r]] * force_[active_[r]];
        uPrev_[p] = u_[p];
        u_[p] = uFree_[p] + moved;
    }
    qPrev_.swap(q_);
    q_.swap(qNext_);
    return tension_ * pull - reaction - heldForce_;
}

double StringOnBridge::energy() const
{
    double e = 0.0;
    for (std::size_t i = 0; i < modes_.size(); ++i)
    {
        const Mode& mode = modes_[i];
        const double v = (q_[i] - qPrev_[i]) / k_;
        e += 0.5 * mode.mass * (v * v + mode.w2 * q_[i] * qPrev_[i]);
    }
    e += 0.25 * s_.threadStiffness * (u_[0] * u_[0] + uPrev_[0] * uPrev_[0]);
    for (int p = 1; p < points_; ++p)
        e += 0.5 * (contactEnergy(-gap_[p] - u_[p]) + contactEnergy(-gap_[p] - uPrev_[p]));
    return e;
}

int StringOnBridge::touching() const
{
    int n = 0;
    for (int p = 1; p < points_; ++p)
        n += force_[p] > 0.0;
    return n;
}

} // namespace sounds
