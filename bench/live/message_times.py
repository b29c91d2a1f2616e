#!/usr/bin/env python3
"""How long the plug-ins' messages keep Pd's thread, in real Pd playing live (-noaudio,
in real time, signal processing on): each message of a list timed with [realtime]
around it, 20 times each, cold (a file never read, out of the page cache) and warm or
repeated; and, for each, the longest run of the host's scheduler in the time up to the
next message (tick_probe.c): the work the message left for Pd's later ticks, such as
taking up what the loader read. Both also by the thread's processor time, which a
machine busy with other work does not stretch as it does the time that passes. Then
how long a new sound and a new phrase take to sound after their message. A
benchmark, not a test.

  python3 bench/live/message_times.py [--build BUILD] [--runs 20]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GAP_MS = 150  # between two messages


def drop_from_page_cache(path):
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fsync(fd)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)


class Patch:
    """A patch written box by box: each box's index is the place it was made."""

    def __init__(self):
        self.lines = ["#N canvas 0 0 900 700 10;"]
        self.boxes = 0
        self.links = []

    def box(self, text):
        self.lines.append("#X %s;" % text)
        self.boxes += 1
        return self.boxes - 1

    def connect(self, a, outlet, b, inlet):
        self.links.append("#X connect %d %d %d %d;" % (a, outlet, b, inlet))

    def text(self):
        return "\n".join(self.lines + self.links) + "\n"


def escape(message):
    return message.replace(",", " \\,").replace(";", " \\;").replace("$", "\\$")


def make_patch(steps, sub_lines, objects=True):
    """steps: (receiver, message, event) in order; event names the report whose
    arrival ends the step's second timing ("sounded", "switched") or is None. objects:
    with the vd~, vds~ and rk~ the steps send to."""
    p = Patch()
    # The objects, each fed by a receive of its name.
    sub = p.box("obj 700 10 pd sub")  # dynamic boxes go here (its lines follow below)
    p.lines[-1:] = ["#N canvas 0 0 300 200 sub 0;"] + sub_lines + ["#X restore 700 10 pd sub;"]
    dac = p.box("obj 10 400 dac~ 1 2")
    mute = p.box("obj 100 400 *~ 0")
    standing = (("vdA", "vd~", 4), ("vdsB", "vds~", 3), ("rkC", "rk~", 2))
    for name, cls, outs in standing if objects else ():
        r = p.box("obj 10 300 r %s" % name)
        o = p.box("obj 10 330 %s" % cls)
        p.connect(r, 0, o, 0)
        for k in range(outs):
            to_dac = k < 2 and cls != "rk~"
            p.connect(o, k, dac if to_dac else mute, k if to_dac else 0)
        if cls == "vds~":
            env = p.box("obj 200 360 env~ 256 64")
            above = p.box("obj 200 390 > 20")
            change = p.box("obj 200 420 change")
            sel = p.box("obj 200 450 sel 1")
            sounded = p.box("obj 200 480 s sounded")
            p.connect(o, 0, env, 0)
            p.connect(env, 0, above, 0)
            p.connect(above, 0, change, 0)
            p.connect(change, 0, sel, 0)
            p.connect(sel, 0, sounded, 0)
        if cls == "rk~":
            report = p.box("obj 300 360 t b")
            switched = p.box("obj 300 390 s switched")
            p.connect(o, 5, report, 0)
            p.connect(report, 0, switched, 0)
    # The event clock: reset by every timed message, read by the reports.
    event_clock = p.box("obj 400 300 realtime")
    p.box("obj 400 270 r event-reset")
    p.connect(p.boxes - 1, 0, event_clock, 0)
    for event in ("sounded", "switched"):
        r = p.box("obj 400 240 r %s" % event)
        p.connect(r, 0, event_clock, 1)
        pr = p.box("obj 400 330 print event-%s" % event)
        p.connect(event_clock, 0, pr, 0)
        # each print takes the clock's outlet; a report of the other kind prints too,
        # and is told apart by which step expects what
    # The steps, one after another.
    load = p.box("obj 10 10 loadbang")
    on = p.box("msg 10 40 \\; pd dsp 1")
    p.connect(load, 0, on, 0)
    first_delay = p.box("obj 10 70 delay 1000")
    p.connect(load, 0, first_delay, 0)
    previous = first_delay
    for i, (receiver, message, event) in enumerate(steps):
        t = p.box("obj 10 100 t b b b b")
        p.connect(previous, 0, t, 0)
        clock = p.box("obj 10 130 realtime")
        p.connect(t, 3, clock, 0)
        reset = p.box("msg 10 160 \\; event-reset bang")
        p.connect(t, 2, reset, 0)
        sent = p.box("msg 10 190 \\; %s %s" % (receiver, escape(message)))
        p.connect(t, 1, sent, 0)
        p.connect(t, 0, clock, 1)
        pr = p.box("obj 10 220 print step-%d" % i)
        p.connect(clock, 0, pr, 0)
        d = p.box("obj 10 250 delay %d" % GAP_MS)
        p.connect(t, 0, d, 0)
        previous = d
    end = p.box("msg 10 280 \\; pd quit")
    p.connect(previous, 0, end, 0)
    return p.text()


def run_pd(args, patch_text, folder):
    patch = os.path.join(folder, "times.pd")
    with open(patch, "w") as f:
        f.write(patch_text)
    ticks = os.path.join(folder, "ticks.log")
    env = dict(os.environ, LD_PRELOAD=args.probe, VINDRASOL_TICK_LOG=ticks)
    pd = subprocess.Popen([args.pd, "-nogui", "-noaudio", "-stderr", "-path",
                           os.path.join(args.build, "pd"), "-lib", "vindrasol", "-open", patch],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, cwd=folder)
    lines = []
    for raw in pd.stdout:
        lines.append((time.monotonic(), raw.decode(errors="replace").rstrip("\n")))
    pd.wait()
    records = []  # (kind, ended, ms, processor ms)
    if os.path.exists(ticks):
        with open(ticks) as f:
            for l in f:
                w = l.split()
                if len(w) == 4:
                    records.append((w[0], float(w[1]), float(w[2]), float(w[3])))
    return lines, records


def figures(values):
    if not values:
        return "-"
    return "%6.3f %6.3f" % (statistics.median(values), max(values))


def main():
    sys.stdout.reconfigure(line_buffering=True)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--pd", default="pd")
    parser.add_argument("--keep", help="a folder to keep the patch and logs in")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    bundles = os.path.join(args.build, "bundles")
    n = args.runs

    with tempfile.TemporaryDirectory(prefix="message-times.") as temporary:
        folder = os.path.abspath(args.keep) if args.keep else temporary
        os.makedirs(folder, exist_ok=True)
        args.probe = os.path.join(folder, "tick_probe.so")
        subprocess.check_call(["cc", "-shared", "-fPIC", "-O2", "-o", args.probe,
                               os.path.join(HERE, "tick_probe.c"), "-ldl"])
        # Sound files no run has read: copies of the shipped takes, each its own file.
        takes = {"tampura": sorted(os.listdir(os.path.join(bundles, "vd~", "Resources"))),
                 "shruti": sorted(os.listdir(os.path.join(bundles, "vds~", "Resources")))}
        copies = {}
        for kind, plugin in (("tampura", "vd~"), ("shruti", "vds~")):
            for use in ("cold", "warm", "sound"):
                for i in range(n):
                    take = takes[kind][i % len(takes[kind])]
                    name = os.path.join(folder, "%s-%s-%d.spcmi" % (kind, use, i))
                    shutil.copy(os.path.join(bundles, plugin, "Resources", take), name)
                    copies[(kind, use, i)] = name
        silence = os.path.join(folder, "silence.wav")
        import struct
        frames = 4410
        data = b"\0\0" * frames
        with open(silence, "wb") as f:
            f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
                    struct.pack("<IHHIIHH", 16, 1, 1, 44100, 88200, 2, 16) + b"data" +
                    struct.pack("<I", len(data)) + data)
        taals = re.findall(r"^  st (\S+)$", subprocess.check_output(
            [os.path.join(args.build, "host", "runner", "hostrun"), "--taals"], text=True),
            re.M)
        stored = open(os.path.join(args.build, "pd", "tolvexbox-demo.txt")).readline()
        stored = re.search(r"tolvexbox .*?(?=;)", stored).group(0)

        steps = []  # (row, kind, receiver, message, event)
        steps.append(("", "set-up", "vdA", "sffs 0 ::tampura_pa, oofs 0 1, oofs 1 1, nlfs 0 300", None))
        steps.append(("", "set-up", "vdsB", "oofs 0 1, b 0", None))
        steps.append(("", "set-up", "rkC", "b 0, sb 100", None))
        for kind, receiver, row in (("tampura", "vdA", "vd~ sffs, a tampura sound"),
                                    ("shruti", "vdsB", "vds~ sffs, a shruti sound")):
            for i in range(n):
                steps.append((row, "cold", receiver, "sffs 1 " + copies[(kind, "cold", i)], None))
            for i in range(n):
                steps.append((row, "warm", receiver, "sffs 1 " + copies[(kind, "warm", i)], None))
            for i in range(n):
                steps.append((row, "repeated", receiver, "sffs 1 " + copies[(kind, "warm", 0)], None))
        for i in range(n):
            take = ("::tampura_pa", "::tampura_ma", "::tampura_ni")[i % 3]
            steps.append(("vd~ first string among Pa, Ma, Ni", "cold" if i < 3 else "repeated",
                          "vdA", "sffs 0 " + take, None))
        for i in range(n):
            steps.append(("rk~ st, a taal not loaded", "cold", "rkC",
                          "st " + taals[i % len(taals)], "switched"))
        for i in range(n):
            steps.append(("rk~ st, the taal again", "repeated", "rkC",
                          "st " + taals[(n - 1) % len(taals)], None))
        for i in range(n):
            steps.append(("making a [vd~]", "cold" if i == 0 else "repeated", "pd-sub",
                          "obj 10 %d vd~" % (10 + i), None))
        for i in range(n):
            steps.append(("making a [tolvexbox]", "cold" if i == 0 else "repeated", "pd-sub",
                          "obj 100 %d %s" % (10 + i, stored), None))
        # For comparison, Pd's own rebuild of its signal chain, which a signal cord made
        # by hand asks for, as a stored patch's end does: boxes 40 and 41 of the sub.
        steps.append(("", "set-up", "pd-sub", "obj 300 10 osc~ 100", None))
        steps.append(("", "set-up", "pd-sub", "obj 300 40 *~ 0", None))
        for i in range(n):
            steps.append(("a signal cord made by hand", "repeated", "pd-sub",
                          ("connect" if i % 2 == 0 else "disconnect") + " 40 0 41 0", None))
        # A new sound from silence, and how soon it sounds.
        for i in range(n):
            steps.append(("", "set-up", "vdsB", "sffs 0 " + silence, None))
            steps.append(("vds~ sffs, a sound after silence", "warm", "vdsB",
                          "sffs 0 " + copies[("shruti", "sound", i)], "sounded"))

        for i in range(n):
            for kind in ("tampura", "shruti"):
                drop_from_page_cache(copies[(kind, "cold", i)])
        lines, turns = run_pd(args, make_patch([s[2:] for s in steps], []), folder)
        # The first [rk~] of a process: a Pd each.
        first_rk = []
        for i in range(n):
            p = make_patch([("pd-sub", "obj 10 10 rk~", None)], [], objects=False)
            out, _ = run_pd(args, p, folder)
            for _, l in out:
                m = re.match(r"step-0: ([0-9.]+)", l)
                if m:
                    first_rk.append(float(m.group(1)))

        at = {}  # step -> (time printed, ms)
        events = {}  # step -> ms to its event
        current = None
        for t, l in lines:
            m = re.match(r"step-(\d+): ([0-9.]+)", l)
            if m:
                current = int(m.group(1))
                at[current] = (t, float(m.group(2)))
                continue
            m = re.match(r"event-(\w+): ([0-9.]+)", l)
            if m and current is not None and steps[current][4] == m.group(1):
                events.setdefault(current, []).append(float(m.group(2)))
        errors = [l for _, l in lines if l.startswith("error")]
        order = sorted(at)
        later, later_cpu, sent_cpu = {}, {}, {}
        for k, s in enumerate(order):
            begin = at[s][0]
            end = at[order[k + 1]][0] if k + 1 < len(order) else float("inf")
            ticks = [r for r in turns if r[0] == "t" and begin <= r[1] < end]
            later[s] = max([r[2] for r in ticks] or [0.0])
            later_cpu[s] = max([r[3] for r in ticks] or [0.0])
            # The message is handed to the host within the time [realtime] printed.
            start = begin - at[s][1] / 1e3 - 0.002
            sent = [r for r in turns if r[0] == "m" and start <= r[1] < begin]
            if sent:
                sent_cpu[s] = sent[-1][3]

        print("messages timed in Pd, live (-noaudio, signal processing on), %d of each:" % n)
        print("%-36s %-9s %15s %15s %15s %15s" % ("", "", "message ms", "(processor)",
                                                    "later ticks ms", "(processor)"))
        print("%-36s %-9s %15s %15s %15s %15s" % ("", "", "median  worst", "median  worst",
                                                    "median  worst", "median  worst"))
        rows = []
        for i, s in enumerate(steps):
            if s[0] and (s[0], s[1]) not in rows:
                rows.append((s[0], s[1]))
        for row, kind in rows:
            idx = [i for i, s in enumerate(steps) if s[0] == row and s[1] == kind and i in at]
            print("%-36s %-9s %15s %15s %15s %15s" % (
                row, kind, figures([at[i][1] for i in idx]),
                figures([sent_cpu[i] for i in idx if i in sent_cpu]),
                figures([later[i] for i in idx]), figures([later_cpu[i] for i in idx])))
        print("%-36s %-9s %15s" % ("making the first [rk~] (a Pd each)", "cold", figures(first_rk)))
        longest = sorted((r for r in turns if r[0] == "t"), key=lambda r: -r[2])[:5]
        print("longest runs of the host's scheduler in the whole run: %s ms"
              % ", ".join("%.3f (processor %.3f)" % (r[2], r[3]) for r in longest))
        for event, row in (("sounded", "vds~ sffs, a sound after silence"),
                           ("switched", "rk~ st, a taal not loaded")):
            values = [max(v) for i, v in events.items() if steps[i][4] == event]
            print("from the message to %s (%s): %s ms (median, worst), %d of %d"
                  % ("the new sound" if event == "sounded" else "the new phrase's switch",
                     row, figures(values), len(values), n))
        if errors:
            print("Pd's console errors: %d, the first: %s" % (len(errors), errors[0]))


if __name__ == "__main__":
    main()
