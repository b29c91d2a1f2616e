/* Preloaded into Pd by message_times.py: times each run of the host's scheduler, which
   the Pd library makes once a Pd tick and in which the host's scheduled work runs:
   what a load leaves for Pd's later ticks, such as taking up what the loader read.
   (Pd's own functions cannot be stood in for: the program that defines them is
   searched first; the host library comes after a preloaded one.) Each run of 20
   microseconds or more is written, with when it ended (seconds of the monotonic
   clock) and how long it took (milliseconds), to $VINDRASOL_TICK_LOG as Pd quits. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

#define TURNS 200000
static double ended[TURNS], took[TURNS];
static int turns;

/* host::run_scheduler() */
int _ZN4host13run_schedulerEv(void)
{
    static int (*real)(void);
    if (!real)
        real = (int (*)(void))dlsym(RTLD_NEXT, "_ZN4host13run_schedulerEv");
    const double began = now();
    const int ran = real();
    const double t = now();
    if (t - began >= 20e-6 && turns < TURNS)
    {
        ended[turns] = t;
        took[turns] = (t - began) * 1e3;
        ++turns;
    }
    return ran;
}

__attribute__((destructor)) static void write_turns(void)
{
    /* Pd's watchdog, a program of its own that Pd starts, has none to write. */
    const char* path = getenv("VINDRASOL_TICK_LOG");
    FILE* f = path && turns > 0 ? fopen(path, "w") : NULL;
    if (!f)
        return;
    for (int i = 0; i < turns; ++i)
        fprintf(f, "%.6f %.4f\n", ended[i], took[i]);
    fclose(f);
}
