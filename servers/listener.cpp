// listener.cpp - port, HTTP reply, fork and accept of every server.
#include "servers/listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "foundation/clock.h"
#include "servers/admission.h"
#include "servers/errors.h"
#include "servers/globals.h"
#include "servers/linkio.h"
#include "transfer/slog.h"
#include "servers/texts.h"

namespace {

// logDate - the date line, years since 1900 as they stand
void logDate() {
    time_t now = static_cast<time_t>(CurrentLinuxDateTime());
    tm local{};
    localtime_r(&now, &local);
    logLine(kDateLine, local.tm_year, local.tm_mday, local.tm_mon + 1, local.tm_hour, local.tm_min,
            local.tm_sec);
}

// tryBind - one bind of sock to port on addr
bool tryBind(int sock, in_addr_t addr, int port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = addr;
    where.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(sock, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) return false;
    if (serverTexts().traceLines) logLine(kBindOkLine, port);
    return true;
}

// closeStdout - end the reply. The web server reads standard output and
// standard error until both are closed, so the child lets go of both; they
// stay open on /dev/null so no later socket or file takes their numbers.
void closeStdout() {
    std::fflush(stdout);
    std::fflush(stderr);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (null >= 0)
            dup2(null, fd);
        else
            close(fd);
    }
    if (null >= 0) close(null);
}

// the login deadline is armed (by makeServer, in the child)
bool loginArmed = false;

// armAlarm - the alarm signal in seconds of the clock in force (0: none)
void armAlarm(int seconds) {
    const long ms = seconds > 0 ? CurrentClock().RealMillis(1000L * seconds) : 0;
    itimerval t{};
    t.it_value.tv_sec = ms / 1000;
    t.it_value.tv_usec = (ms % 1000) * 1000;
    setitimer(ITIMER_REAL, &t, nullptr);
}

// acceptManager - wait for a connection from the requester, closing every
// other one as it comes; -1 on failure
int acceptManager(int listener, const Admission& owner, sockaddr_in& peer) {
    for (;;) {
        socklen_t len = sizeof peer;
        int s = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (s < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return s;
        }
        if (len >= sizeof peer && peer.sin_family == AF_INET && owner.admits(peer.sin_addr)) return s;
        close(s);
        logLine(kStrangerLine, peerText(inet_ntoa(peer.sin_addr)).c_str());
    }
}

}  // namespace

// bindPort - the given port once, or 5001..9000 in order
int bindPort(int sock, in_addr_t addr, int port) {
    if (port != 0) return port > 0 && port <= 65535 && tryBind(sock, addr, port) ? port : kPortFailed;
    for (int p = kFirstPort; p <= kPortFailed; ++p)
        if (tryBind(sock, addr, p)) return p;
    return kPortFailed;
}

// sendMesg80 - status line, content type, port line
void sendMesg80(int port) {
    std::printf("HTTP/1.0 200 OK\n");
    std::printf("Content-type: text/html\n\n");
    if (port <= kPortFailed - 1)
        std::printf("%s%d\n", "PORT", port);
    else
        std::printf("%s\n", "ERR ERR ");
}

// endLoginDeadline - no alarm any more, and none that could still come
void endLoginDeadline() {
    if (!loginArmed) return;
    armAlarm(0);
    std::signal(SIGALRM, SIG_IGN);
    loginArmed = false;
}

// makeServer - the listener steps up to the accepted connection
void makeServer(int port) {
    const ServerTexts& texts = serverTexts();
    const Admission owner(std::getenv("REMOTE_ADDR"));
    logDate();
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) threadup_error(kNetTitle, kNoSocketText);
    port = bindPort(listener, inet_addr(SERVER_IP_ADDR), port);
    listen(listener, kListenBacklog);
    sendMesg80(port);
    if (texts.traceLines) logLine(kBeforeCloseLine);
    // The reply ends when every holder of standard output has let go of it. The
    // web server may end the program it started as soon as it sees that end, so
    // the fork comes first and the parent only lets go by exiting.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        logLine("%s", texts.forkLine);
        std::exit(0);
    }
    if (child > 0) std::exit(0);

    closeStdout();
    if (texts.traceLines) logLine(kAfterCloseLine);
    std::signal(SIGALRM, SIG_DFL);
    armAlarm(kAcceptSeconds);
    sockaddr_in peer{};
    int s = acceptManager(listener, owner, peer);
    if (s < 0) threadup_error(kNetTitle, kNoAcceptText);
    // Until the password is checked the peer is nobody in particular, and it
    // holds the exchange lock: it gets the same short time again, not the
    // idle limit of an owner's exchange.
    armAlarm(kLoginSeconds);
    loginArmed = true;
    sockClient = s;
    if (texts.traceLines) logLine(kAcceptLine);
    logLine(texts.hostLine, inet_ntoa(peer.sin_addr));
    close(listener);
    setIdleLimit(sockClient, kIdleSeconds);
    // A chunk goes out as two sends (header, payload); without this the second
    // waits for the manager's delayed acknowledgement of the first.
    const int on = 1;
    setsockopt(sockClient, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}
