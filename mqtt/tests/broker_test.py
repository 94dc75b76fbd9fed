#!/usr/bin/python3
"""The publisher against a real Mosquitto broker, started here on a free port of 127.0.0.1 with a
configuration of its own, and a paho subscriber with a persistent session.

    broker_test.py CASE -- RECORDER...

RECORDER is the command that records both instruments of the simulated bench at 10 ms; the test
adds SECONDS PERIOD or the like through the {seconds} and {period} words of the command, and the
options --record-dir DIR and --mqtt URL ... after it. It must end with a line
"publisher: MQTT ..., N dropped" on standard error when publishing.

CASE is one of:
  outage       a minute of recording; the broker stopped for 5 s at 20 s and started again:
               every record line has exactly one message (its values equal the line's), none
               without a line, none dropped; the retained statuses say offline at the end.
  small-queue  the same outage with a queue of 100 readings: the messages are the lines less
               the dropped ones, as many as the publisher counted, and the sequence numbers
               leave out exactly those.
  tls          a TLS broker with a test CA made by openssl and a password file: the readings
               arrive with the right password; with a wrong one the broker refuses, the reason
               is told, and the recording goes on whole.
  serve        SERVER is the command that serves SCPI on the simulated bench (it gets
               --scpi 127.0.0.1:0 and --mqtt URL): the readings it polls arrive while it
               serves, numbered one by one, the bench's status is online meanwhile and offline
               once SIGTERM has ended it with exit status 0.
  faults       command lines refused with the reason (nothing recorded); a peer that accepts and
               never answers, and a broker that closes the connection on every publish: the
               recording goes on whole and the program ends on time.
"""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import paho.mqtt.client as paho

PERIOD_MS = 10


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Broker:
    def __init__(self, folder, extra=""):
        self.folder = folder
        self.port = free_port()
        self.conf = os.path.join(folder, "mosquitto.conf")
        data = os.path.join(folder, "broker-data") + "/"
        os.makedirs(data, exist_ok=True)
        with open(self.conf, "w") as f:
            f.write(
                f"listener {self.port} 127.0.0.1\n"
                "persistence true\n"
                f"persistence_location {data}\n"
                "max_queued_messages 0\n"
                "log_dest stderr\n"
                # Run as root (a container), stay root rather than switch to a user that
                # cannot write this folder.
                "user root\n" + extra)
        self.process = None
        self.log = open(os.path.join(folder, "broker.log"), "ab")

    def start(self):
        self.process = subprocess.Popen(["mosquitto", "-c", self.conf], stdout=self.log,
                                        stderr=self.log)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                    return
            except OSError:
                check(self.process.poll() is None, "the broker did not start: " + self.logText())
                time.sleep(0.05)
        raise AssertionError("the broker does not listen")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=10)

    def logText(self):
        self.log.flush()
        with open(os.path.join(self.folder, "broker.log"), "rb") as f:
            return f.read().decode(errors="replace")[-2000:]


class Subscriber:
    """Every message under the prefix, kept across broker restarts by a persistent session."""

    def __init__(self, port, prefix, tls_ca=None, user=None, password=None):
        self.messages = []
        self.lock = threading.Lock()
        self.last = time.monotonic()
        self.connected = threading.Event()
        self.client = paho.Client(client_id="vantrel-test-sub-%d" % os.getpid(),
                                  clean_session=False)
        if tls_ca:
            self.client.tls_set(ca_certs=tls_ca)
        if user:
            self.client.username_pw_set(user, password)
        self.client.reconnect_delay_set(min_delay=1, max_delay=1)
        self.prefix = prefix

        def on_connect(client, userdata, flags, rc):
            if rc == 0:
                client.subscribe(prefix + "/#", qos=1)
                self.connected.set()

        def on_message(client, userdata, msg):
            with self.lock:
                self.messages.append((msg.topic, msg.payload.decode(), msg.retain))
                self.last = time.monotonic()

        self.client.on_connect = on_connect
        self.client.on_message = on_message
        self.client.connect("127.0.0.1", port, keepalive=5)
        self.client.loop_start()
        check(self.connected.wait(10), "the subscriber did not connect")

    def settle(self, quiet=1.5, limit=30):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            with self.lock:
                if time.monotonic() - self.last > quiet:
                    break
            time.sleep(0.1)

    def close(self):
        self.client.loop_stop()
        self.client.disconnect()

    def taken(self):
        with self.lock:
            return list(self.messages)


def run_recorder(recorder, seconds, folder, extra_args, during=None):
    """Runs the recorder for `seconds`; calls during(elapsed) every 0.1 s meanwhile."""
    records = os.path.join(folder, "records")
    os.makedirs(records, exist_ok=True)
    command = [w.replace("{seconds}", str(seconds)).replace("{period}", str(PERIOD_MS))
               for w in recorder] + ["--record-dir", records] + extra_args
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    output = {}

    def drain(name, stream):
        output[name] = stream.read().decode(errors="replace")

    readers = [threading.Thread(target=drain, args=(n, s))
               for n, s in (("out", process.stdout), ("err", process.stderr))]
    for r in readers:
        r.start()
    while process.poll() is None:
        if during:
            during(time.monotonic() - started)
        time.sleep(0.1)
        check(time.monotonic() - started < seconds + 20, "the recorder does not end")
    for r in readers:
        r.join()
    return process.returncode, output.get("err", ""), records, time.monotonic() - started


def record_lines(records):
    """(source, stamp, fields) of every line of the record files, in file order."""
    lines = {"logger": [], "meter": []}
    for name in sorted(os.listdir(records)):
        source = "logger" if name.startswith("v") else "meter" if name.startswith("f") else None
        if source is None:
            continue
        with open(os.path.join(records, name), "rb") as f:
            data = f.read().decode()
        check(data == "" or data.endswith("\r\n"), name + ": a torn last line")
        for line in data.split("\r\n")[:-1]:
            parts = line.split(";")
            lines[source].append((parts[0] + ";" + parts[1],
                                  tuple(p.replace(",", ".") for p in parts[2:] if p != "")))
    return lines


ISO = re.compile(r"^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)\.(\d{3})[+-]\d\d:\d\d$")


def reading_of(payload):
    """The (stamp, fields) a reading's payload stands for, as its record line writes them."""
    p = json.loads(payload, parse_float=str, parse_int=str)
    m = ISO.match(p["time"])
    check(m, "not an ISO 8601 local time with offset: " + p["time"])
    year, month, day, hh, mm, ss, ms = m.groups()
    stamp = f"{day}{month}{int(year)};{hh}{mm}{ss}{ms}"
    fields = ((p["status"],) if "status" in p else ()) + tuple(p["values"].values())
    return int(p["seq"]), p["kind"], stamp, fields


def readings(messages, prefix):
    """The readings received, one per sequence number (QoS 1 duplicates must be identical)."""
    by_seq = {}
    for topic, payload, _ in messages:
        if not (topic.endswith("/logger") or topic.endswith("/meter")):
            continue
        seq, kind, stamp, fields = reading_of(payload)
        check(topic == f"{prefix}/{json.loads(payload)['serial']}/{kind}", "topic " + topic)
        if seq in by_seq:
            check(by_seq[seq] == (kind, stamp, fields), f"seq {seq} repeated with other values")
        by_seq[seq] = (kind, stamp, fields)
    return by_seq


def dropped_of(stderr):
    """Readings the publisher dropped from its queue, and those still waiting at its end."""
    m = re.search(r"publisher: MQTT .*?(?:(\d+) waiting, )?(\d+) dropped", stderr)
    check(m, "no publisher line on standard error:\n" + stderr[-2000:])
    return int(m.group(2)), int(m.group(1) or 0)


def compare(lines, by_seq, allow_missing):
    """Each source's readings in sequence order against its lines; returns the lines missing."""
    missing = 0
    for source in ("logger", "meter"):
        got = [(stamp, fields) for seq, (kind, stamp, fields) in sorted(by_seq.items())
               if kind == source]
        want = lines[source]
        check(len(want) > 0, "no " + source + " lines")
        if not allow_missing:
            check(len(got) == len(want),
                  f"{source}: {len(want)} lines, {len(got)} readings received")
            for i, (g, w) in enumerate(zip(got, want)):
                check(g == w, f"{source} line {i + 1}: {w} but the message says {g}")
            continue
        # The messages, in order, are the lines less the dropped ones.
        i = 0
        for g in got:
            while i < len(want) and want[i] != g:
                i += 1
                missing += 1
            check(i < len(want), f"{source}: a message without its line: {g}")
            i += 1
        missing += len(want) - i
    return missing


def outage(recorder, folder, queue_args, seconds, down_at):
    prefix = "lab/outage"
    broker = Broker(folder, "allow_anonymous true\n")
    broker.start()
    subscriber = Subscriber(broker.port, prefix)
    state = {"stopped": False, "restarted": False}

    def during(elapsed):
        if not state["stopped"] and elapsed >= down_at:
            broker.stop()
            state["stopped"] = True
            state["at"] = time.monotonic()
        elif state["stopped"] and not state["restarted"] and time.monotonic() - state["at"] >= 5:
            broker.start()
            state["restarted"] = True

    try:
        code, err, records, _ = run_recorder(
            recorder, seconds, folder,
            ["--mqtt", f"mqtt://127.0.0.1:{broker.port}/{prefix}"] + queue_args, during)
        check(code == 0, f"exit code {code}:\n{err[-2000:]}")
        check(state["restarted"], "the run ended before the broker came back")
        subscriber.settle()
        messages = subscriber.taken()
        with open(os.path.join(folder, "messages.json"), "w") as f:
            json.dump(messages, f)
        with open(os.path.join(folder, "recorder.err"), "w") as f:
            f.write(err)
    finally:
        subscriber.close()
        broker.stop()
    check("connection lost" in err, "the loss was not told:\n" + err[-2000:])
    lines = record_lines(records)
    by_seq = readings(messages, prefix)
    dropped, waiting = dropped_of(err)
    check(waiting == 0, f"{waiting} readings still waiting at the end:\n{err[-2000:]}")
    statuses = {t: p for t, p, _ in messages if t.endswith("/status")}
    return lines, by_seq, dropped, statuses, err


def case_outage(recorder, folder):
    lines, by_seq, dropped, statuses, err = outage(recorder, folder, [], 60, 20)
    check(dropped == 0, f"{dropped} readings dropped with the large queue")
    compare(lines, by_seq, allow_missing=False)
    check(sorted(by_seq) == list(range(1, len(by_seq) + 1)), "sequence numbers with holes")
    check(statuses.get("lab/outage/bench/status") == "offline", f"statuses {statuses}")
    instruments = [t for t in statuses if t != "lab/outage/bench/status"]
    check(len(instruments) == 3 and all(statuses[t] == "offline" for t in instruments),
          f"instrument statuses at the end: {statuses}")
    total = sum(len(v) for v in lines.values())
    print(f"outage: {total} lines, {len(by_seq)} readings received, none missing")


def case_small_queue(recorder, folder):
    lines, by_seq, dropped, _, err = outage(recorder, folder, ["--mqtt-queue", "100"], 16, 5)
    check(dropped > 0, "nothing dropped with a queue of 100 through a 5 s outage")
    missing = compare(lines, by_seq, allow_missing=True)
    check(missing == dropped, f"{missing} lines without a message, {dropped} counted as dropped")
    holes = max(by_seq) - len(by_seq)
    check(holes == dropped, f"{holes} sequence numbers left out, {dropped} dropped")
    check("queue full" in err, "the drop was not logged")
    print(f"small queue: {dropped} dropped, {missing} missing, {len(by_seq)} received")


def make_tls(folder):
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=folder)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
            "/CN=vantrel test CA", "-keyout", "ca.key", "-out", "ca.crt")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
            "server.key", "-out", "server.csr")
    with open(os.path.join(folder, "san.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
            "-CAcreateserial", "-days", "2", "-extfile", "san.ext", "-out", "server.crt")
    subprocess.run(["mosquitto_passwd", "-b", "-c", os.path.join(folder, "passwd"), "bench7",
                    "right horse"], check=True, capture_output=True)
    return (f"cafile {folder}/ca.crt\ncertfile {folder}/server.crt\n"
            f"keyfile {folder}/server.key\nallow_anonymous false\n"
            f"password_file {folder}/passwd\n")


def credentials(folder, name, password, mode=0o600):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("bench7\n" + password + "\n")
    os.chmod(path, mode)
    return path


def case_tls(recorder, folder):
    prefix = "lab/tls"
    broker = Broker(folder, make_tls(folder))
    broker.start()
    subscriber = Subscriber(broker.port, prefix, tls_ca=os.path.join(folder, "ca.crt"),
                            user="bench7", password="right horse")
    url = f"mqtts://127.0.0.1:{broker.port}/{prefix}"
    ca = os.path.join(folder, "ca.crt")
    try:
        good = os.path.join(folder, "good")
        os.makedirs(good)
        code, err, records, _ = run_recorder(
            recorder, 4, good,
            ["--mqtt", url, "--mqtt-ca", ca, "--mqtt-credentials",
             credentials(folder, "right", "right horse")])
        check(code == 0, f"exit code {code}:\n{err}")
        check("right horse" not in err, "the password was logged")
        subscriber.settle()
        compare(record_lines(records), readings(subscriber.taken(), prefix), allow_missing=False)

        bad = os.path.join(folder, "bad")
        os.makedirs(bad)
        code, err, records, _ = run_recorder(
            recorder, 4, bad,
            ["--mqtt", url, "--mqtt-ca", ca, "--mqtt-credentials",
             credentials(folder, "wrong", "wrong horse")])
        check(code == 0, f"exit code {code}:\n{err}")
        check("refused by the broker" in err, "the refusal was not told:\n" + err)
        check("wrong horse" not in err, "the password was logged")
        lines = record_lines(records)
        check(all(len(v) > 300 for v in lines.values()),
              "the recording did not go on: " + str({k: len(v) for k, v in lines.items()}))
    finally:
        subscriber.close()
        broker.stop()
    print("tls: readings with the right password, a clear refusal with a wrong one")


def case_faults(recorder, folder):
    # Command lines refused before anything is recorded.
    loose = credentials(folder, "loose", "pw", 0o644)
    refused = [
        (["--mqtt", "mqtt//127.0.0.1/x"], "not a broker URL"),
        (["--mqtt", "http://127.0.0.1/x"], "unknown scheme \"http\""),
        (["--mqtt", "mqtts://127.0.0.1/x", "--mqtt-ca", folder + "/missing.crt"],
         "cannot read the CA file"),
        (["--mqtt", "mqtt://127.0.0.1/x", "--mqtt-credentials", loose], "permissions 0644"),
        (["--mqtt-queue", "10"], "needs --mqtt URL"),
        (["--mqtt", "mqtt://127.0.0.1/x", "--mqtt-queue", "0"], "--mqtt-queue"),
    ]
    for i, (args, reason) in enumerate(refused):
        where = os.path.join(folder, f"refused{i}")
        os.makedirs(where)
        code, err, records, _ = run_recorder(recorder, 2, where, args)
        check(code in (1, 2), f"{args}: exit code {code} (a refused command line)")
        check(reason in err, f"{args}: the reason is not given:\n{err}")
        check(os.listdir(records) == [], f"{args}: something was recorded")

    # A peer that accepts the connection and never answers.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)
    port = silent.getsockname()[1]
    where = os.path.join(folder, "silent")
    os.makedirs(where)
    code, err, records, took = run_recorder(recorder, 4, where,
                                            ["--mqtt", f"mqtt://127.0.0.1:{port}/x"])
    silent.close()
    check(code == 0 and took < 4 + 6, f"silent peer: exit {code} after {took:.1f} s\n{err}")
    lines = record_lines(records)
    check(all(len(v) > 300 for v in lines.values()), "silent peer: the recording did not go on")

    # A broker that closes the connection on every publish of a reading (too large a packet).
    broker = Broker(folder, "allow_anonymous true\nmax_packet_size 120\n")
    broker.start()
    where = os.path.join(folder, "closing")
    os.makedirs(where)
    try:
        code, err, records, took = run_recorder(
            recorder, 4, where, ["--mqtt", f"mqtt://127.0.0.1:{broker.port}/x"])
    finally:
        broker.stop()
    check(code == 0 and took < 4 + 6, f"closing broker: exit {code} after {took:.1f} s\n{err}")
    check("connection lost" in err, "closing broker: the loss was not told:\n" + err)
    lines = record_lines(records)
    check(all(len(v) > 300 for v in lines.values()), "closing broker: the recording did not go on")
    print("faults: refusals with their reasons; silent and closing brokers do not stop recording")


def case_serve(server, folder):
    broker = Broker(folder, "allow_anonymous true\n")
    broker.start()
    prefix = "lab/serve"
    subscriber = Subscriber(broker.port, prefix)
    command = server + ["--scpi", "127.0.0.1:0", "--mqtt", f"mqtt://127.0.0.1:{broker.port}/{prefix}",
                        "--record-dir", folder]
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if len(readings(subscriber.taken(), prefix)) >= 40:
                break
            check(process.poll() is None, "the server ended early")
            time.sleep(0.1)
        by_seq = readings(subscriber.taken(), prefix)
        check(len(by_seq) >= 40, f"only {len(by_seq)} readings arrived while serving")
        kinds = {kind for kind, _, _ in by_seq.values()}
        check(kinds == {"logger", "meter"}, f"readings of {sorted(kinds)} only")
        first = min(by_seq)
        check(sorted(by_seq)[:20] == list(range(first, first + 20)), "sequence numbers skip")
        statuses = [(t, p) for t, p, _ in subscriber.taken() if t == f"{prefix}/bench/status"]
        check(statuses and statuses[-1][1] == "online", f"bench status {statuses}")
    finally:
        process.send_signal(signal.SIGTERM)
        _, err = process.communicate(timeout=20)
    check(process.returncode == 0, f"exit status {process.returncode}: {err.decode()}")
    subscriber.settle()
    statuses = [p for t, p, _ in subscriber.taken() if t == f"{prefix}/bench/status"]
    check(statuses[-1] == "offline", f"bench status after the end: {statuses[-3:]}")
    subscriber.close()
    broker.stop()
    print(f"serve: {len(by_seq)} readings while serving, bench online, then offline")


CASES = {"outage": case_outage, "serve": case_serve, "small-queue": case_small_queue, "tls": case_tls,
         "faults": case_faults}


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--" or sys.argv[1] not in CASES:
        print(__doc__)
        return 2
    folder = tempfile.mkdtemp(prefix="vantrel-broker-")
    try:
        CASES[sys.argv[1]](sys.argv[3:], folder)
    except AssertionError as e:
        print("FAILED:", e)
        print("kept in", folder)
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
