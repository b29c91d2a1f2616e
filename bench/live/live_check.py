#!/usr/bin/env python3
"""make live-check: the demo ensemble (demo/demo.pd) played live in Pd on a JACK
server with its dummy driver (44.1 kHz, 64-frame periods), once as it is and once
while the taal switches every 2 s and the tampura sounds swap every second; then the
switching again at the smallest delay Pd offers (-audiobuf 1: Pd keeps one 64-sample
block ahead), beside a tone of Pd's own objects at that delay. A benchmark, not a
test: it reports what it measured and fails only when it cannot measure.

What it counts:
  - JACK's xruns: the server's own lines, "JackTimedDriver::Process XRun" (the dummy
    driver woke too late for a period) and "JackEngine::XRun" (a client, Pd, did not
    finish its period in time). The server alone runs first, for a baseline.
  - Pd's xruns: Pd's audio I/O errors (a period JACK asked for that Pd had not filled,
    or a JACK xrun Pd was told of). Pd shows them on its window's error light only, so
    this script stands in for Pd's window and counts how often Pd lights it; Pd lights
    it at most once a second, so a count is of seconds with an error.
  - The DSP load: jack_cpu_load's figures (the share of each period the server and
    its clients took), and Pd's own share of one CPU over the run.
A control run, a tone of Pd's own objects alone, tells what the server and the
machine do from what the ensemble does.
"""
import argparse
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SERVER = "vindrasol-live-check"
RATE = 44100
PERIOD = 64


class Gui:
    """Pd's window, as far as Pd needs one: it answers Pd's start-up and its watchdog
    and counts the error light."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.errors = []  # the times Pd lit its audio I/O error light
        self.connection = None
        self.traffic = []
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def send(self, text):
        try:
            self.connection.sendall(text.encode())
        except OSError:
            pass

    def run(self):
        self.listener.settimeout(30)
        try:
            self.connection, _ = self.listener.accept()
        except OSError:
            return
        # The font metrics Pd asks its window for: size, width, height, per size and zoom.
        sizes = [8, 10, 12, 16, 24, 36]
        metrics = " ".join("%d %d %d" % (s * z, (s * z * 6) // 10, (s * z * 12) // 10)
                           for z in (1, 2) for s in sizes)
        self.send("pd init %s 0 %s;\n" % (ROOT.replace(" ", "\\ "), metrics))
        self.connection.settimeout(1.0)
        pending = b""
        last_watchdog = 0.0
        watchdog = False  # Pd asks for it when it runs one (in real time)
        while not self.done.is_set():
            if watchdog and time.time() - last_watchdog > 1.0:
                self.send("pd watchdog;\n")
                last_watchdog = time.time()
            try:
                data = self.connection.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                break
            if not data:
                break
            self.traffic.append(data)
            pending += data
            lines = pending.split(b"\n")
            pending = lines.pop()
            for line in lines:
                watchdog = watchdog or re.match(rb"\s*pdtk_watchdog\b", line) is not None
                if re.match(rb"\s*pdtk_pd_dio 1\b", line):
                    self.errors.append(time.time())

    def close(self):
        self.done.set()
        self.thread.join(5)
        for s in (self.connection, self.listener):
            if s is not None:
                s.close()


def stop(process):
    """Ends a process this script started, and waits for it."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def cpu_seconds(pid):
    """The user and system time of a process so far, in seconds."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


class Server:
    def __init__(self, folder, realtime):
        self.log_path = os.path.join(folder, "jackd.log")
        self.log = open(self.log_path, "w")
        self.lines = []  # (time, line) of the server's output
        mode = "--realtime" if realtime else "--no-realtime"
        wait_us = str(round(PERIOD * 1e6 / RATE))
        self.process = subprocess.Popen(
            ["jackd", mode, "-n", SERVER, "-d", "dummy", "-r", str(RATE), "-p", str(PERIOD),
             "-w", wait_us], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        self.load = None
        if subprocess.call(["timeout", "10", "jack_wait", "-s", SERVER, "-w"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) != 0:
            self.close()
            sys.exit("live-check: the JACK server did not start; see " + self.log_path)

    def read(self):
        for raw in self.process.stdout:
            line = raw.decode(errors="replace").rstrip("\n")
            self.lines.append((time.time(), line))
            self.log.write("%.3f %s\n" % (time.time(), line))

    def text(self):
        return "\n".join(line for _, line in list(self.lines))

    def xruns(self, start=0.0, end=float("inf")):
        """The dummy driver's xruns and the clients' between two times."""
        lines = [line for t, line in list(self.lines) if start <= t < end]
        return (sum("JackTimedDriver::Process XRun" in l for l in lines),
                sum("JackEngine::XRun" in l for l in lines))

    def start_load(self, folder, name):
        self.load_path = os.path.join(folder, name)
        self.load_log = open(self.load_path, "w")
        self.load = subprocess.Popen(["jack_cpu_load"], stdout=self.load_log,
                                     stderr=subprocess.STDOUT,
                                     env=dict(os.environ, JACK_DEFAULT_SERVER=SERVER))

    def stop_load(self):
        stop(self.load)
        self.load = None
        self.load_log.close()
        with open(self.load_path) as f:
            figures = [float(m) for m in re.findall(r"DSP load ([0-9.]+)", f.read())]
        # The first figures are taken while the clients start.
        figures = figures[8:] or figures
        if not figures:
            return None
        figures.sort()
        return (sum(figures) / len(figures), figures[len(figures) // 2],
                figures[int(0.99 * (len(figures) - 1))], figures[-1])

    def close(self):
        stop(self.load)
        stop(self.process)
        self.reader.join(5)
        self.log.close()


def describe_load(load):
    if load is None:
        return "no figures"
    return "mean %.2f %%, median %.2f %%, 99th percentile %.2f %%, highest %.2f %%" % load


def play(args, server, folder, driver, label, patch=os.path.join(ROOT, "demo", "demo.pd"),
         flags=()):
    """Pd with demo.pd and a driver patch, which says when it starts and ends the
    measured time; what happens before (Pd starting, the patch loading) and after is
    counted apart."""
    server.start_load(folder, label + "-load.log")
    gui = Gui()
    env = dict(os.environ, JACK_DEFAULT_SERVER=SERVER)
    opened = time.time()
    pd = subprocess.Popen(
        [args.pd] + args.pd_flag + list(flags) + ["-guiport", str(gui.port), "-jack", "-r", str(RATE), "-stderr",
         "-path", os.path.join(args.build, "pd"), "-lib", "vindrasol",
         "-open", patch, "-open", os.path.join(HERE, driver),
         "-send", "live-check-seconds %d" % args.seconds],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=ROOT, env=env)
    pd_lines = []

    def read():
        for raw in pd.stdout:
            pd_lines.append((time.time(), raw.decode(errors="replace").rstrip("\n")))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    cpu = None
    # Pd's CPU time, read until it quits (at most half a second is missed).
    while pd.poll() is None and time.time() - opened < args.seconds + 30:
        cpu = cpu_seconds(pd.pid) or cpu
        time.sleep(0.5)
    if pd.poll() is None:
        print("live-check: Pd did not end after %d s; stopping it" % (args.seconds + 30))
    stop(pd)
    closed = time.time()
    reader.join(5)
    gui.close()
    load = server.stop_load()
    with open(os.path.join(folder, label + "-pd.log"), "w") as f:
        f.writelines("%.3f %s\n" % line for line in pd_lines)
    with open(os.path.join(folder, label + "-gui.log"), "wb") as f:
        f.writelines(gui.traffic)

    marks = {line.split(": ", 1)[1]: t for t, line in pd_lines if line.startswith("live-check: ")}
    start, end = marks.get("start"), marks.get("end")
    print("%s:" % label)
    if start is None or end is None:
        print("  Pd did not play the measured time; see its log (--keep)")
        return
    played = server.xruns(start, end)
    around = [a + b for a, b in zip(server.xruns(opened, start), server.xruns(end, closed + 1))]
    print("  JACK xruns in the %.1f s played: %d of the dummy driver (it woke late for a"
          " period), %d of a client (Pd)" % (end - start, played[0], played[1]))
    print("  JACK xruns while Pd started, loaded the patch and quit (%.1f s): %d of the dummy"
          " driver, %d of a client" % ((start - opened) + (closed - end), around[0], around[1]))
    lit = [t for t in gui.errors if start <= t < end]
    print("  Pd's xruns in the time played (its audio I/O error light, seconds with one):"
          " %d; %d while it started and quit" % (len(lit), len(gui.errors) - len(lit)))
    print("  DSP load (jack_cpu_load): %s" % describe_load(load))
    if cpu is not None:
        print("  Pd's CPU time: %.1f s (%.1f %% of one CPU)" % (cpu, 100.0 * cpu / (closed - opened)))
    pd_errors = [l for _, l in pd_lines if l.startswith("error") or "couldn't create" in l]
    if pd_errors:
        print("  Pd's console errors: %d, the first: %s" % (len(pd_errors), pd_errors[0]))


def main():
    sys.stdout.reconfigure(line_buffering=True)  # each figure as it is measured
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--baseline", type=int, default=20,
                        help="seconds of the server alone, before Pd")
    parser.add_argument("--no-realtime", action="store_true",
                        help="the server without real-time scheduling")
    parser.add_argument("--pd", default="pd")
    parser.add_argument("--pd-flag", action="append", default=[],
                        help="one word more for Pd's command line, as --pd-flag=-nrt; repeated for more")
    parser.add_argument("--keep", help="a folder to keep the logs in")
    parser.add_argument("--no-control", action="store_true",
                        help="leave out the control run (a tone of Pd's own objects)")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    if not os.path.exists(os.path.join(args.build, "pd", "vindrasol.pd_linux")):
        sys.exit("live-check: no Pd library in %s/pd; run make build" % args.build)

    with tempfile.TemporaryDirectory(prefix="live-check.") as temporary:
        folder = temporary
        if args.keep:
            folder = os.path.abspath(args.keep)
            os.makedirs(folder, exist_ok=True)
        server = Server(folder, not args.no_realtime)
        try:
            mode = ("real-time" if "starting in realtime mode" in server.text()
                    else "not real-time")
            print("live-check: JACK dummy driver, %d Hz, %d-frame periods (%.2f ms), %s"
                  % (RATE, PERIOD, PERIOD * 1000.0 / RATE, mode))
            server.start_load(folder, "baseline-load.log")
            time.sleep(args.baseline)
            load = server.stop_load()
            timed, client = server.xruns()
            print("the server alone (%d s): JACK xruns: %d of the dummy driver, %d of a client;"
                  " DSP load %s" % (args.baseline, timed, client, describe_load(load)))
            if not args.no_control:
                play(args, server, folder, "steady.pd", "control: a tone of Pd's own objects",
                     os.path.join(HERE, "control.pd"))
            play(args, server, folder, "steady.pd", "demo.pd as it is")
            play(args, server, folder, "switching.pd",
                 "demo.pd, the taal switching every 2 s, the tampura sounds every second")
            # Pd keeps at least one block ahead whatever it is asked for.
            small = ["-audiobuf", "1"]
            if not args.no_control:
                play(args, server, folder, "steady.pd",
                     "control at Pd's smallest delay (-audiobuf 1)",
                     os.path.join(HERE, "control.pd"), small)
            play(args, server, folder, "switching.pd",
                 "demo.pd switching at Pd's smallest delay (-audiobuf 1)", flags=small)
        finally:
            server.close()


if __name__ == "__main__":
    main()
