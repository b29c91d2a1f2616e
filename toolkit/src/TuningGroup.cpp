#include "toolkit/TuningGroup.h"

#include <cmath>

void notifyTuningListeners(TuningListenerNode* first, float ratio)
{
    for (TuningListenerNode* node = first; node != nullptr; node = node->next)
        if (node->item != nullptr)
            node->item->tuningChanged(ratio);
}

float TuningGroup::ratio() const
{
    const double x = ((static_cast<double>(semitones) + static_cast<double>(cents) * 0.01) +
                      static_cast<double>(tenths) * 0.001) *
                     0.08333333333333333;
    return static_cast<float>(std::pow(2.0, x));
}

void TuningGroup::setSemitones(int16_t value)
{
    if (value == semitones)
        return;
    semitones = value;
    changed();
}

void TuningGroup::setCents(float value)
{
    if (value == cents)
        return;
    cents = value;
    changed();
}

void TuningGroup::setTenths(int16_t value)
{
    if (value == tenths)
        return;
    tenths = value;
    changed();
}

void TuningGroup::changed()
{
    const float r = ratio();
    TuningListenerNode* head = listeners.first();
    if (head->item != nullptr)
        head->item->tuningChanged(r);
    if (head->next != nullptr)
        notifyTuningListeners(head->next, r);
}
