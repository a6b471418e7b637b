#!/usr/bin/env python3
"""Start-up against a bare Qt window: starts the program and benchmarks/bare_window alternately
(20 times each by default) on an X display, times each from its launch to its first mapped window
(polled with xdotool) and prints the medians and their ratio (goal: at most 1.5). It also prints
the processor time each had used by then (user + system, all threads): on a machine that others
load, the wall-clock ratio swings with their builds while the processor time mostly does not.

    DISPLAY=:93 python3 scripts/startup_ratio.py [runs]

The program runs with a scratch home (its database and preferences apart from yours) and with the
environment it is given (the development server's address and key, README); the build folder
must hold build/src/kestrova and build/benchmarks/bare_window (-DKESTROVA_BUILD_BENCHMARKS=ON),
or KESTROVA_PROGRAM and KESTROVA_BARE_WINDOW name them elsewhere (a build of the benchmarks apart).
"""
import os, shutil, statistics, subprocess, sys, tempfile, time

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
program = os.environ.get("KESTROVA_PROGRAM", os.path.join(root, "build", "src", "kestrova"))
bare = os.environ.get("KESTROVA_BARE_WINDOW", os.path.join(root, "build", "benchmarks", "bare_window"))
runs = int(sys.argv[1]) if len(sys.argv) > 1 else 20


def cpu_ms(pid):
    # Fields 14 and 15 of /proc/<pid>/stat: user and system time in clock ticks.
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def first_map_ms(command, env):
    """Milliseconds from the launch to the first mapped window, and the processor time used by then."""
    start = time.perf_counter()
    log = tempfile.TemporaryFile()
    process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        while time.perf_counter() - start < 60:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                                   capture_output=True, text=True)
            if found.stdout.strip():
                return (time.perf_counter() - start) * 1000, cpu_ms(process.pid)
            if process.poll() is not None:
                log.seek(0)
                tail = log.read().decode(errors="replace")[-2000:]
                raise SystemExit(f"{command[0]} ended ({process.returncode}) before it showed a window:\n{tail}")
            time.sleep(0.002)
        raise SystemExit(f"{command[0]} showed no window within 60 s")
    finally:
        process.kill()
        process.wait()


def main():
    if "DISPLAY" not in os.environ:
        raise SystemExit("set DISPLAY (an Xvfb display)")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    home = tempfile.mkdtemp(prefix="kestrova-startup-")
    program_env = dict(env, HOME=home)
    times = {"program": [], "bare": []}
    try:
        for _ in range(runs):
            times["program"].append(first_map_ms([program], program_env))
            times["bare"].append(first_map_ms([bare], env))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    program_ms, program_cpu = (statistics.median(column) for column in zip(*times["program"]))
    bare_ms, bare_cpu = (statistics.median(column) for column in zip(*times["bare"]))
    print(f"{runs} runs each, to the first mapped window")
    print(f"program      median {program_ms:7.1f} ms   processor {program_cpu:7.1f} ms")
    print(f"bare window  median {bare_ms:7.1f} ms   processor {bare_cpu:7.1f} ms")
    print(f"ratio               {program_ms / bare_ms:7.2f} (at most 1.5)   processor {program_cpu / bare_cpu:.2f}")


if __name__ == "__main__":
    main()
