#!/usr/bin/python3
"""A plain HTTP client of the endpoint for web pages, for the system tests.

  web_client.py ask METHOD PATH [NAME:VALUE ...] [--body FILE] [--host HOST] [--address A]
      one request; prints the status on the first line, then the body
  web_client.py idle COUNT READY
      opens COUNT connections that send half a request each, touches READY, and holds them
      until killed
  web_client.py burst COUNT ORIGIN PRINTERS BODIES RESULTS
      sends COUNT jobs of bytes of their own (kept in BODIES/N.bin), each with an idempotency key
      of its own, one after the other 30 ms apart, to the comma-separated PRINTERS in turn; retries a job with the same key on every error (refused,
      reset, no answer, 5xx) until it is answered 201 or 200, for at most 120 s each; writes
      "N STATUS ID" for each job to RESULTS as it is answered ("N gave-up -" otherwise)
  web_client.py tally BODIES RESULTS CAPTURES
      counts the documents under CAPTURES (*.data, in any folder) that are each job's bytes; prints "N COUNT" for
      every job answered that did not print exactly once, and "stray FILE" for a document that
      is no job's; exits 1 when there is any
"""
import hashlib
import http.client
import json
import os
import random
import socket
import sys
import time

PORT = 37052


def ask(args):
    method, path = args[0], args[1]
    headers, body, host, address = {}, None, "127.0.0.1:%d" % PORT, "127.0.0.1"
    rest = args[2:]
    i = 0
    while i < len(rest):
        if rest[i] == "--body":
            with open(rest[i + 1], "rb") as f:
                body = f.read()
            i += 2
        elif rest[i] == "--host":
            host = rest[i + 1]
            i += 2
        elif rest[i] == "--address":
            address = rest[i + 1]
            i += 2
        else:
            name, value = rest[i].split(":", 1)
            headers[name] = value
            i += 1
    connection = http.client.HTTPConnection(address, PORT, timeout=20)
    connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
    connection.putheader("Host", host)
    for name, value in headers.items():
        connection.putheader(name, value)
    if body is not None:
        connection.putheader("Content-Length", str(len(body)))
    try:
        connection.endheaders(body)
    except (BrokenPipeError, ConnectionResetError):
        pass  # refused before the body was all sent: the answer may still be there to read
    answer = connection.getresponse()
    sys.stdout.write("%d\n" % answer.status)
    sys.stdout.write(answer.read().decode("utf-8", "replace") + "\n")


def idle(count, ready):
    held = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", PORT), timeout=20)
        s.sendall(b"GET /v1/printers HTTP/1.1\r\n")
        held.append(s)
    open(ready, "w").close()
    time.sleep(600)


def send_once(origin, printer, key, body):
    """The answer's status and body, or None for a connection refused, reset or unanswered."""
    connection = http.client.HTTPConnection("127.0.0.1", PORT, timeout=10)
    try:
        connection.request("POST", "/v1/jobs", body=body, headers={
            "Host": "127.0.0.1:%d" % PORT, "Origin": origin,
            "Content-Type": "application/octet-stream", "Quillaven-Printer": printer,
            "Quillaven-Name": "job%20" + key, "Idempotency-Key": key})
        answer = connection.getresponse()
        return answer.status, answer.read().decode("utf-8", "replace")
    except (OSError, http.client.HTTPException):
        return None
    finally:
        connection.close()


def burst(count, origin, printers, bodies, results):
    printers = printers.split(",")
    os.makedirs(bodies, exist_ok=True)
    with open(results, "w") as out:
        for n in range(1, count + 1):
            body = ("job %d of the burst\n" % n).encode() + os.urandom(random.randint(200, 2000))
            with open(os.path.join(bodies, "%d.bin" % n), "wb") as f:
                f.write(body)
            key = "burst-%d-%s" % (n, os.path.basename(bodies))
            end = time.monotonic() + 120
            line = "%d gave-up -" % n
            while time.monotonic() < end:
                answer = send_once(origin, printers[n % len(printers)], key, body)
                if answer is not None and answer[0] in (200, 201):
                    line = "%d %d %s" % (n, answer[0], json.loads(answer[1])["id"])
                    break
                if answer is not None and answer[0] < 500:
                    line = "%d refused-%d -" % (n, answer[0])
                    break
                time.sleep(0.05)
            out.write(line + "\n")
            out.flush()
            time.sleep(0.03)


def tally(bodies, results, captures):
    jobs = {}
    for name in os.listdir(bodies):
        with open(os.path.join(bodies, name), "rb") as f:
            jobs[hashlib.sha256(f.read()).hexdigest()] = int(name.split(".")[0])
    printed = {n: 0 for n in jobs.values()}
    faults = []
    for folder, _, names in os.walk(captures):
        for name in sorted(names):
            if not name.endswith(".data"):
                continue
            with open(os.path.join(folder, name), "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            if digest in jobs:
                printed[jobs[digest]] += 1
            else:
                faults.append("stray %s" % os.path.join(folder, name))
    with open(results) as f:
        answered = [int(line.split()[0]) for line in f if line.split()[1] in ("200", "201")]
    faults += ["%d %d" % (n, printed[n]) for n in answered if printed[n] != 1]
    faults += ["%d %d (not answered)" % (n, c) for n, c in printed.items()
               if c > 1 and n not in answered]
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    if sys.argv[1] == "ask":
        ask(sys.argv[2:])
    elif sys.argv[1] == "idle":
        idle(int(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "burst":
        burst(int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6])
    elif sys.argv[1] == "tally":
        tally(sys.argv[2], sys.argv[3], sys.argv[4])
