#!/usr/bin/python3
"""Checks enhanced metafiles record by record, independently of the writer: every record's size
is a multiple of four and fits the file, the header's byte and record counts are those of the
file, object indexes stay below the header's handle count, objects are made in free slots and
selected or deleted only while they exist, pictures (stretched DIB bits, alpha blends) hold their
bitmap header and bits within the record, and the file ends with one EOF record.

    emf_records.py FILE...    prints one JSON line per file: {"file", "ok", "records", "errors"}
"""
import json
import struct
import sys

HEADER, EOF = 1, 14
CREATES = {38: "pen", 39: "brush", 82: "font", 95: "pen", 93: "brush", 94: "brush", 49: "palette"}
SELECT, DELETE = 37, 40
# Where a picture record's offBmi, cbBmi, offBits, cbBits start.
PICTURES = {81: 48, 114: 84}
STOCK = 0x80000000


def picture_error(data, at, size, fields):
    if fields + 16 > size:
        return "picture record too short"
    off_bmi, cb_bmi, off_bits, cb_bits = struct.unpack_from("<IIII", data, at + fields)
    if cb_bmi < 40 or off_bmi + cb_bmi > size or off_bits + cb_bits > size:
        return "bitmap outside the record"
    _hsize, width, height, _planes, bits = struct.unpack_from("<IiiHH", data, at + off_bmi)
    row = (width * bits + 31) // 32 * 4
    if width <= 0 or height == 0 or cb_bits < row * abs(height):
        return "bits %d for %d x %d at %d bits" % (cb_bits, width, height, bits)
    return None


def check(path):
    data = open(path, "rb").read()
    errors = []
    at, count, types = 0, 0, []
    live = set()
    handles = None
    header_records = 0
    while at + 8 <= len(data):
        rtype, size = struct.unpack_from("<II", data, at)
        if size < 8 or size % 4 or at + size > len(data):
            errors.append("record %d at %d: size %d" % (count, at, size))
            break
        if count == 0:
            if rtype != HEADER or size < 88:
                errors.append("first record is not a header")
                break
            sig, _ver, nbytes, nrecords, handles = struct.unpack_from("<IIIIH", data, at + 40)
            if sig != 0x464D4520:
                errors.append("signature %x" % sig)
            if nbytes != len(data):
                errors.append("header bytes %d, file %d" % (nbytes, len(data)))
            header_records = nrecords
        elif rtype in CREATES:
            (index,) = struct.unpack_from("<I", data, at + 8)
            if index == 0 or index >= handles:
                errors.append("object index %d outside 1..%d" % (index, handles - 1))
            if index in live:
                errors.append("object index %d made twice" % index)
            live.add(index)
        elif rtype in (SELECT, DELETE):
            (index,) = struct.unpack_from("<I", data, at + 8)
            if not index & STOCK and index not in live:
                errors.append("record %d uses object %d that does not exist" % (count, index))
            if rtype == DELETE:
                if index & STOCK:
                    errors.append("stock object deleted")
                live.discard(index)
        elif rtype in PICTURES:
            error = picture_error(data, at, size, PICTURES[rtype])
            if error:
                errors.append("record %d: %s" % (count, error))
        types.append(rtype)
        count += 1
        at += size
    if at != len(data):
        errors.append("%d bytes after the last record" % (len(data) - at))
    if not types or types[-1] != EOF:
        errors.append("no EOF record at the end")
    else:
        eof_at = len(data) - 20
        if eof_at < 0 or struct.unpack_from("<II", data, eof_at) != (EOF, 20):
            errors.append("EOF record is not 20 bytes")
        elif struct.unpack_from("<I", data, eof_at + 16)[0] != 20:
            errors.append("EOF's last size is not its own")
    if types.count(EOF) > 1:
        errors.append("EOF before the end")
    if types and count != header_records:
        errors.append("header records %d, file %d" % (header_records, count))
    return {"file": path, "ok": not errors, "records": count, "errors": errors[:5]}


def main():
    ok = True
    for path in sys.argv[1:]:
        result = check(path)
        ok = ok and result["ok"]
        print(json.dumps(result))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
