// One strike of a finger or hand on a drum head. The modes' shapes decide how strongly
// a strike at one point excites each mode and how much a finger resting at another
// point damps it; the contact itself slaps or clicks, and the heel of the hand pressing
// on the left head raises its tension and with it every mode.
#pragma once

#include <vector>

#include "DrumHead.h"

namespace sounds
{

struct Finger
{
    Point at;
    double damping; // 1/s added to a mode whose shape peaks under the finger
};

struct Noise
{
    double level; // against the modal sound's first peak
    double hz, q; // band of the slap or click
    double decay; // seconds
};

struct Strike
{
    const DrumHead* head;
    Point at;
    double velocity; // 1 for the strongest strike: the sound's amplitude follows it
    double contact;  // seconds the finger or hand stays on the head
    std::vector<Finger> fingers;
    double closedT60; // 0 for an open stroke; else every mode dies at least this fast
    std::vector<Noise> noises;
    double seconds;
    double (*heelCents)(double t); // the pitch the heel's pressure adds; null for none
    double tightenedCents;         // and the hand's resting pressure, all along
    unsigned seed;
};

std::vector<double> renderStrike(const Strike& s);

} // namespace sounds
