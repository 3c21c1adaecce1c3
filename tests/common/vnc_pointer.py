#!/usr/bin/python3
"""A pointer that a test moves and presses through a VNC server (wayvnc), which gives the compositor a
virtual pointer as a person's mouse would. vnc_pointer.py SOCKET, then one command per line on the standard
input: "move X Y", "press", "release"; each is answered "ok" once sent."""
import socket
import struct
import sys


def main():
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.connect(sys.argv[1])

    def receive(n):
        data = b""
        while len(data) < n:
            chunk = server.recv(n - len(data))
            if not chunk:
                sys.exit("the VNC server closed the connection")
            data += chunk
        return data

    receive(12)  # the server's protocol version
    server.sendall(b"RFB 003.008\n")
    if 1 not in receive(receive(1)[0]):  # security type 1: none
        sys.exit("the VNC server wants a password")
    server.sendall(b"\x01")
    if struct.unpack(">I", receive(4))[0] != 0:
        sys.exit("the VNC server refused the connection")
    server.sendall(b"\x01")  # shared
    receive(20)  # size and pixel format
    receive(struct.unpack(">I", receive(4))[0])  # the desktop's name

    x = y = buttons = 0
    for line in sys.stdin:
        words = line.split()
        if words[0] == "move":
            x, y = int(words[1]), int(words[2])
        elif words[0] == "press":
            buttons = 1
        elif words[0] == "release":
            buttons = 0
        else:
            sys.exit("unknown command: " + line)
        server.sendall(struct.pack(">BBHH", 5, buttons, x, y))  # a pointer event
        print("ok", flush=True)


main()
