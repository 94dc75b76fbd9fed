#!/usr/bin/python3
"""The SCPI load run: 16 PyVISA clients at once, 2000 queries each, against the window's SCPI
server while both instruments are polled every 10 ms and recorded (vantrel-load --scpi).

    bench/scpi_load.py [--load PATH] [--clients N] [--queries N]

PATH defaults to build/release/bench/load/vantrel-load. Each query line is tagged by the
client's own per-connection register ("*ESE v;*ESE?;<query>", v changing from line to line), so
a reply lost, mixed with another client's or out of order shows as a wrong tag or a wrong number
of fields. The server's CPU time is read from /proc before and after the clients run, and beside
it the CPU rate of the same process polling and recording with no client (measured first, in
the same run): CPU per query = (CPU under load - idle rate x load time) / queries.

Prints the figures; exit 0 when no reply was lost, mixed or out of order, every accepted answer
made a record line, and the probe's longest pause stayed within 100 ms; 1 otherwise.
"""
import argparse
import multiprocessing
import os
import subprocess
import sys
import time

import pyvisa

IDLE_SECONDS = 3.0
WARMUP_SECONDS = 2.0
GAP_LIMIT_MS = 100
QUERIES = ("FETC:VOLT1?;FETC:VOLT2?", "MEAS:FREQ?", "SOUR1:FREQ?", "MEAS:VOLT1?;FETC:FREQ?")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime


def client(index, port, queries, start, results):
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                            write_termination="\n", timeout=5000)
    entry = inst.query("SOUR1:FREQ?")
    start.wait()
    bad, first_bad, longest = 0, None, 0.0
    began = time.monotonic()
    for k in range(queries):
        tag = (index * 53 + k) % 256
        query = QUERIES[k % len(QUERIES)]
        t = time.monotonic()
        reply = inst.query("*ESE %d;*ESE?;%s" % (tag, query))
        longest = max(longest, time.monotonic() - t)
        fields = reply.split(";")
        ok = fields[0] == str(tag) and len(fields) == 1 + query.count("?")
        if ok:
            try:
                values = [float(v) for v in fields[1:]]
                ok = all(v < 9.9e37 for v in values)
                if query == "SOUR1:FREQ?":
                    ok = ok and fields[1] == entry
            except ValueError:
                ok = False
        if not ok:
            bad += 1
            if first_bad is None:
                first_bad = "query %d %r -> %r" % (k, query, reply)
    elapsed = time.monotonic() - began
    errors = inst.query("SYST:ERR:COUN?")
    inst.close()
    results.put((index, bad, first_bad, elapsed, longest, errors))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--load", default="build/release/bench/load/vantrel-load")
    parser.add_argument("--clients", type=int, default=16)
    parser.add_argument("--queries", type=int, default=2000)
    args = parser.parse_args()

    server = subprocess.Popen([args.load, "--scpi"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    try:
        line = server.stdout.readline().decode()
        if not line.startswith("scpi port "):
            sys.exit("vantrel-load --scpi did not start: %r" % line)
        port = int(line.split()[2])
        time.sleep(WARMUP_SECONDS)
        c0, t0 = cpu_seconds(server.pid), time.monotonic()
        time.sleep(IDLE_SECONDS)
        c1, t1 = cpu_seconds(server.pid), time.monotonic()
        idle_rate = (c1 - c0) / (t1 - t0)

        start = multiprocessing.Event()
        results = multiprocessing.Queue()
        workers = [multiprocessing.Process(target=client, args=(i, port, args.queries, start, results))
                   for i in range(args.clients)]
        for w in workers:
            w.start()
        time.sleep(1.0)  # every client connected and waiting at the start line
        c2, t2 = cpu_seconds(server.pid), time.monotonic()
        start.set()
        done = [results.get(timeout=600) for _ in workers]
        c3, t3 = cpu_seconds(server.pid), time.monotonic()
        for w in workers:
            w.join()
        server.stdin.close()
        figures = server.stdout.read().decode().strip().splitlines()[-1]
        server.wait(30)
    finally:
        if server.poll() is None:
            server.kill()

    total = args.clients * args.queries
    load_cpu = c3 - c2
    wall = t3 - t2
    per_query_us = (load_cpu - idle_rate * wall) / total * 1e6
    bad = sum(r[1] for r in done)
    values = dict(kv.split("=") for kv in figures.split()[1:])
    gap = int(values["longest_gap_ms"])
    lines_ok = (values["logger_lines"] == values["logger_accepted"] and
                values["meter_lines"] == values["meter_accepted"] and values["files_whole"] == "1")
    print("clients %d x %d queries = %d query lines in %.2f s (%.0f a second)"
          % (args.clients, args.queries, total, wall, total / wall))
    print("replies lost, mixed or out of order: %d" % bad)
    for r in sorted(done):
        print("  client %2d: %.2f s, longest reply %.1f ms, errors queued %s%s"
              % (r[0], r[3], r[4] * 1000, r[5], ("; first bad: " + r[2]) if r[2] else ""))
    print("server cpu: idle (polling and recording) %.1f %% of a core; under load %.2f s in %.2f s"
          % (idle_rate * 100, load_cpu, wall))
    print("server cpu per query line: %.1f us (above the idle rate), %.1f us in all"
          % (per_query_us, load_cpu / total * 1e6))
    print("record lines: logger %s of %s accepted, meter %s of %s, files whole: %s"
          % (values["logger_lines"], values["logger_accepted"], values["meter_lines"],
             values["meter_accepted"], values["files_whole"]))
    print("window thread: longest pause of the 5 ms probe %d ms (limit %d), %s probes"
          % (gap, GAP_LIMIT_MS, values["probes"]))
    ok = bad == 0 and lines_ok and gap <= GAP_LIMIT_MS
    print("result: " + ("pass" if ok else "FAIL"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
