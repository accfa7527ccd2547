# A loopback SMTP peer that fails in one chosen way, for the tests of how a
# failed mail is reported. It binds a free port itself and prints
# "ready PORT". Argument: the way it fails:
#   close    accepts the connection and closes it at once
#   greet554 greets with 554 (no service) and closes
#   ehlo421  greets, answers EHLO and HELO with 421 and closes
#   mail550  greets and answers EHLO, then refuses the sender (MAIL FROM) with 550
import socket
import sys
import threading

mode = sys.argv[1]
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(8)


def lines(conn):
    buffer = b""
    while True:
        data = conn.recv(4096)
        if not data:
            return
        buffer += data
        while b"\r\n" in buffer:
            line, buffer = buffer.split(b"\r\n", 1)
            yield line.decode("latin-1")


def serve(conn):
    with conn:
        if mode == "close":
            return
        if mode == "greet554":
            conn.sendall(b"554 keine Annahme\r\n")
            return
        conn.sendall(b"220 127.0.0.1 ESMTP\r\n")
        for line in lines(conn):
            verb = line.split(" ", 1)[0].upper()
            if verb in ("EHLO", "HELO"):
                if mode == "ehlo421":
                    conn.sendall(b"421 Dienst nicht verfuegbar\r\n")
                    return
                conn.sendall(b"250 127.0.0.1\r\n")
            elif verb == "MAIL":
                conn.sendall(b"550 Absender abgelehnt\r\n")
            elif verb == "QUIT":
                conn.sendall(b"221 Bye\r\n")
                return
            elif verb == "RSET" or verb == "NOOP":
                conn.sendall(b"250 OK\r\n")
            else:
                conn.sendall(b"503 Falsche Reihenfolge\r\n")


print("ready", server.getsockname()[1], flush=True)
# Runs until the test stops the process.
while True:
    conn, _ = server.accept()
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
