"""A raw client of the hand-off port 127.0.0.1:37051, for what a forwarding start never does.
Usage: handoff_client.py MODE PIECE...
  pieces  sends each piece with a pause between them, then ends its writing and waits until the
          listener closes the connection, as a forwarding start does: one text in several pieces.
          Writes what the listener answered to standard output.
  close   sends the pieces and closes at once, without waiting for the listener.
  reset   sends the pieces, waits until the listener has read them, then resets the connection.
  flood   sends the bytes of the first piece again and again without closing, until the listener
          ends the connection; fails when it has not after 64 MiB.
  idle    sends the pieces and neither ends its writing nor closes: waits until the listener ends
          the connection; fails when it has not after 20 s.
  crowd   COUNT READY: opens COUNT connections that send nothing and holds them all, creates the
          file READY once they are open, and then holds them until it is ended (at most 120 s).
  burst   COUNT PIECE: COUNT connections one after another, each sending the piece and closing
          at once, without waiting for the listener (one it resets early counts as made); gives
          up after 60 s.
  churn   READY: opens connections that send nothing as fast as it can, holding the last 1000,
          creates READY once 1000 are open, and goes on until it is ended (at most 120 s).
Pieces are taken as the bytes given on the command line. Gives up after 10 s unless its mode says
otherwise."""
import collections
import errno
import os
import resource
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


def ended_by_listener(client, seconds):
    """True once the listener has closed or reset the connection, within seconds."""
    client.settimeout(seconds)
    try:
        while client.recv(65536):
            pass
    except socket.timeout:
        return False
    except OSError as error:
        if error.errno != errno.ECONNRESET:
            raise
    return True


def room_for(count):
    """Raises this process's limit on open files to hold count connections more."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = count + 64
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, hard), hard))


def ready(path):
    with open(path, "w"):
        pass


def crowd(count, ready_path):
    room_for(count)
    held = [socket.create_connection(("127.0.0.1", PORT)) for _ in range(count)]
    ready(ready_path)
    time.sleep(120)
    del held


def churn(ready_path):
    room_for(1000)
    held = collections.deque()
    end = time.monotonic() + 120
    while time.monotonic() < end:
        held.append(socket.create_connection(("127.0.0.1", PORT)))
        if len(held) > 1000:
            held.popleft().close()
        elif len(held) == 1000:
            ready(ready_path)


def burst(count, piece):
    end = time.monotonic() + 60
    for _ in range(count):
        if time.monotonic() > end:
            sys.exit("the burst did not end in time")
        client = socket.socket()
        try:
            # The listener may refuse the connection before connect() has returned, or before
            # the piece is written: the connection was made all the same.
            client.connect(("127.0.0.1", PORT))
            client.sendall(piece)
        except OSError as error:
            if error.errno not in (errno.ECONNRESET, errno.EPIPE):
                raise
        client.close()


def main():
    mode, pieces = sys.argv[1], [os.fsencode(piece) for piece in sys.argv[2:]]
    if mode == "burst":
        burst(int(sys.argv[2]), pieces[1])
        return
    if mode == "crowd":
        crowd(int(sys.argv[2]), sys.argv[3])
        return
    if mode == "churn":
        churn(sys.argv[2])
        return
    client = socket.create_connection(("127.0.0.1", PORT))
    if mode == "pieces":
        hold(client, pieces)
    elif mode == "close":
        # The listener may reset a connection it refuses (another user's) before the text is
        # written: the sender is gone either way, which is what this mode plays.
        try:
            send(client, pieces)
        except (ConnectionResetError, BrokenPipeError):
            pass
        client.close()
    elif mode == "reset":
        send(client, pieces)
        if not read_by_listener(client):
            sys.exit("the listener never read the text")
        client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        client.close()
    elif mode == "idle":
        send(client, pieces)
        if not ended_by_listener(client, 20):
            sys.exit("the listener never ended the idle connection")
    elif mode == "flood":
        if not flood(client, pieces[0] * 4096):
            sys.exit("the listener never ended the connection")
    else:
        sys.exit("unknown mode " + mode)


main()
