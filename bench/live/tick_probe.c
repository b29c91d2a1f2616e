/* Preloaded into Pd by message_times.py. Times each run of the host's scheduler, which
   the Pd library makes once a Pd tick and in which the host's scheduled work runs:
   what a load leaves for Pd's later ticks, such as taking up what the loader read; and
   each message the library hands to the host. (Pd's own functions cannot be stood in
   for: the program that defines them is searched first; the host library comes after
   a preloaded one.) Each of 20 microseconds or more is written to $VINDRASOL_TICK_LOG
   as Pd quits: what it was (tick or message), when it ended (seconds of the monotonic
   clock), how long it took and how much of the thread's processor time, which a
   machine busy with other work does not stretch (milliseconds). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double seconds(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

#define RECORDS 200000
static struct
{
    char kind;
    double ended, took, cpu;
} records[RECORDS];
static int count;

static void note(char kind, double wall, double cpu)
{
    const double end = seconds(CLOCK_MONOTONIC);
    if (end - wall >= 20e-6 && count < RECORDS)
    {
        records[count].kind = kind;
        records[count].ended = end;
        records[count].took = (end - wall) * 1e3;
        records[count].cpu = (seconds(CLOCK_THREAD_CPUTIME_ID) - cpu) * 1e3;
        ++count;
    }
}

/* host::run_scheduler() */
int _ZN4host13run_schedulerEv(void)
{
    static int (*real)(void);
    if (!real)
        real = (int (*)(void))dlsym(RTLD_NEXT, "_ZN4host13run_schedulerEv");
    const double wall = seconds(CLOCK_MONOTONIC), cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    const int ran = real();
    note('t', wall, cpu);
    return ran;
}

/* host::send(t_object*, const std::string&, std::vector<t_atom>): the vector comes by
   value, which the calling convention passes as a pointer, as it does the string. */
int _ZN4host4sendEP8t_objectRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt6vectorI6t_atomSaISB_EE(
    void* x, const void* selector, void* args)
{
    static int (*real)(void*, const void*, void*);
    if (!real)
        real = (int (*)(void*, const void*, void*))dlsym(
            RTLD_NEXT,
            "_ZN4host4sendEP8t_objectRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt6vectorI6t_atomSaISB_EE");
    const double wall = seconds(CLOCK_MONOTONIC), cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    const int sent = real(x, selector, args);
    note('m', wall, cpu);
    return sent;
}

__attribute__((destructor)) static void write_records(void)
{
    /* Pd's watchdog, a program of its own that Pd starts, has none to write. */
    const char* path = getenv("VINDRASOL_TICK_LOG");
    FILE* f = path && count > 0 ? fopen(path, "w") : NULL;
    if (!f)
        return;
    for (int i = 0; i < count; ++i)
        fprintf(f, "%c %.6f %.4f %.4f\n", records[i].kind, records[i].ended, records[i].took,
                records[i].cpu);
    fclose(f);
}
