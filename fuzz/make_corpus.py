#!/usr/bin/env python3
"""Writes the seed corpus of the box-open fuzzer: a few sound box files and a few damaged ones.

Run from this folder: python3 make_corpus.py (the files are committed; rerun only to change them).
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "box_open")


def none(): return b"\x00"
def whole(n): return b"\x01" + struct.pack("<d", float(n))
def real(x): return b"\x02" + struct.pack("<d", x)
def boolean(b): return b"\x03" + (b"\x01" if b else b"\x00")
def text(s):
    u = s.encode()
    return b"\x04" + struct.pack("<I", len(u)) + u
def lst(items): return b"\x0a" + struct.pack("<I", len(items)) + b"".join(items)
def mp(pairs): return b"\x0b" + struct.pack("<I", len(pairs)) + b"".join(k + v for k, v in pairs)
def date(ms, utc=False): return b"\x12" + struct.pack("<d", float(ms)) + (b"\x01" if utc else b"\x00")
def record(type_id, fields):
    return bytes([32 + type_id, len(fields)]) + b"".join(bytes([n]) + v for n, v in fields)


def raw_frame(body):
    head = struct.pack("<I", len(body) + 8) + body
    return head + struct.pack("<I", zlib.crc32(head) & 0xFFFFFFFF)
def key(k):
    if isinstance(k, int):
        return b"\x00" + struct.pack("<I", k)
    u = k.encode()
    return b"\x01" + bytes([len(u)]) + u
def frame(k, value=b""): return raw_frame(key(k) + value)


item = record(1, [(0, whole(12)), (1, whole(3)), (2, real(350.25)), (3, real(1050.75)), (4, text("Peak Milk")),
                  (5, real(0)), (6, none()), (7, text("fixed")), (8, real(0)), (9, whole(120)), (10, none()),
                  (11, text("Pcs"))])
payment = record(5, [(0, text("cash")), (1, real(1050.75)), (2, none()), (3, none()), (4, whole(1))])
sale = record(2, [(0, text("3f2b8c1e-4d5a-4b6c-8d7e-9f0a1b2c3d4e")), (1, lst([item, item])), (2, real(2101.5)),
                  (3, date(1700000000123)), (4, boolean(False)), (5, none()), (6, whole(1)), (7, real(0)),
                  (8, none()), (9, real(0)), (10, real(0)), (11, none()), (12, whole(1)), (13, none()),
                  (14, lst([payment])), (15, none()), (16, none()), (17, boolean(False)), (18, text("final")),
                  (19, text("paid")), (20, none())])
product = record(0, [(0, whole(77)), (1, text("Shirt - Large")), (2, text("SH-L")), (3, text("variable")),
                     (4, none()), (5, text("4,500.00")), (6, real(12.5)), (7, text("NGN")),
                     (8, mp([(whole(2), real(0)), (whole(5), real(4200))])), (9, text("4800")), (10, whole(770)),
                     (11, none()), (12, none()), (13, none()), (14, none()), (15, none())])
contact = record(3, [(0, whole(2)), (1, text("Ada")), (2, text("CO0002")), (3, text("customer")), (4, none()),
                     (5, real(5000)), (6, none())])
register = record(4, [(0, text("r1")), (1, date(1700000000000)), (2, real(100)), (3, text("closed")),
                      (4, date(1700000500000)), (5, real(250)), (6, real(250)), (7, none()), (8, boolean(True))])
quotation = record(6, [(0, text("q1")), (1, lst([item])), (2, real(1050.75)), (3, date(0)), (13, date(86400000)),
                       (14, text("open"))])
account = record(8, [(0, whole(3)), (1, text("Till")), (2, none()), (3, none()), (4, text("0.00"))])
category = record(20, [(0, whole(5)), (1, text("Fuel")), (2, whole(1)), (3, none())])
expense = record(21, [(0, text("x1")), (1, none()), (2, whole(1)), (3, whole(5)), (4, none()), (5, none()),
                      (6, real(20)), (7, text("diesel")), (8, date(0)), (9, none()), (10, real(0)),
                      (11, lst([payment])), (12, boolean(False)), (13, text("cash"))])

records = (frame("3f2b8c1e-4d5a-4b6c-8d7e-9f0a1b2c3d4e", sale) + frame(0, product) + frame("2", contact)
           + frame("r1", register) + frame("q1", quotation) + frame(1, account) + frame(2, category)
           + frame(3, expense) + frame(4, item) + frame(5, payment))
plain = (frame(0, none()) + frame(1, whole(-42)) + frame(2, real(0.1)) + frame(3, boolean(True))
         + frame("ref_price_groups", text('[{"id":1,"name":"Retail"}]')) + frame(4, lst([none(), whole(1)]))
         + frame(5, mp([(text("k"), date(-1, True))])) + frame("é" * 127 + "a", text("long key")))
churn = b"".join(frame(i % 4, whole(i)) for i in range(70)) + frame(1) + frame(9) + frame(2, none())

deep = b""
for _ in range(70):
    deep += b"\x0a" + struct.pack("<I", 1)
flipped = bytearray(records)
flipped[len(frame("3f2b8c1e-4d5a-4b6c-8d7e-9f0a1b2c3d4e", sale)) + 20] ^= 0x40

files = {
    "empty.box": b"",
    "records.box": records,
    "plain_values.box": plain,
    "churn.box": churn,
    "torn_tail.box": records[:-2],
    "flipped_byte.box": bytes(flipped),
    "zero_tail.box": plain + b"\x00" * 40,
    "bad_key_kind.box": plain + raw_frame(b"\x02" + struct.pack("<I", 1) + none()),
    "value_past_frame.box": frame(1, b"\x04" + struct.pack("<I", 1000) + b"abc"),
    "missing_field.box": frame(1, record(3, [(0, whole(2))])),
    "unknown_type.box": frame(1, record(7, [])),
    "deep_nesting.box": frame(1, deep + none()),
}

# Checksums set right by the fuzz target itself (see box_open_fuzzer.cpp): mutations of these
# reach the decoder instead of stopping at the first checksum.
def zero_crcs(data):
    out, pos = bytearray(data), 0
    while len(data) - pos >= 8:
        n = struct.unpack_from("<I", data, pos)[0]
        if n < 8 or n > len(data) - pos:
            break
        out[pos + n - 4:pos + n] = b"\0\0\0\0"
        pos += n
    return bytes(out)


files["fix_records.box"] = b"FIX!" + zero_crcs(records)
files["fix_plain_values.box"] = b"FIX!" + zero_crcs(plain)
files["fix_churn.box"] = b"FIX!" + zero_crcs(churn)

os.makedirs(OUT, exist_ok=True)
for name, data in files.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
print(f"{len(files)} files in {OUT}")
