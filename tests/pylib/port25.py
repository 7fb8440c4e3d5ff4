"""port25 - the one listener on 127.0.0.1:25 that every mail server the
tests play by hand is built on (a scripted dialogue, one that never
answers, one that answers late, one that plays raw bytes).

Port25Server: a context manager; each accepted connection is handed to
talk(conn) in a thread of its own (an OSError there ends that connection
quietly: the client hung up). Leaving the context stops accepting
(shutdown wakes the accepting thread; a bare close would leave port 25
taken); then, where WAIT_FOR_TALKS is set, every talk is waited for (each
bounds its own waits with a socket time-out) so what it recorded is whole,
and every connection still open is closed. Run inside a private network
namespace (netns.py): port 25 is the mail client's fixed port.
"""

import socket
import threading

# how long leaving the context waits for one talk to end, at most
TALK_JOIN = 30


class Port25Server:
    WAIT_FOR_TALKS = False
    # where it listens: a server of another protocol may take another port
    ADDRESS = ("127.0.0.1", 25)

    def __enter__(self):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(self.ADDRESS)
        self.sock.listen(128)
        self.conns = []
        self.talks = []
        self.acceptor = threading.Thread(target=self._accept, daemon=True)
        self.acceptor.start()
        return self

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.conns.append(conn)
            t = threading.Thread(target=self._talk, args=(conn,), daemon=True)
            self.talks.append(t)
            t.start()

    def _talk(self, conn):
        try:
            self.talk(conn)
        except OSError:
            pass

    def talk(self, conn):
        raise NotImplementedError

    def __exit__(self, *exc):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        self.acceptor.join(timeout=TALK_JOIN)
        if self.WAIT_FOR_TALKS:
            for t in list(self.talks):
                t.join(timeout=TALK_JOIN)
        for c in self.conns:
            c.close()
