#!/usr/bin/python3
"""Drives a Vantrel program's SCPI server with PyVISA (its pure-Python backend) as a lab script
would, and with raw sockets as badly behaved clients do.

    scpi_pyvisa_test.py --bench PROGRAM [ARGS...]   the simulated bench: every instrument present
    scpi_pyvisa_test.py --absent PROGRAM [ARGS...]  no instrument present (the real bus, none)

The program is started with --scpi 0 (a free port on 127.0.0.1) and --record-dir in a temporary
folder of its own; the port is read from its stderr. Every wait is bounded; the program is
killed at the end whatever happened. Exit 0 when every check passed.
"""
import os
import re
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

import pyvisa

START_TIMEOUT_S = 20
IO_TIMEOUT_MS = 3000
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def float32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def channel1_entries():
    """Every frequency channel 1 makes, as the generator's table holds it (a float)."""
    groups = [(1, 0), (8, 32), (64, 32), (256, 64), (1024, 64)]
    return [float32(16.5e6 / (2.0 * n * (d + 1))) for n, first in groups for d in range(first, 256)]


def nearest(entries, hz):
    return min(entries, key=lambda f: (abs(f - hz), f))


class Program:
    def __init__(self, argv):
        self.records = tempfile.mkdtemp(prefix="vantrel-scpi-test-")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_LOGGING_RULES="vantrel.scpi=true")
        self.process = subprocess.Popen(
            argv + ["--scpi", "0", "--record-dir", self.records],
            stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env)
        self.log = []
        self.port = None
        found = threading.Event()

        def read_stderr():
            for raw in self.process.stderr:
                line = raw.decode(errors="replace").rstrip("\n")
                self.log.append(line)
                m = re.search(r"SCPI server on 127\.0\.0\.1:(\d+)", line)
                if m:
                    self.port = int(m.group(1))
                    found.set()

        self.reader = threading.Thread(target=read_stderr, daemon=True)
        self.reader.start()
        if not found.wait(START_TIMEOUT_S):
            self.stop()
            sys.exit("the program did not start its SCPI server: " + "\n".join(self.log))

    def resource(self):
        return "TCPIP::127.0.0.1::%d::SOCKET" % self.port

    def logged(self, pattern):
        return any(re.search(pattern, line) for line in self.log)

    def stop(self):
        """Ends the program with SIGTERM; its exit status (the window's is the signal's)."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.reader.join(5)
        return self.process.returncode


def open_client(rm, program):
    inst = rm.open_resource(program.resource(), read_termination="\n", write_termination="\n",
                            timeout=IO_TIMEOUT_MS)
    return inst


def errors_of(inst):
    """Every entry of the error queue, oldest first."""
    out = []
    for _ in range(20):
        entry = inst.query("SYST:ERR?")
        if entry.startswith("0,"):
            break
        out.append(entry)
    return out


def provoke(inst, line, code):
    inst.write("*CLS")
    if line.endswith("?") or "? " in line:
        answer = inst.query(line)  # a query the header of which was found still answers
        check(answer == "9.91E+37", "%r answers %s" % (line, answer))
    else:
        inst.write(line)
    entries = errors_of(inst)
    check(len(entries) >= 1 and entries[0].startswith("%d," % code),
          "%-36r queues %d (%s)" % (line, code, entries[0] if entries else "nothing"))


def wait_until(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


def closed_by_server(sock, seconds):
    """True when the server closes the socket within the time (EOF or a reset)."""
    sock.settimeout(seconds)
    try:
        while True:
            data = sock.recv(65536)
            if not data:
                return True
    except (ConnectionResetError, BrokenPipeError):
        return True
    except socket.timeout:
        return False


def bench_checks(rm, program):
    inst = open_client(rm, program)
    check(wait_until(lambda: inst.query("INST:CAT?") == '"LOGGER","GENERATOR","METER"', 10),
          "the three instruments are present")
    idn = inst.query("*IDN?")
    check(re.fullmatch(r"Vantrel,Vantrel bench,LOGGER=SIM-L-0001/GENERATOR=SIM-G-0001/"
                       r"METER=SIM-F-0001,\d+\.\d+\.\d+", idn) is not None,
          "*IDN? " + idn)
    check(inst.query("SYST:VERS?") == "1999.0", "SYSTem:VERSion?")

    # A frequency set by value is the nearest entry, read back exactly; the meter, which the
    # bench connects to output 1, reads it.
    entries = channel1_entries()
    for written, hz in (("1 kHz", 1000.0), ("1.5E3", 1500.0), ("31250", 31250.0)):
        inst.write("SOUR1:FREQ " + written)
        got = float(inst.query("SOURce1:FREQuency?"))
        check(float32(got) == nearest(entries, hz), "SOUR1:FREQ %s reads back %r (entry %r)" % (written, got, nearest(entries, hz)))
    inst.write("SOUR1:FREQ 1 kHz;:OUTP1:SOUR GEN")
    entry = float(inst.query("SOUR1:FREQ?"))
    inst.query("MEAS:FREQ?")  # a reading that may have begun before the change
    readings = [float(inst.query("MEAS:FREQ?")) for _ in range(3)]
    check(all(abs(r - entry) <= 1.5 for r in readings), "the meter reads the entry: %r vs %r" % (readings, entry))
    period = float(inst.query("FETC:PER?"))
    check(abs(period - 1.0 / entry) < 2e-6, "FETCh:PERiod? %r" % period)
    inst.write("OUTP1:SOUR PC")
    check(inst.query("OUTP1:SOUR?") == "PC", "OUTPut1:SOURce PC")
    readings = [float(inst.query("MEAS:FREQ?")) for _ in range(2)]
    check(readings[-1] == 0.0, "the meter reads 0 Hz with the PC's level on output 1: %r" % readings)
    inst.write("OUTP1:SOUR GEN")

    # The voltmeter against the bench's signals: input 1 a 3 V sine of 2 V amplitude at 0.5 Hz,
    # input 2 a square wave between 1 V and 3 V at 0.2 Hz, read through a short filter.
    inst.write("VOLT:INT 20 ms;AVER:COUN 3;:SENS:VOLT:RES 10;PEAK OFF")
    check(inst.query("VOLT:INT?;AVER:COUN?") == "0.02;3", "interval and filter read back")
    v1, v2 = [], []
    end = time.monotonic() + 3.0
    while time.monotonic() < end:
        a, b = inst.query("MEAS:VOLT1?;MEAS:VOLT2?").split(";")
        v1.append(float(a))
        v2.append(float(b))
    check(0.85 <= min(v1) and max(v1) <= 5.15 and max(v1) - min(v1) > 2.0,
          "V1 follows the sine: %.3f..%.3f V over %d readings" % (min(v1), max(v1), len(v1)))
    settled = [v for v in v2 if abs(v - 1.0) < 0.1 or abs(v - 3.0) < 0.1]
    check(len(settled) >= 0.8 * len(v2), "V2 is the square wave's 1 V or 3 V: %d of %d" % (len(settled), len(v2)))
    inst.write("VOLT:PEAK ON;PEAK:INP 2")
    wait_until(lambda: inst.query("VOLT:PEAK?;PEAK:INP?") == "1;2", 2)
    inst.query("MEAS:VOLT1?")
    inst.write("*CLS")
    check(inst.query("MEAS:VOLT1?") == "9.91E+37" and inst.query("SYST:ERR?").startswith("-221,"),
          "input 1 has no reading while the peak detector measures input 2")
    # A measurement that sees no new reading within its wait (the meter polled every 5 s)
    # answers at the end of the wait, 1.5 s at most, with the latest reading and -230 queued.
    inst.write("*CLS;:FREQ:INT 5 s")
    started = time.monotonic()
    inst.query("MEAS:FREQ?")  # the first one may meet the reading of the change
    answer = inst.query("MEAS:FREQ?")
    took = time.monotonic() - started
    check(abs(float(answer) - entry) <= 1.5 and took < 5.0, "MEAS:FREQ? with no new reading: %s in %.2f s" % (answer, took))
    check(inst.query("SYST:ERR?").startswith("-230,"), "no new reading within the wait: -230")
    inst.write("*RST")
    check(wait_until(lambda: inst.query("VOLT:PEAK?;:VOLT:INT?;:SOUR1:FREQ?") == "0;0.05;8250000", 2),
          "*RST brings the settings back")

    # A recording started and stopped: every line in the file, whole.
    inst.write("VOLT:INT 10ms;:REC:VOLT ON")
    check(inst.query("REC:VOLT?") == "1", "RECord:VOLTage ON")
    time.sleep(1.0)
    inst.write("REC:VOLT OFF")
    name, lines = inst.query("REC:VOLT:FILE?;LIN?").split(";")
    name = name.strip('"')
    check(re.fullmatch(r"v\d{14}\.csv", name) is not None, "the record file's name " + name)
    with open(os.path.join(program.records, name), "rb") as f:
        content = f.read()
    rows = content.split(b"\r\n")
    check(rows[-1] == b"" and len(rows) - 1 == int(lines) and int(lines) >= 30,
          "the file holds the %s lines counted, each ending CR LF" % lines)

    # Every error, once, read back from the queue.
    for line, code in (
            ("REC:VOLT:FILE '/etc/passwd'", -100),
            ("SOUR1:FREQ 1 kHz kHz", -102),
            ("SOUR1:FREQ \"fast\"", -104),
            ("*IDN? now", -108),
            ("SOUR1:FREQ", -109),
            ("SOUR1:FREQ:RAMP 5", -113),
            ("SOUR7:FREQ 1000", -114),
            ("SOUR1:FREQ 5 mV", -131),
            ("VOLT:AVER:COUN NAN", -220),
            ("VOLT:INT 5 s", -222),
            ("OUTP1:SOUR SOMEWHERE", -224)):
        provoke(inst, line, code)
    inst.write("*CLS")
    for _ in range(17):
        inst.write("NOPE")
    entries = errors_of(inst)
    check(len(entries) == 16 and entries[-1] == '-350,"Queue overflow"', "the queue's overflow: " + entries[-1])
    inst.write_raw(b"\x00\xff\x80garbage\n")
    check(inst.query("SYST:ERR?").startswith("-102,"), "binary bytes: -102")
    inst.write("X" * (70 * 1024))
    check(inst.query("SYST:ERR?").startswith("-363,"), "a 70 KiB line: -363")
    check(inst.query("*IDN?") == idn, "the connection goes on after the long line")
    inst.close()
    return idn


def abuse_checks(rm, program, idn):
    """Bad clients, while a recording runs: none of them affects the others or the file."""
    good = open_client(rm, program)
    good.write("SENS:VOLT:INT 10ms;:REC:VOLT ON")
    addr = ("127.0.0.1", program.port)
    quiet = socket.create_connection(addr, timeout=5)  # says nothing, ever

    # One that sends and never reads: its answers pile up until the server closes it.
    hog = socket.create_connection(addr, timeout=5)
    hog.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    line = b";".join([b"*IDN?"] * 1000) + b"\n"
    def flood():
        try:
            for _ in range(400):
                hog.sendall(line)
        except OSError:
            pass
    flooder = threading.Thread(target=flood, daemon=True)
    flooder.start()
    flooder.join(20)
    check(closed_by_server(hog, 10), "a client that never reads is closed")
    check(good.query("*IDN?") == idn, "the others are answered meanwhile")

    # A client gone in the middle of its answer.
    gone = socket.create_connection(addr, timeout=5)
    gone.sendall(line * 5)
    gone.close()

    # A hundred connections at once: up to the cap served, the rest closed as they come.
    crowd = [socket.create_connection(addr, timeout=5) for _ in range(100)]
    time.sleep(0.5)
    closed = sum(1 for s in crowd if closed_by_server(s, 0.2))
    check(60 <= closed <= 100 - 20, "of 100 more connections, %d refused (a cap of 32)" % closed)
    for s in crowd:
        s.close()
    quiet.close()
    time.sleep(0.3)
    check(good.query("*IDN?") == idn, "served after the crowd left")
    lines_before = int(good.query("REC:VOLT:LIN?"))
    time.sleep(0.5)
    lines_after = int(good.query("REC:VOLT:LIN?"))
    check(lines_after > lines_before + 10, "the recording went on: %d -> %d lines" % (lines_before, lines_after))
    good.write("REC:VOLT OFF")
    good.close()
    for pattern in (r"vantrel\.scpi: .* connected", r"vantrel\.scpi: .* refused: 32 connections",
                    r"vantrel\.scpi: .* does not read its answers",
                    r"vantrel\.scpi: .* sent a line longer than 65536 bytes"):
        check(wait_until(lambda: program.logged(pattern), 2), "logged: " + pattern)


def absent_checks(rm, program):
    inst = open_client(rm, program)
    idn = inst.query("*IDN?")
    check(re.fullmatch(r"Vantrel,Vantrel bench,NONE,\d+\.\d+\.\d+", idn) is not None, "*IDN? " + idn)
    check(inst.query("INST:CAT?") == '""', "no instrument present")
    for query, kind in (("MEAS:FREQ?", "METER"), ("MEAS:VOLT2?", "LOGGER"), ("FETC:VOLT1?", "LOGGER")):
        inst.write("*CLS")
        started = time.monotonic()
        answer = inst.query(query)
        took = time.monotonic() - started
        check(answer == "9.91E+37" and took < 0.5, "%s answers at once (%.3f s): %s" % (query, took, answer))
        check(inst.query("SYST:ERR?") == '-241,"Hardware missing; %s"' % kind, "%s queues -241" % query)
    inst.write("*CLS")
    inst.write("SOUR2:FREQ 5 kHz")
    check(inst.query("SYST:ERR?").startswith("-241,"), "the generator absent: -241, the list still set")
    check(float(inst.query("SOUR2:FREQ?")) > 0, "channel 2 reads back its entry")
    inst.close()


def sanitizer_report(program):
    """The program's log from its first sanitizer report on (a sanitizer build stops there)."""
    for i, line in enumerate(program.log):
        if re.search(r"runtime error|Sanitizer", line):
            return "\n".join(program.log[i:i + 80])
    return ""


def main():
    mode, argv = sys.argv[1], sys.argv[2:]
    program = Program(argv)
    try:
        rm = pyvisa.ResourceManager("@py")
        if mode == "--bench":
            idn = bench_checks(rm, program)
            abuse_checks(rm, program, idn)
        else:
            absent_checks(rm, program)
        check(program.process.poll() is None, "the program is still running")
    except BaseException:
        # A client's error is often the program gone: say why it went.
        program.stop()
        print(sanitizer_report(program) or "\n".join(program.log[-40:]))
        raise
    finally:
        status = program.stop()
    # vantrel-cli ends on SIGTERM by itself; the windows are ended by it. Nothing a sanitizer
    # reports (the sanitizer builds run this test too).
    if "vantrel-cli" in os.path.basename(argv[0]):
        check(status == 0, "vantrel-cli ends on SIGTERM with status 0 (%s)" % status)
    check(not program.logged(r"runtime error|Sanitizer|LeakSanitizer"), "no sanitizer report")
    if failures:
        print(sanitizer_report(program) or "\n".join(program.log[-40:]))
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
