#!/usr/bin/env python3
# Cuts a capture into files of about SIZE bytes each, always right before a
# line that starts a message (MARK at a line's start), for the benchmark's
# folder of small captures: split-capture.py CAPTURE MARK SIZE COUNT DIR
# writes DIR/C0001.CAP ... (at most COUNT files).
import os
import sys

capture, mark, size, count, folder = sys.argv[1], sys.argv[2].encode(), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
data = open(capture, "rb").read()
os.makedirs(folder, exist_ok=True)
start = 0
for i in range(1, count + 1):
    if start >= len(data):
        break
    cut = data.find(b"\n" + mark, start + size)
    end = len(data) if cut < 0 or i == count else cut + 1
    with open(os.path.join(folder, "C%04d.CAP" % i), "wb") as out:
        out.write(data[start:end])
    start = end
