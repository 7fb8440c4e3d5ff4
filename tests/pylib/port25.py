"""port25 - a bare listener on 127.0.0.1:25 for tests that play a mail
server by hand (one that never answers, one that answers late).

Port25Server: a context manager; each accepted connection is handed to
talk(conn) in a thread of its own. Leaving the context stops accepting
(shutdown wakes the accepting thread; a bare close would leave port 25
taken) and closes every connection still open. Run inside a private
network namespace (netns.py): port 25 is the mail client's fixed port.
"""

import socket
import threading


class Port25Server:
    def __enter__(self):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 25))
        self.sock.listen(128)
        self.conns = []
        threading.Thread(target=self._accept, daemon=True).start()
        return self

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.conns.append(conn)
            threading.Thread(target=self.talk, args=(conn,), daemon=True).start()

    def talk(self, conn):
        raise NotImplementedError

    def __exit__(self, *exc):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        for c in self.conns:
            c.close()
