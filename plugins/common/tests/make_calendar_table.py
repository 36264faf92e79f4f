#!/usr/bin/env python3
"""Writes the calendar the date tests compare with, from Python's datetime:
for every month of 1601 to 2400, its length and the weekdays (0 Monday) of
its first and last day."""
import calendar
import datetime
import sys

with open(sys.argv[1], "w") as out:
    for year in range(1601, 2401):
        for month in range(1, 13):
            days = calendar.monthrange(year, month)[1]
            first = datetime.date(year, month, 1).weekday()
            last = datetime.date(year, month, days).weekday()
            out.write("{%d, %d, %d, %d, %d},\n" % (year, month, days, first, last))
