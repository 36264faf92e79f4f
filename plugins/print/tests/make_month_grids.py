#!/usr/bin/env python3
"""Writes the month grids the calendar test compares with, from Python's
calendar module: every month of 2003 to 2005 with Monday (0) and Sunday (6)
as the first column, as 42 day numbers (0 for an empty cell)."""
import calendar
import sys

with open(sys.argv[1], "w") as out:
    for first in (0, 6):
        grid = calendar.Calendar(first)
        for year in range(2003, 2006):
            for month in range(1, 13):
                days = [d for week in grid.monthdayscalendar(year, month) for d in week]
                days += [0] * (42 - len(days))
                out.write("{%d, %d, %d, {%s}},\n" % (first, year, month, ", ".join(map(str, days))))
