// sockio.h - moving exact byte counts over a connected socket, and the
// "OKOK" handshake that a server and the manager exchange at fixed points.
//
// Interface:
//   fullsend(sock, data, len, flags)  0 when all len bytes went out, -1 on a
//                                     failed send; len <= 0 sends nothing, 0
//   fullrecv(sock, buf, len, flags)   0 when exactly len bytes arrived, -1 on a
//                                     failed receive or when the peer closed
//                                     first; len <= 0 returns 0 at once
//   synchronize(sock)                 send "OKOK", receive four bytes; true
//                                     when they are "OKOK"
//   SlowLink                          told, while in force, of every socket
//                                     time-out that passes with nothing moved
//                                     (Quiet: true to wait again) and of every
//                                     stretch of bytes that moved (Moved)
//   SetSlowLink(&l) / ScopedSlowLink use(l);   put one in force
//
// Contract: a send to a peer that has gone away returns -1 and never raises
// SIGPIPE; a call interrupted by a signal is retried, so -1 means a real
// failure of the connection. The socket is left open in every case; the
// caller decides what a failure means (the chunk layer's network error).
// A send or receive time-out set on the socket (SO_SNDTIMEO, SO_RCVTIMEO)
// fails the transfer, unless a SlowLink in force asks to wait another
// time-out: so a caller can wait long in short slices and act at each one.
// A socket that does not block fails at once as before: it waited for
// nothing, so the SlowLink is not asked.
// Like the clock seam, the SlowLink in force is process-wide.
#pragma once

// SlowLink - what a transfer does when the peer is slow
class SlowLink {
  public:
    virtual ~SlowLink() = default;
    // Quiet - a time-out passed with nothing moved, times in a row; true to wait again
    virtual bool Quiet(int times) = 0;
    // Moved - some bytes went out or came in
    virtual void Moved() {}
};

// SetSlowLink - make l the SlowLink in force (nullptr: none); returns the previous one
SlowLink* SetSlowLink(SlowLink* l);

// ScopedSlowLink - puts a SlowLink in force for one scope
class ScopedSlowLink {
  public:
    explicit ScopedSlowLink(SlowLink& l) : previous_(SetSlowLink(&l)) {}
    ~ScopedSlowLink() { SetSlowLink(previous_); }
    ScopedSlowLink(const ScopedSlowLink&) = delete;
    ScopedSlowLink& operator=(const ScopedSlowLink&) = delete;

  private:
    SlowLink* previous_;
};

// fullsend - send exactly len bytes; 0 or -1
int fullsend(unsigned sock, const char* data, int len, int flags);

// fullrecv - receive exactly len bytes; 0 or -1
int fullrecv(unsigned sock, char* buf, int len, int flags);

// synchronize - the "OKOK" exchange; true when the peer answered "OKOK"
bool synchronize(unsigned sock);
