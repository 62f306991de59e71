"""A small client of QEMU's machine protocol (QMP) on a Unix socket."""

import json
import socket
import time


class QmpError(Exception):
    pass


def connect_unix(path, timeout):
    """A connection to a Unix socket that QEMU may not have made yet."""
    deadline = time.monotonic() + timeout
    while True:
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.connect(path)
            return sock
        except OSError:
            sock.close()
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


class Qmp:
    def __init__(self, path, timeout=30.0):
        self.sock = connect_unix(path, timeout)
        self.sock.settimeout(timeout)
        self.reader = self.sock.makefile('rb')
        greeting = self._read()
        if 'QMP' not in greeting:
            raise QmpError('no QMP greeting: %r' % greeting)
        self.command('qmp_capabilities')

    def _read(self):
        line = self.reader.readline()
        if not line:
            raise QmpError('QEMU closed the monitor')
        return json.loads(line)

    def command(self, name, **arguments):
        """Runs one command; its "return" value, or QmpError."""
        request = {'execute': name}
        if arguments:
            request['arguments'] = arguments
        self.sock.sendall(json.dumps(request).encode() + b'\n')
        while True:
            reply = self._read()
            if 'return' in reply:
                return reply['return']
            if 'error' in reply:
                raise QmpError('%s: %s' % (name, reply['error'].get('desc', reply['error'])))
            # Anything else is an asynchronous event: passed over.

    def human(self, line):
        """A command of the human monitor; its text output."""
        return self.command('human-monitor-command', **{'command-line': line})

    def read_word(self, address):
        """The 32-bit word at a physical address (a device register too)."""
        out = self.human('xp /1wx 0x%x' % address)
        # "0000000009030000: 0x00000002"
        try:
            return int(out.split(':', 1)[1].split()[0], 16)
        except (IndexError, ValueError):
            raise QmpError('xp: %r' % out)

    def key(self, qcode, down):
        self.command('input-send-event', events=[
            {'type': 'key', 'data': {'down': down, 'key': {'type': 'qcode', 'data': qcode}}}])

    def tap(self, qcode):
        self.key(qcode, True)
        self.key(qcode, False)

    def screendump(self, path):
        self.command('screendump', filename=path)

    def quit(self):
        try:
            self.command('quit')
        except (QmpError, OSError):
            pass
        self.sock.close()
