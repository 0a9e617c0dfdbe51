"""Prints a hyperfine result as time per picture beside a reference command's.

    per_picture.py RESULT.json COUNT REFERENCE [LABEL]

RESULT.json is hyperfine's --export-json, COUNT the pictures each command processed, REFERENCE
the name (-n) of the command the others are measured against, LABEL its column's heading.
"""
import json
import sys

results = json.load(open(sys.argv[1]))['results']
count = int(sys.argv[2])
reference = sys.argv[3]
label = sys.argv[4] if len(sys.argv) > 4 else reference
per = {r['command']: r['mean'] / count * 1000 for r in results}
width = max(len(name) for name in per) + 2
column = max(len(label) + 4, 10)
print(f"\n{'':{width}}{'ms per picture':>16}{'x ' + label:>{column}}")
for name, ms in per.items():
    print(f"{name:{width}}{ms:16.0f}{ms / per[reference]:{column}.2f}")
if 'stampora -j 1' in per and 'stampora -j 2' in per:
    print(f"\nstampora -j 2 speed-up over -j 1: {per['stampora -j 1'] / per['stampora -j 2']:.2f}x")
floor = 'floor (djpeg | cjpeg)'
if floor in per and 'floor, 2 at once' in per:
    print(f"two pipelines' speed-up over one: {per[floor] / per['floor, 2 at once']:.2f}x")
