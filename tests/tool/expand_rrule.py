#!/usr/bin/python3
"""Expands DTSTART/RRULE pairs with dateutil, independently of the tool.

Each input line: ID <TAB> DTSTART property line <TAB> RRULE property line
(or nothing). Each output line: ID <TAB> the days, YYYYMMDD, comma-separated.

With two arguments FIRST LAST (YYYYMMDD), only the days from FIRST to LAST
are given (a rule without UNTIL has no last day of its own).

With the one argument --headings, each input line is a day YYYYMMDD and each
output line that day, a blank and its date as a report heading writes it:
weekday, month and year in English, "WEDNESDAY, DECEMBER 23,2026".
"""
import sys
from datetime import datetime

from dateutil.rrule import rrulestr

if sys.argv[1:] == ["--headings"]:
    for line in sys.stdin:
        day = line.strip()
        d = datetime.strptime(day, "%Y%m%d")
        print(day + " " + d.strftime("%A, %B ").upper() + str(d.day) + "," + str(d.year))
    sys.exit(0)

bounds = None
if len(sys.argv) == 3:
    bounds = (datetime.strptime(sys.argv[1], "%Y%m%d"),
              datetime.strptime(sys.argv[2] + "235959", "%Y%m%d%H%M%S"))

for line in sys.stdin:
    ident, dtstart, rrule = line.rstrip("\n").split("\t")
    if rrule:
        rules = rrulestr(dtstart + "\n" + rrule, forceset=True)
        occurrences = rules.between(*bounds, inc=True) if bounds else rules
        days = sorted({d.strftime("%Y%m%d") for d in occurrences})
    else:
        # Without a rule the event is its DTSTART alone (RFC 5545 3.8.5.3).
        days = [dtstart.split(":")[1][:8]]
        if bounds and not (bounds[0].strftime("%Y%m%d") <= days[0] <= bounds[1].strftime("%Y%m%d")):
            days = []
    print(ident + "\t" + ",".join(days))
