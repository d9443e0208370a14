#!/usr/bin/python3
"""A plain HTTP client of the endpoint for web pages, for the system tests.

  web_client.py ask METHOD PATH [NAME:VALUE ...] [--body FILE] [--host HOST] [--address A]
      one request; prints the status on the first line, then the body
  web_client.py idle COUNT READY
      opens COUNT connections that send half a request each, touches READY, and holds them
      until killed
"""
import http.client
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


if __name__ == "__main__":
    if sys.argv[1] == "ask":
        ask(sys.argv[2:])
    elif sys.argv[1] == "idle":
        idle(int(sys.argv[2]), sys.argv[3])
