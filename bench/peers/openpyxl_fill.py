"""The peer of bench_reports --fill: writes the same workbook cells with openpyxl.

    openpyxl_fill.py DIR [RUNS]   reads DIR/data.json, writes DIR/peer.xlsx, prints the best ms
"""
import json
import sys
import time

import openpyxl
from openpyxl.styles import Font


def fill(data, out):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Report"
    for col, width in (("A", 24), ("B", 48), ("C", 10), ("D", 10)):
        ws.column_dimensions[col].width = width
    bold = Font(bold=True)
    ws["A1"] = data["title"]
    ws["A1"].font = bold
    for col, text in zip("ABCD", ("File", "Path", "Size", "Hits")):
        ws[col + "2"] = text
        ws[col + "2"].font = bold
    row = 3
    for f in data["files"]:
        ws.cell(row=row, column=1, value=f["name"])
        ws.cell(row=row, column=2, value=f["path"])
        ws.cell(row=row, column=3, value=str(f["size"]))
        ws.cell(row=row, column=4, value=str(f["hitcount"]))
        row += 1
    ws.cell(row=row, column=1, value="end of report")
    wb.save(out)


def main():
    folder = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with open(folder + "/data.json", encoding="utf-8") as f:
        data = json.load(f)
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        fill(data, folder + "/peer.xlsx")
        ms = (time.perf_counter() - start) * 1000.0
        best = ms if best is None or ms < best else best
    print("%.3f" % best)


main()
