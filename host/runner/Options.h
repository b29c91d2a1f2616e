// The runner's command line: one table of options, each with its value, what it
// allows and its line of help.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct Options
{
    std::string patch;
    std::string output; // empty: nothing is written; "-": WAV on standard output
    double seconds = 10.0;
    std::string seconds_given; // as typed, for the line that refuses it
    double rate = 44100.0;
    long vector = 64;
    bool seeded = false;
    unsigned seed = 0;
    bool timestamps = false;
    bool strict = false;
    bool print_patch = false;
    int threads = 0; // message threads of their own; 0: messages and scheduler inline
    bool help = false;
    bool taals = false;
    std::vector<std::string> bundles;
};

// The most frames a render can count: a sample number must fit in 64 bits.
constexpr double kMostFrames = 9.2e18;

enum class Parse
{
    Run,   // options complete: play the patch
    Help,  // --help or -h: print the usage and exit 0
    Taals, // --taals: list the shipped taals and exit
    Bad    // one line on standard error said why: exit 2
};

Parse parse_options(int argc, char** argv, Options& o);

// The whole usage: options with their defaults, the patch directives, the built-in
// classes.
void print_usage(std::FILE* out);

// A finite number in the C locale's notation, and nothing after it.
bool parse_number(const std::string& text, double& out);
// A whole number from -2^31 + 1 to 2^31 - 1, in any number notation.
bool parse_whole(const std::string& text, long& out);
