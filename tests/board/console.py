"""The guest's serial console as a shell for the host: one command a line,
its output and exit status back (tests/board/init.sh is the other end)."""

import re
import threading
import time

from qmp import connect_unix


class Console:
    """The guest's serial console: a shell that runs one command a line."""

    def __init__(self, path, log_path, timeout=30.0):
        self.sock = connect_unix(path, timeout)
        self.log = open(log_path, 'wb')
        self.text = ''
        self.cond = threading.Condition()
        self.count = 0
        self.closed = False  # the socket reached its end
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                data = self.sock.recv(65536)
            except OSError:
                data = b''
            with self.cond:
                if not data:
                    self.closed = True
                    self.cond.notify_all()
                    return
                self.log.write(data)
                self.log.flush()
                self.text += data.decode('latin-1').replace('\r', '')
                self.cond.notify_all()

    def wait_for(self, pattern, timeout, start=0):
        """The match of a regular expression in the output from start on, or
        None after timeout seconds."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                m = re.compile(pattern).search(self.text, start)
                if m or self.closed:
                    return m
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)

    def run(self, command, timeout=30.0):
        """Runs a shell command (one line) in the guest; (exit status,
        output)."""
        self.count += 1
        n = self.count
        with self.cond:
            start = len(self.text)
        line = '%d %s\n' % (n, command)
        self.sock.sendall(line.encode())
        m = self.wait_for(r'\n@@%d@@ (\d+)\n' % n, timeout, start)
        if not m:
            raise TimeoutError('the guest did not finish: %s' % command)
        out = self.text[start:m.start()]
        return int(m.group(1)), out.strip('\n')

    def output(self, command, timeout=30.0):
        return self.run(command, timeout)[1]


def poll(predicate, timeout, interval=0.05):
    """The first true value of predicate() within timeout seconds, or the
    last false one."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)
