#!/usr/bin/python3
"""Peer of tessara_import_bench: reads column A of the sheet "Sheet1" of an .xlsx workbook with
openpyxl in read-only mode, as strings (an empty cell gives ""), and prints one line:

    rows=N seconds=S peak_rss_kib=K

seconds is the wall time of load_workbook + reading the column, best of --repeat runs;
peak_rss_kib is the process's ru_maxrss (KiB) after the runs. Use Debian's python3-openpyxl:
/usr/bin/python3 bench/openpyxl_import.py FILE [--repeat N] [--expect ROWS]
"""

import argparse
import resource
import sys
import time

import openpyxl


def read_column_a(path):
    workbook = openpyxl.load_workbook(path, read_only=True)
    try:
        sheet = workbook["Sheet1"]
        texts = []
        for (value,) in sheet.iter_rows(min_col=1, max_col=1, values_only=True):
            texts.append("" if value is None else str(value))
        return texts
    finally:
        workbook.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--repeat", type=int, default=1, help="runs; the best time is printed")
    parser.add_argument("--expect", type=int, help="fail unless this many rows are read")
    args = parser.parse_args()

    best = None
    rows = 0
    for _ in range(max(1, args.repeat)):
        start = time.perf_counter()
        texts = read_column_a(args.file)
        seconds = time.perf_counter() - start
        rows = len(texts)
        best = seconds if best is None else min(best, seconds)
        del texts
    if args.expect is not None and rows != args.expect:
        print(f"{args.file}: {rows} rows read, expected {args.expect}", file=sys.stderr)
        return 1
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"rows={rows} seconds={best:.3f} peak_rss_kib={peak}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
