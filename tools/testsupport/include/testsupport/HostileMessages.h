// Every message of an object sent as a careless or hostile patch may send it: with an
// atom of the wrong kind, numbers out of range, negative, huge, NaN and infinite, empty
// and very long symbols, arguments missing and arguments to spare. An object's table
// names its messages, a good value for each argument and what it says to the values
// it refuses; the sweep sends every case while the signals run and collects what went
// wrong.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/objects.h"

namespace testsupport
{

// An argument as the object's handler receives it, after the host's conversion.
struct Received
{
    long whole;       // for a whole number
    double number;    // for a number
    std::string text; // for a symbol
};

// The console errors an object gives for a value, in order; none when it takes it.
using Refusal = std::function<std::vector<std::string>(const Received& value)>;

struct Argument
{
    char kind;       // 'l' a whole number, 'f' a number, 's' a symbol
    t_atom good;     // a value the object takes, sent to put it back after each case
    Refusal refuses; // empty: every value of its kind is taken
};

struct Message
{
    std::string selector;
    std::vector<Argument> arguments;
};

// An argument that takes every value of its kind.
Argument whole(long good);
Argument number(double good);

// printf into a string, for the texts of expected errors.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Refuses whole numbers outside low..high with the one error text(value) gives.
Refusal refusesOutside(long low, long high, std::function<std::string(long)> text);
// Refuses NaN and the infinities with the one error text(value) gives.
Refusal refusesNonFinite(std::function<std::string(double)> text);
// Refuses the infinities alone.
Refusal refusesInfinite(std::function<std::string(double)> text);
// A drone's sound name that does not load: the reader's line, then the string's.
Refusal refusesMissingSound();

// A level, refused when NaN or infinite with "OBJECT: SELECTOR: level V is not a
// finite number" and beyond 1000 either way with "... level V is outside -1000 to
// 1000"; a gain, refused so only when infinite, and above 1000 with "... gain V is
// above 1000".
Argument levelArgument(const std::string& object, const std::string& selector, double good);
Argument gainArgument(const std::string& object, const std::string& selector, double good);
// A tuning component, -32768 to 32767: "OBJECT: SELECTOR: tuning V is outside -32768
// to 32767" for any other.
Argument tuningArgument(const std::string& object, const std::string& selector);
// A drone's string number, 0 to 4: "OBJECT: SELECTOR: no string K" for any other.
Argument droneString(const std::string& object, const std::string& selector);
// The messages both drones take: sounds, switches, levels, tuning, quality, bypass.
std::vector<Message> droneMessages(const std::string& object, const std::string& goodSound);

// Sends every message of the table to x (of class className), each argument in turn
// in every hostile form, the others good; then with no arguments (the first argument
// that refuses its default speaks) and with arguments to spare. After each case:
// while the signals run, `vectors` vectors, every signal outlet finite in each; the
// scheduler; the console errors exactly those expected (the host's own for an atom of
// the wrong kind). Then the message's good form, which must give no error. Returns
// one line per fault, naming the case.
std::vector<std::string> sendHostile(const std::string& className, t_object* x,
                                     const std::vector<Message>& messages, int vectors = 4);

// The hostile symbols the sweep sends, for tests of creation arguments.
std::vector<std::string> hostileTexts();

} // namespace testsupport
