"""The two machines of the board test: QEMU's options, the additions to
their device trees, the panel's format and the registers that the checks
read through the monitor."""

MACHINES = {
    'virt': {
        'qemu': ['-M', 'virt,highmem=off', '-cpu', 'cortex-a15', '-m', '256',
                 '-device', 'virtio-gpu-pci', '-device', 'virtio-keyboard-pci'],
        'append': 'video=Virtual-1:160x128',
        'dump_dtb': True,
        'patch': 'virt-backlight.dtsi',
        'bits': (8, 8, 8),
        'bpp': 32,
        # The PL061's data register with every line in its address mask;
        # the backlight is on its line 1.
        'backlight': (0x090303fc, 1 << 1),
        'panel_control': None,
        'without_backlight': False,
        # Booted again with a larger panel: the frame at 2x, centred.
        'large_panel': (400, 300),
    },
    'vexpress-a9': {
        'qemu': ['-M', 'vexpress-a9', '-m', '256'],
        'append': '',
        'dump_dtb': False,
        'patch': 'vexpress-panel.dtsi',
        'bits': (5, 6, 5),
        'bpp': 16,
        # The motherboard's LED register (the system registers' sys_led
        # GPIO bank); the backlight is on its line 7.
        'backlight': (0x10000008, 1 << 7),
        # The tile's PL111: LCDControl, LCDEN (bit 0) and LCDPWR (bit 11).
        'panel_control': (0x10020018, 1 | 1 << 11),
        # The dim and off steps again with no backlight given to the server.
        'without_backlight': True,
        'large_panel': None,
    },
}
