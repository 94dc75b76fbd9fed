#!/usr/bin/env python3
"""vantrel-cli export read back by pandas with its defaults: read_csv(file) and nothing else.

Record files of every layout (the logger's four, its line without samples, the meter's), written
with a comma and with a point as the decimal separator, are exported; every row pandas reads
must carry the values of its original line and its time stamp, every value column must come out
as numbers, and the JSON lines export must read the same with read_json(lines=True).

Usage: export_pandas_test.py VANTREL_CLI
"""
import math
import os
import subprocess
import sys
import tempfile

import pandas as pd

CLI = sys.argv[1]

# Lines as the program writes them (comma locale); the point-locale files replace the commas.
LINES = [
    "15092012;172546000;24;3,766;1,000;1,002;0,998",  # 10-bit
    "15092012;172546050;26;3,77;3,75;1,000;1,00;0,99;0,998",  # 8-bit
    "15092012;172546100;30;3,80;3,70;1,000;1,10;0,90;0,998",  # 8-bit, peak
    "15092012;172546150;28;4,012;3,521;1,000",  # 10-bit, peak, input 1
    "15092012;172546200;29;1,203;0,801;0,998",  # 10-bit, peak, input 2
    "15092012;172546250;",  # an answer without samples
    "31122012;235959999;24;-0,012;1,000;0,000;0,998",  # 10-bit, a negative value, late
]
METER = ["05032013;090703045;1000;1", "05032013;090703095;999;0"]

# The value columns of each layout, in the order of the line's fields after the status byte.
LAYOUT = {
    24: ("10bit", ["v1_a_V", "c1", "v2_a_V", "c2"]),
    26: ("8bit", ["v1_a_V", "v1_b_V", "c1", "v2_a_V", "v2_b_V", "c2"]),
    30: ("8bit_peak", ["v1_a_V", "v1_b_V", "c1", "v2_a_V", "v2_b_V", "c2"]),
    28: ("10bit_peak_in1", ["v1_a_V", "v1_b_V", "c1"]),
    29: ("10bit_peak_in2", ["v2_a_V", "v2_b_V", "c2"]),
}
COLUMNS = ["time", "mode", "status", "v1_a_V", "v1_b_V", "c1", "v2_a_V", "v2_b_V", "c2",
           "frequency_Hz", "state"]
VALUES = COLUMNS[3:]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def expected_row(line):
    """The time stamp, mode, status and values the line holds, parsed here on its own."""
    fields = line.split(";")
    d, t = fields[0], fields[1]
    stamp = pd.Timestamp(year=int(d[4:8]), month=int(d[2:4]), day=int(d[0:2]), hour=int(t[0:2]),
                         minute=int(t[2:4]), second=int(t[4:6]), microsecond=int(t[6:9]) * 1000)
    rest = [f for f in fields[2:] if f != ""]
    values = {}
    if len(rest) == 2 and "," not in line[19:] and "." not in line[19:]:
        return stamp, "meter", None, {"frequency_Hz": float(rest[0]), "state": float(rest[1])}
    if not rest:
        return stamp, "no_samples", None, values
    status = int(rest[0])
    mode, names = LAYOUT[status]
    for name, text in zip(names, rest[1:]):
        values[name] = float(text.replace(",", "."))
    return stamp, mode, status, values


def compare(frame, lines, label):
    check(list(frame.columns) == COLUMNS, f"{label}: columns {list(frame.columns)}")
    check(len(frame) == len(lines), f"{label}: {len(frame)} rows for {len(lines)} lines")
    for i, line in enumerate(lines[: len(frame)]):
        stamp, mode, status, values = expected_row(line)
        row = frame.iloc[i]
        check(pd.Timestamp(row["time"]) == stamp, f"{label} row {i}: time {row['time']} != {stamp}")
        check(row["mode"] == mode, f"{label} row {i}: mode {row['mode']} != {mode}")
        got_status = row["status"]
        check((status is None and pd.isna(got_status)) or got_status == status,
              f"{label} row {i}: status {got_status} != {status}")
        for column in VALUES:
            got = row[column]
            if column in values:
                check(not pd.isna(got) and math.isclose(float(got), values[column], abs_tol=1e-9),
                      f"{label} row {i}: {column} {got} != {values[column]}")
            else:
                check(pd.isna(got), f"{label} row {i}: {column} {got} should be empty")


with tempfile.TemporaryDirectory(prefix="vantrel-export-") as tmp:
    for separator in [",", "."]:
        for name, lines in [("v15092012172546.csv", LINES), ("f05032013090703.csv", METER)]:
            lines = [l.replace(",", separator) for l in lines]
            folder = os.path.join(tmp, "comma" if separator == "," else "point")
            os.makedirs(folder, exist_ok=True)
            record = os.path.join(folder, name)
            with open(record, "wb") as f:
                f.write("".join(l + "\r\n" for l in lines).encode())
            for to, suffix in [("csv", ".csv"), ("json", ".jsonl")]:
                out = os.path.join(folder, name + suffix)
                done = subprocess.run([CLI, "export", record, "--to", to, "--out", out],
                                      env={}, capture_output=True, text=True, timeout=30)
                label = f"{name} ({separator}, {to})"
                check(done.returncode == 0, f"{label}: exit {done.returncode}: {done.stderr}")
                if done.returncode != 0:
                    continue
                if to == "csv":
                    frame = pd.read_csv(out)
                    for column in VALUES:
                        check(frame[column].dtype.kind in "fi", f"{label}: {column} is "
                              f"{frame[column].dtype}, not numbers")
                else:
                    frame = pd.read_json(out, lines=True, convert_dates=False)
                compare(frame, lines, label)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("pandas read every export back")
