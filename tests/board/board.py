"""The board test: boots a Debian ARM kernel under qemu-system-arm with the
static server, uictl and BusyBox in the initramfs, then checks from the host
what the server shows on the machine's panel (QMP screendump), what keys sent
through the monitor give the client, and what the dim and off steps, a wake
key and the factory reset do to the panel, the backlight and the service
controller.

    board.py --machine virt|vexpress-a9 --kernel K --initrd I --dtb-base D --work DIR

Prints one line per check, then "board MACHINE: N passed, M failed"; exit
status 1 when a check failed."""

import argparse
import ctypes
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frames  # noqa: E402
from console import Console, poll  # noqa: E402
from machines import MACHINES  # noqa: E402
from qmp import Qmp, QmpError  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, '..', 'golden')

# The screens of the golden frames input.png and menu.png, as
# tests/display/golden_test.cpp draws them, sent through uictl.
INPUT_PROMPT = r'notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n'
MENU_TEXT = r'notify\n<SSelect    Back\ndisp\n<MMain menu\n'
MENU = r'<ZMain menu\n<R1 Call history\n2 Contacts\n3 Settings\n4 Messages'

# Keys sent as QEMU key codes, and the K packets the client gets for them
# (press, then release where the key has one) as docs/protocol.md's table of
# keys has them, through the default key map.
KEYMAP_CASES = [
    ('kp_3', ['3']), ('kp_multiply', ['*']), ('kp_divide', ['#']),
    ('ret', ['S', 'A']), ('kp_enter', ['S', 'A']), ('backspace', ['C', r'\xc1']),
    ('left', ['l']), ('up', ['l']), ('right', ['r']), ('down', ['r']),
    ('f1', ['W']), ('f2', ['w']), ('y', ['Y', 'Z']), ('b', ['B', 'b']), ('v', ['V']),
    ('delete', ['h']),
    # Fcn, then 5 within its 1.5 s: the digit's second meaning.
    ('f', ['z']), ('5', ['L']),
]

# UISVR_CLOCK_SPEED for the checks of the timers: the dim step after 30 s
# of the server's clock is 6 s here, off 6 s later, the 11-s hold 2.2 s;
# time enough to see the lit screen before the dim step on a busy host.
CLOCK_SPEED = 5

def die_with_parent():
    """In the child before exec: the kernel ends QEMU when this program ends,
    however it ends (PR_SET_PDEATHSIG)."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)


class Board:
    def __init__(self, machine, args):
        self.name = machine
        self.m = MACHINES[machine]
        self.args = args
        self.work = os.path.join(args.work, machine)
        os.makedirs(self.work, exist_ok=True)
        self.passed = self.failed = 0
        self.servers = 0  # started so far
        self.server_running = False
        self.golden = {name: frames.read_png(os.path.join(GOLDEN, name + '.png'))
                       for name in ('input', 'menu')}

    # -- results ---------------------------------------------------------
    def check(self, what, ok, detail=''):
        if ok:
            self.passed += 1
            print('  ok    %s' % what, flush=True)
        else:
            self.failed += 1
            print('  FAIL  %s%s' % (what, ': ' + detail if detail else ''), flush=True)
        return ok

    # -- the machine -------------------------------------------------------
    def qemu_base(self):
        machine = list(self.m['qemu'])  # '-M', 'NAME[,options]', ...
        if self.machine_has_property('audiodev'):
            # QEMU 8.2 on: the machine's own sound device is given its backend.
            machine[1] += ',audiodev=snd0'
        return [self.args.qemu, *machine, '-nic', 'none', '-display', 'none',
                '-no-reboot', '-audiodev', 'none,id=snd0']

    def machine_has_property(self, name):
        if not hasattr(self, '_machine_help'):
            self._machine_help = subprocess.run(
                [self.args.qemu, '-M', self.m['qemu'][1].split(',')[0] + ',help'],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
        return re.search(r'^\s*%s=' % name, self._machine_help, re.M) is not None

    def device_tree(self):
        """The machine's device tree with this board's additions."""
        base = self.args.dtb_base
        if self.m['dump_dtb']:
            base = os.path.join(self.work, 'machine.dtb')
            subprocess.run(self.qemu_base() + ['-machine', 'dumpdtb=' + base], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        source = subprocess.run(['dtc', '-q', '-I', 'dtb', '-O', 'dts', base], check=True,
                                stdout=subprocess.PIPE).stdout
        source += open(os.path.join(HERE, self.m['patch']), 'rb').read()
        out = os.path.join(self.work, 'board.dtb')
        subprocess.run(['dtc', '-q', '-I', 'dts', '-O', 'dtb', '-o', out, '-'], input=source,
                       check=True)
        return out

    def boot(self, append='', tag=''):
        """Starts the machine (the kernel's line with append too; its logs
        named with tag) and waits for the guest's shell: the match of its
        "board:" line, or None."""
        self.server_running = False
        console = os.path.join(self.work, 'console.sock')
        monitor = os.path.join(self.work, 'qmp.sock')
        for p in (console, monitor):
            if os.path.exists(p):
                os.unlink(p)
        append = ' '.join(['console=ttyAMA0 quiet panic=1', append or self.m['append']])
        cmd = self.qemu_base() + [
            '-kernel', self.args.kernel, '-initrd', self.args.initrd, '-dtb', self.device_tree(),
            '-append', append,
            '-chardev', 'socket,id=console,path=%s,server=on,wait=off' % console,
            '-serial', 'chardev:console',
            '-qmp', 'unix:%s,server=on,wait=off' % monitor]
        env = dict(os.environ, QEMU_AUDIO_DRV='none')
        self.qemu = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, preexec_fn=die_with_parent,
                                     stdout=open(os.path.join(self.work, 'qemu%s.log' % tag), 'wb'),
                                     stderr=subprocess.STDOUT)
        self.qmp = Qmp(monitor)
        self.console = Console(console, os.path.join(self.work, 'console%s.log' % tag))
        t0 = time.monotonic()
        ready = self.console.wait_for(r'board: fb0 (.*)\nboard: ready\n', 120)
        self.boot_seconds = time.monotonic() - t0
        return ready

    def shutdown(self):
        if getattr(self, 'qmp', None):
            if self.server_running:
                self.save_server_log('uisvr-%d' % self.servers)
            self.qmp.quit()
            self.qmp = None
        if getattr(self, 'qemu', None):
            try:
                self.qemu.wait(10)
            except subprocess.TimeoutExpired:
                self.qemu.kill()
                self.qemu.wait()
            self.qemu = None

    # -- the panel ---------------------------------------------------------
    def screendump(self):
        path = os.path.join(self.work, 'screen.ppm')
        self.qmp.screendump(path)
        return frames.read_ppm(path)

    def keep_screen(self, name):
        """Keeps the last screendump as NAME.ppm (for a failed check); its path."""
        path = os.path.join(self.work, name + '.ppm')
        if os.path.exists(os.path.join(self.work, 'screen.ppm')):
            os.replace(os.path.join(self.work, 'screen.ppm'), path)
        return path

    def differing(self, golden, dim=False):
        picture = self.golden[golden] if isinstance(golden, str) else golden
        try:
            return frames.compare(self.screendump(), picture, self.m['bits'], dim)
        except (QmpError, ValueError, OSError):
            return -1

    def shows(self, golden, dim=False, timeout=10.0):
        """(golden: a name of the golden frames, or a picture.)
        Whether the panel comes to show the golden frame (polled): (True,
        0), or (False, how many pixels of the last screendump differ and
        where it is kept)."""
        last = [None]

        def same():
            last[0] = self.differing(golden, dim)
            return last[0] == 0
        if poll(same, timeout, 0.1):
            return True, 0
        return False, '%s pixels differ (%s)' % (last[0], self.keep_screen(
            'actual-%s%s-%d' % (golden if isinstance(golden, str) else 'picture',
                                '-dim' if dim else '', self.passed + self.failed + 1)))

    def register(self, address):
        try:
            return self.qmp.read_word(address)
        except QmpError:
            return None

    def backlight_on(self):
        address, bit = self.m['backlight']
        value = self.register(address)
        return None if value is None else bool(value & bit)

    # -- the guest ---------------------------------------------------------
    def sh(self, command, timeout=30.0):
        return self.console.run(command, timeout)

    def frame_lines(self):
        return self.console.output("grep 'fbdev: frame:' /tmp/uisvr.log").splitlines()

    def save_server_log(self, name):
        """The guest's server output so far, kept as NAME.log beside the console's."""
        with open(os.path.join(self.work, name + '.log'), 'w') as f:
            f.write(self.console.output('cat /tmp/uisvr.log 2>/dev/null') + '\n')

    def start_server(self, clock_speed, backlight=True):
        """Starts the server on the board's devices (ending the one before,
        whose output is kept as uisvr-N.log); whether it listens."""
        if self.server_running:
            self.save_server_log('uisvr-%d' % self.servers)
            self.sh('kill $(cat /tmp/uisvr.pid); rm -f /tmp/uisvr.0; '
                    'while kill -0 $(cat /tmp/uisvr.pid) 2>/dev/null; do usleep 20000; done')
        self.sh('. /tmp/board.env; UISVR_PANEL=fbdev:/dev/fb0 UISVR_KEYS=evdev:$KEYBOARD %s'
                'UISVR_CLOCK_SPEED=%d uisvr >/tmp/uisvr.log 2>&1 & echo $! >/tmp/uisvr.pid'
                % ('UISVR_BACKLIGHT=sysfs:$BACKLIGHT ' if backlight else '', clock_speed))
        self.servers += 1
        self.server_running = True
        status, _ = self.sh('n=0; until uictl text "disp\\n<MStarting\\n" >/dev/null 2>&1; do '
                            'n=$((n+1)); [ $n -lt 200 ] || break; usleep 50000; done; [ $n -lt 200 ]', 30)
        return status == 0

    def session(self, name, commands):
        """Starts uictl in the background with its packets going to
        /tmp/NAME.events; waits for the frame of its screen."""
        before = len(self.frame_lines())
        self.sh('uictl %s >/tmp/%s.events 2>&1 &' % (commands, name))
        return poll(lambda: len(self.frame_lines()) > before, 10)

    def events(self, name):
        return self.console.output('cat /tmp/%s.events' % name).splitlines()

    def wait_events(self, name, count, timeout=10.0):
        """The packets of a session, once it has printed count lines."""
        got = poll(lambda: len(self.events(name)) >= count and self.events(name), timeout)
        return got or self.events(name)

    def taps(self, keys):
        for k in keys:
            self.qmp.tap(k)

    def server_log_tail(self):
        return self.console.output('tail -5 /tmp/uisvr.log')

    # -- the checks --------------------------------------------------------
    def check_boot(self, ready):
        want = '160,128 %d bpp' % self.m['bpp']
        got = ready.group(1) if ready else 'no "board: ready" on the console'
        self.check('boot (%.1f s): panel %s, keyboard, backlight' % (self.boot_seconds, want),
                   ready and got.startswith(want) and '/dev/input/event' in got
                   and '/sys/class/backlight/' in got, got)

    def check_raw_frame_buffer(self):
        """A colour written straight into /dev/fb0 is what the screendump
        shows: the way the panel is read back works, before any server."""
        r, g, b = 0x30, 0x0c, 0x21  # 6-bit values
        if self.m['bpp'] == 32:
            pixel = bytes([b << 2 | b >> 4, g << 2 | g >> 4, r << 2 | r >> 4, 0])
        else:
            v = (r >> 1) << 11 | g << 5 | b >> 1
            pixel = bytes([v & 0xff, v >> 8])
        size = 160 * 128 * len(pixel)
        esc = ''.join('\\%03o' % c for c in pixel)
        self.sh("printf '%s' >/tmp/px; for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do "
                "cat /tmp/px /tmp/px >/tmp/px2; mv /tmp/px2 /tmp/px; done; "
                "dd if=/tmp/px of=/dev/fb0 bs=%d count=1 2>/dev/null" % (esc, size))
        golden = frames.Picture(160, 128, bytes([r << 2 | r >> 4, g << 2 | g >> 4,
                                                 b << 2 | b >> 4]) * (160 * 128))

        def same():
            try:
                return frames.compare(self.screendump(), golden, self.m['bits']) == 0
            except (QmpError, ValueError, OSError):
                return False
        self.check('frame buffer: a colour written with dd is on the screendump', poll(same, 10))

    def check_screens_and_keys(self):
        ok = self.start_server(1)
        if not self.check('the server starts on fbdev, evdev and sysfs', ok, self.server_log_tail()):
            return False

        # The worked example's input screen: 2001 typed on the keyboard.
        self.check('input screen: its frame reaches the panel',
                   self.session('input', "wallpaper -- input '%s' -- events" % INPUT_PROMPT))
        self.taps(['2', '0', '0', '1'])
        events = self.wait_events('input', 4)
        self.check('input screen: keys 2 0 0 1 give K 2, K 0, K 0, K 1',
                   events == ['K 2', 'K 0', 'K 0', 'K 1'], repr(events))
        same, differ = self.shows('input')
        self.check('input screen with 2001 typed is input.png, pixel for pixel', same, differ)
        self.check_key_press_bytes(7, '1')
        self.qmp.tap('kp_divide')  # '#', which sends the typed text
        events = self.wait_events('input', 5)
        self.check("'#' sends the typed text: I 2001", events[4:] == ['I 2001'], repr(events))

        # The default key map, on a text screen.
        self.session('keys', r"text 'disp\n<MKeys\n' -- events")
        want = []
        for qcode, packets in KEYMAP_CASES:
            self.qmp.tap(qcode)
            want += ['K ' + p for p in packets]
            # One key at a time, so that a key that is lost shows as such.
            self.wait_events('keys', len(want), 5)
        events = self.wait_events('keys', len(want))
        self.check('the default key map: %d keys give their K packets' % len(KEYMAP_CASES),
                   events == want, 'got %r, want %r' % (events, want))

        # A menu: its frame, a key, the choice.
        self.session('menu', "wallpaper -- text '%s' -- menu '%s' -- events" % (MENU_TEXT, MENU))
        same, differ = self.shows('menu')
        self.check('menu screen is menu.png, pixel for pixel', same, differ)
        self.taps(['down', 'ret'])
        events = self.wait_events('menu', 3)
        self.check('menu: down then enter give K r, C 1', events[:2] == ['K r', 'C 1'],
                   repr(events))
        return True

    def check_key_press_bytes(self, n, key):
        """Prints what the frames of the n-th key event of the server's log
        (a press: up to the next event, its release) wrote to the frame
        buffer, from the server's trace lines; checks that only the changed
        rows, each a whole row of the device, were written."""
        def segment():
            log = self.console.output('cat /tmp/uisvr.log').splitlines()
            marks = [i for i, l in enumerate(log) if re.search(r'key event 0x', l)]
            return len(marks) > n and log[marks[n - 1] + 1:marks[n]]
        lines = poll(segment, 5) or []
        counts = [tuple(map(int, m.groups())) for m in
                  (re.search(r'fbdev: frame: (\d+) rows, (\d+) bytes', l) for l in lines) if m]
        rows = sum(r for r, _ in counts)
        written = sum(b for _, b in counts)
        print('  info  one key press (%s on the input screen): %d frames, %d rows, %d bytes '
              'written to the frame buffer (%s)' % (key, len(counts), rows, written,
                                                   ', '.join('%d rows %d bytes' % c for c in counts)),
              flush=True)
        row_bytes = 160 * self.m['bpp'] // 8
        self.check('one key press writes only its changed rows, whole device rows',
                   0 < rows < 128 and written == rows * row_bytes,
                   '%d rows, %d bytes (a row is %d bytes)' % (rows, written, row_bytes))

    def check_power(self, backlight):
        """The dim and off steps and a wake key, the server given the board's
        backlight or (backlight False) none."""
        with_what = 'with the backlight' if backlight else 'without a backlight'
        ok = self.start_server(CLOCK_SPEED, backlight)
        if not self.check('the server starts %s, its clock %d times faster' % (with_what, CLOCK_SPEED),
                          ok, self.server_log_tail()):
            return False
        self.session('power', "wallpaper -- input '%s' -- events" % INPUT_PROMPT)
        self.taps(['2', '0', '0', '1'])
        same, differ = self.shows('input')
        on = self.backlight_on()
        self.check('lit: input.png on the panel, backlight on', same and on,
                   '%s, backlight %s' % (differ, on))

        # The dim step: a gpio-backlight has two levels, so the colours dim
        # (as they do without a backlight); the line stays on.
        same, differ = self.shows('input', dim=True, timeout=30 / CLOCK_SPEED * 4)
        on = self.backlight_on()
        self.check('dim step: colours halved on the panel, backlight still on', same and on,
                   'dimmed frame: %s, backlight %s' % (differ, on))

        # The off step: the panel blanked; the backlight off (bl_power 4).
        self.check('off step: the panel is blanked', poll(self.panel_blanked, 30 / CLOCK_SPEED * 4),
                   self.blank_detail())
        if backlight:
            off = poll(lambda: self.backlight_on() is False, 5)
            power = self.bl_power()
            self.check('off step: the backlight line goes low, bl_power 4', off and power == '4',
                       'backlight %s, bl_power %s' % (self.backlight_on(), power))
        else:
            # The kernel switches a gpio-backlight off with the frame
            # buffer's blank by itself; the server leaves bl_power alone.
            power = self.bl_power()
            self.check("off step: a backlight not given to the server keeps bl_power 0",
                       power == '0', 'bl_power %s' % power)

        # The next key lights the panel again and shows the bright frame.
        self.qmp.tap('v')
        on = poll(lambda: self.backlight_on() is True, 5)
        same, differ = self.shows('input')
        power = self.bl_power()
        self.check('a key wakes the panel: backlight on, input.png shown', on and same
                   and power == '0', 'backlight %s, bl_power %s, %s' % (on, power, differ))
        return True

    def bl_power(self):
        return self.console.output('. /tmp/board.env; cat $BACKLIGHT/bl_power')

    def check_factory_reset(self):
        """The reset key held 11 s of the server's clock, then released: the
        reboot request, and the system configuration (the extension) wiped
        on its partition."""
        extension = 'grep -q SIP_LOCAL_PHONE_NUM=\\"305\\" /dev/syscfg'
        had = self.sh(extension)[0] == 0
        self.qmp.key('delete', True)
        time.sleep(12.0 / CLOCK_SPEED)  # the hold itself: 12 s of the server's clock
        self.qmp.key('delete', False)
        got = poll(lambda: 'start reboot' in self.console.output('cat /tmp/svcctl.log'), 10)
        self.check('factory reset: reset key held 11 s, "start reboot" on /tmp/svcctl', got,
                   repr(self.console.output('cat /tmp/svcctl.log')))
        wiped = self.sh(extension)[0] != 0
        self.check('factory reset: /dev/syscfg held the extension 305, and no longer does',
                   had and wiped, 'before: %s, after: %s' % (had, not wiped))

    def check_large_panel(self, width, height):
        """The machine booted again with a larger panel: the input screen at
        the largest whole scale, centred, black around it."""
        self.shutdown()
        # M: the mode's timings by CVT (the kernel refuses its default ones
        # for this size).
        ready = self.boot('video=Virtual-1:%dx%dM' % (width, height), '-%dx%d' % (width, height))
        got = ready.group(1) if ready else 'no "board: ready" on the console'
        if not self.check('boot again with a %dx%d panel' % (width, height),
                          ready and got.startswith('%d,%d ' % (width, height)), got):
            return
        if not self.check('the server starts on the %dx%d panel' % (width, height),
                          self.start_server(1), self.server_log_tail()):
            return
        self.session('large', "wallpaper -- input '%s' -- events" % INPUT_PROMPT)
        self.taps(['2', '0', '0', '1'])
        self.wait_events('large', 4)
        scale = min(width // 160, height // 128)
        expected = frames.placed(self.golden['input'], scale, width, height)
        same, differ = self.shows(expected)
        self.check('%dx%d panel: input.png at %dx, centred, black around it' % (width, height, scale),
                   same, differ)

    def panel_blanked(self):
        control = self.m['panel_control']
        if control:
            value = self.register(control[0])
            return value is not None and not value & control[1]
        # The virtio GPU's scanout is switched off: the monitor shows QEMU's
        # placeholder ("Display output is not active.", grey on black)
        # instead of the frame.
        try:
            shown = self.screendump()
        except (QmpError, ValueError, OSError):
            return False
        colours = {shown.rgb[k:k + 3] for k in range(0, len(shown.rgb), 3)}
        return colours <= {b'\x00\x00\x00', b'\xaa\xaa\xaa'}

    def blank_detail(self):
        control = self.m['panel_control']
        if control:
            return 'LCDControl 0x%x' % (self.register(control[0]) or 0)
        shown = self.screendump()
        colours = {shown.rgb[k:k + 3] for k in range(0, len(shown.rgb), 3)}
        return 'the screendump (%dx%d) has %d colours, not just the placeholder\'s' % (
            shown.width, shown.height, len(colours))

    def run(self):
        t0 = time.monotonic()
        try:
            ready = self.boot()
            self.check_boot(ready)
            if ready:
                self.check_raw_frame_buffer()
                if self.check_screens_and_keys() and self.check_power(backlight=True):
                    if self.m['without_backlight']:
                        self.check_power(backlight=False)
                    # Last: it wipes the extension that the golden frames show.
                    self.check_factory_reset()
                if self.m['large_panel']:
                    self.check_large_panel(*self.m['large_panel'])
        except (QmpError, OSError, TimeoutError, subprocess.CalledProcessError) as e:
            log = os.path.join(self.work, 'qemu.log')
            qemu = open(log, errors='replace').read().strip() if os.path.exists(log) else ''
            self.check('the machine answers', False, '%s%s' % (e, '; QEMU: ' + qemu[-500:] if qemu else ''))
        finally:
            self.shutdown()
        print('  info  %.0f s in all, from starting QEMU to its end' % (time.monotonic() - t0))
        print('board %s: %d passed, %d failed' % (self.name, self.passed, self.failed), flush=True)
        return self.failed == 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--machine', choices=sorted(MACHINES), required=True)
    p.add_argument('--kernel', required=True)
    p.add_argument('--initrd', required=True)
    p.add_argument('--dtb-base', help="the kernel's device tree for machines that have none")
    p.add_argument('--work', required=True)
    p.add_argument('--qemu', default='qemu-system-arm')
    args = p.parse_args()
    return 0 if Board(args.machine, args).run() else 1


if __name__ == '__main__':
    sys.exit(main())
