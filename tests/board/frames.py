"""Pictures for the board's checks: the golden PNGs, the monitor's PPM
screendumps, and their comparison at a device's precision.

A golden frame holds the server's 6-bit components v expanded to 8 bits as
v << 2 | v >> 4, so v is its value >> 2. A device component of n bits shows
v as: the same expansion for n = 8, v >> (6 - n) for n <= 6. QEMU's
screendump gives 8 bits a component, the device's n bits in the top."""

import struct
import zlib


class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def pixel(self, x, y):
        k = 3 * (y * self.width + x)
        return tuple(self.rgb[k:k + 3])


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """An 8-bit RGB or RGBA PNG, not interlaced (what the golden frames are)."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('%s: not a PNG' % path)
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError('%s: not an 8-bit RGB(A) PNG' % path)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xff
            elif kind == 2:
                line[i] = (line[i] + b) & 0xff
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xff
            elif kind == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xff
        rows.append(line)
        prev = line
    rgb = bytearray()
    for line in rows:
        if bpp == 3:
            rgb += line
        else:
            for x in range(width):
                rgb += line[4 * x:4 * x + 3]
    return Picture(width, height, rgb)


def read_ppm(path):
    """A binary PPM (P6, maximum 255), as QEMU's screendump writes it."""
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b'P6' or fields[3] != b'255':
        raise ValueError('%s: not a P6 PPM of 8 bits' % path)
    width, height = int(fields[1]), int(fields[2])
    pos += 1
    return Picture(width, height, data[pos:pos + 3 * width * height])


def placed(picture, scale, width, height):
    """The picture at a whole scale, centred on a black panel of that size."""
    left = (width - picture.width * scale) // 2
    top = (height - picture.height * scale) // 2
    rgb = bytearray(3 * width * height)
    for y in range(picture.height * scale):
        row = (top + y) * width
        for x in range(picture.width * scale):
            k = 3 * (row + left + x)
            rgb[k:k + 3] = bytes(picture.pixel(x // scale, y // scale))
    return Picture(width, height, rgb)


def expected_component(v, bits):
    """How a device of that many bits shows the 6-bit value v."""
    return (v << 2 | v >> 4) if bits == 8 else v >> (6 - bits)


def compare(shown, golden, bits, dim=False):
    """The number of pixels where the screendump differs from the golden
    frame, both at the device's precision (bits: red, green, blue); with dim,
    the golden frame's components halved (v >> 1) first. A picture of
    another size differs everywhere."""
    if (shown.width, shown.height) != (golden.width, golden.height):
        return golden.width * golden.height
    differ = 0
    for k in range(0, len(golden.rgb), 3):
        for c in range(3):
            v = golden.rgb[k + c] >> 2
            if dim:
                v >>= 1
            if shown.rgb[k + c] >> (8 - bits[c]) != expected_component(v, bits[c]):
                differ += 1
                break
    return differ
