#!/usr/bin/env python3
"""Runs a command and prints two figures of its memory, in bytes:
the peak resident set (the kernel's high-water mark, ru_maxrss) and the peak
of its anonymous resident memory (RssAnon of /proc/PID/status, read every
5 ms): the resident set less the pages of mapped files (the program and its
libraries; the session reads the server database through SQLite's own page
cache, which is anonymous memory, and maps none of it). The command's own
output goes to the given log."""
import os
import subprocess
import sys
import time


def anon_bytes(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("RssAnon:"):
                    return int(line.split()[1]) * 1024
    except (FileNotFoundError, ProcessLookupError):
        pass
    return 0


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: peakrss.py LOG COMMAND...")
    with open(sys.argv[1], "w") as log:
        child = subprocess.Popen(sys.argv[2:], stdout=log, stderr=subprocess.STDOUT)
        anon_peak = 0
        while True:
            anon_peak = max(anon_peak, anon_bytes(child.pid))
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid:
                break
            time.sleep(0.005)
    print(usage.ru_maxrss * 1024, anon_peak)
    sys.exit(os.waitstatus_to_exitcode(status))


main()
