#!/usr/bin/env python3
"""Sets the creation and last-saved times in an .msi's summary information
to SOURCE_DATE_EPOCH, in place. wixl writes the time of the build there and
nothing else changes between two builds of the same sources, so this is what
makes them the same file.

Usage: msi-summary-time.py MSI SECONDS_SINCE_1970

An .msi is a compound file: sectors chained through a table, small streams
in a mini stream of 64-byte sectors inside the root entry's chain. The
summary stream keeps its size, so each time is overwritten where it lies.
"""
import struct
import sys

SUMMARY = "\x05SummaryInformation"
CREATED, LAST_SAVED = 12, 13  # property ids of the two times
VT_FILETIME = 64
FREE_OR_END = 0xFFFFFFFA  # sector numbers from here up mark no sector


def chain(table, first):
    sectors = []
    while first < FREE_OR_END:
        if len(sectors) > len(table):
            sys.exit("a sector chain loops")
        sectors.append(first)
        first = table[first]
    return sectors


def main():
    path, seconds = sys.argv[1], int(sys.argv[2])
    with open(path, "r+b") as msi:
        data = bytearray(msi.read())
        if data[:8] != bytes.fromhex("D0CF11E0A1B11AE1"):
            sys.exit(f"{path} is not a compound file")
        size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        mini_size = 1 << struct.unpack_from("<H", data, 0x20)[0]
        directory_start, cutoff, mini_table_start = struct.unpack_from("<I4xII", data, 0x30)
        difat_start, difat_count = struct.unpack_from("<II", data, 0x44)

        def sector(n):
            return data[(n + 1) * size:(n + 2) * size]

        # The sector table's own sectors: 109 in the header, then a chain.
        table_sectors = list(struct.unpack_from("<109I", data, 0x4C))
        for n in range(difat_count):
            entries = struct.unpack(f"<{size // 4}I", sector(difat_start))
            table_sectors += entries[:-1]
            difat_start = entries[-1]
        table = []
        for n in table_sectors:
            if n < FREE_OR_END:
                table += struct.unpack(f"<{size // 4}I", sector(n))

        # The directory: the root entry first, then the summary stream's.
        directory = b"".join(sector(n) for n in chain(table, directory_start))
        root_start = struct.unpack_from("<I", directory, 0x74)[0]
        summary = None
        for at in range(0, len(directory), 128):
            name_length = struct.unpack_from("<H", directory, at + 0x40)[0]
            name = directory[at:at + max(name_length - 2, 0)].decode("utf-16-le")
            if name == SUMMARY:
                summary = struct.unpack_from("<IQ", directory, at + 0x74)
        if summary is None:
            sys.exit(f"{path} has no summary information")
        start, length = summary
        if length >= cutoff:
            sys.exit("the summary information is not in the mini stream")

        # File offsets of each byte of the summary stream.
        mini_table = []
        for n in chain(table, mini_table_start):
            mini_table += struct.unpack(f"<{size // 4}I", sector(n))
        root_sectors = chain(table, root_start)

        def file_offset(position):
            mini = chain(mini_table, start)[position // mini_size]
            in_mini_stream = mini * mini_size + position % mini_size
            return (root_sectors[in_mini_stream // size] + 1) * size + in_mini_stream % size

        stream = bytes(data[file_offset(i)] for i in range(length))
        # A property set: a 28-byte header, the first section's id and
        # offset, and in the section its size, count and (id, offset) pairs.
        section = struct.unpack_from("<I", stream, 44)[0]
        count = struct.unpack_from("<I", stream, section + 4)[0]
        found = 0
        for i in range(count):
            pid, offset = struct.unpack_from("<II", stream, section + 8 + 8 * i)
            if pid in (CREATED, LAST_SAVED):
                value = section + offset
                if struct.unpack_from("<I", stream, value)[0] != VT_FILETIME:
                    sys.exit(f"property {pid} is not a time")
                # Windows counts 100 ns steps from 1601.
                filetime = struct.pack("<Q", (seconds + 11644473600) * 10_000_000)
                for j, byte in enumerate(filetime):
                    data[file_offset(value + 4 + j)] = byte
                found += 1
        if found != 2:
            sys.exit(f"{path}: {found} of the two times found")
        msi.seek(0)
        msi.write(data)


if __name__ == "__main__":
    main()
