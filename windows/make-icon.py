#!/usr/bin/env python3
"""Writes a Windows icon holding the given PNG images as they are.

Usage: make-icon.py OUTPUT.ico IMAGE.png...
Windows (since Vista) and wine read PNG images inside an icon; each entry
gives the image's size from its PNG header (256 is written as 0).
"""
import struct
import sys


def main(output, images):
    entries = []
    for path in images:
        with open(path, 'rb') as source:
            data = source.read()
        if data[:8] != b'\x89PNG\r\n\x1a\n':
            sys.exit(f'{path}: not a PNG image')
        width, height = struct.unpack('>II', data[16:24])
        entries.append((width, height, data))
    header = struct.pack('<HHH', 0, 1, len(entries))
    offset = len(header) + 16 * len(entries)
    directory = b''
    for width, height, data in entries:
        directory += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32,
                                 len(data), offset)
        offset += len(data)
    with open(output, 'wb') as target:
        target.write(header + directory + b''.join(data for _, _, data in entries))


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
