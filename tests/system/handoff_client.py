"""A raw client of the hand-off port 127.0.0.1:37051, for what a forwarding start never does.
Usage: handoff_client.py MODE PIECE...
  pieces  sends each piece with a pause between them, then ends its writing and waits until the
          listener closes the connection, as a forwarding start does: one text in several pieces.
          Writes what the listener answered to standard output.
  close   sends the pieces and closes at once, without waiting for the listener.
  reset   sends the pieces, waits until the listener has read them, then resets the connection.
  flood   sends the bytes of the first piece again and again without closing, until the listener
          ends the connection; fails when it has not after 64 MiB.
Pieces are taken as the bytes given on the command line. Gives up after 10 s."""
import errno
import os
import socket
import struct
import subprocess
import sys
import time

PORT = 37051
DEADLINE = time.monotonic() + 10


def read_by_listener(client):
    """True once the listener side of this connection has nothing left unread."""
    own_port = client.getsockname()[1]
    while time.monotonic() < DEADLINE:
        lines = subprocess.run(
            ["ss", "-tnH", "state", "established", "( sport = :%d )" % PORT],
            capture_output=True, text=True, check=True).stdout.splitlines()
        for line in lines:
            fields = line.split()
            if fields[-1].endswith(":%d" % own_port) and fields[0] == "0":
                return True
        time.sleep(0.02)
    return False


def send(client, pieces):
    for number, piece in enumerate(pieces):
        if number:
            time.sleep(0.2)
        client.sendall(piece)


def hold(client, pieces):
    """Sends, ends the writing and waits for the listener's close, which may come at any point;
    writes what the listener answered."""
    answer = b""
    try:
        send(client, pieces)
        client.shutdown(socket.SHUT_WR)
        client.settimeout(max(DEADLINE - time.monotonic(), 0.1))
        while True:
            got = client.recv(65536)
            if not got:
                break
            answer += got
    except socket.timeout:
        sys.exit("the listener never closed the connection")
    except OSError as error:
        if error.errno not in (errno.ECONNRESET, errno.EPIPE, errno.ENOTCONN):
            raise
    sys.stdout.buffer.write(answer)


FLOOD_LIMIT = 64 << 20


def flood(client, piece):
    """Writes up to 64 MiB without closing; true once the listener has closed or reset the
    connection."""
    client.settimeout(1)
    sent = 0
    while time.monotonic() < DEADLINE and sent < FLOOD_LIMIT:
        try:
            client.sendall(piece)
            sent += len(piece)
        except socket.timeout:
            continue
        except OSError as error:
            if error.errno in (errno.ECONNRESET, errno.EPIPE):
                return True
            raise
    return False


def main():
    mode, pieces = sys.argv[1], [os.fsencode(piece) for piece in sys.argv[2:]]
    client = socket.create_connection(("127.0.0.1", PORT))
    if mode == "pieces":
        hold(client, pieces)
    elif mode == "close":
        send(client, pieces)
        client.close()
    elif mode == "reset":
        send(client, pieces)
        if not read_by_listener(client):
            sys.exit("the listener never read the text")
        client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        client.close()
    elif mode == "flood":
        if not flood(client, pieces[0] * 4096):
            sys.exit("the listener never ended the connection")
    else:
        sys.exit("unknown mode " + mode)


main()
