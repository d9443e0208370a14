"""A stand-in hand-off listener on 127.0.0.1:37051: writes each connection's bytes to
OUT/<n>.bin once the peer closes. Usage: listener.py OUT"""
import os
import socket
import sys

out = sys.argv[1]
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 37051))
server.listen(5)
count = 0
while True:
    connection, _ = server.accept()
    data = b""
    while True:
        chunk = connection.recv(65536)
        if not chunk:
            break
        data += chunk
    connection.close()
    count += 1
    with open(os.path.join(out, "%d.tmp" % count), "wb") as f:
        f.write(data)
    os.rename(os.path.join(out, "%d.tmp" % count), os.path.join(out, "%d.bin" % count))
