"""procs - start/stop helpers for the services tests run themselves.

    stop_process(proc, seconds)    a child started with subprocess.Popen
    stop_pid(pid, seconds)         a process that is not our child (a daemon)
    wait_for_port(port, seconds, proc=None)
    start_time(pid)                when the process started: ticks since boot
    lock_line(pid, start)          the line of a lock file naming that process

Contract: a service is stopped by the PID it was started with, never by its
name: SIGTERM, then SIGKILL when it has not gone within `seconds`.
stop_process also reaps the child; both are harmless on a process that has
already ended. wait_for_port polls 127.0.0.1:port until a connection is
accepted (True), the time is up or `proc` has ended (False). start_time
reads the 22nd field of /proc/<pid>/stat, counted after the last ')' (the
command name before it may hold spaces and parentheses); a lock line is
b"<pid> <start>\n", as the programs' lock files name their holder.
"""

import os
import signal
import socket
import subprocess
import time


def stop_process(proc, seconds=15):
    """stop_process - end a child by its PID and reap it."""
    if proc.poll() is None:
        os.kill(proc.pid, signal.SIGTERM)
        try:
            proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            os.kill(proc.pid, signal.SIGKILL)
            proc.wait()


def pid_alive(pid):
    """pid_alive - whether a process of that PID exists."""
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def stop_pid(pid, seconds=15):
    """stop_pid - end a process that is not our child; False when it was gone."""
    if not pid_alive(pid):
        return False
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + seconds
    while pid_alive(pid) and time.monotonic() < deadline:
        time.sleep(0.1)
    if pid_alive(pid):
        os.kill(pid, signal.SIGKILL)
    return True


def wait_for_port(port, seconds=60, proc=None):
    """wait_for_port - True once 127.0.0.1:port accepts a connection."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if proc is not None and proc.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def start_time(pid):
    """start_time - the process's start, in clock ticks since the boot."""
    with open("/proc/%d/stat" % pid, "rb") as f:
        fields = f.read().rsplit(b")", 1)[1].split()
    return int(fields[22 - 3])


def lock_line(pid, start):
    """lock_line - what a lock file naming the process pid, started at start, holds."""
    return b"%d %d\n" % (pid, start)
