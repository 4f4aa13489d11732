#!/usr/bin/python3
"""Expands DTSTART/RRULE pairs with dateutil, independently of the tool.

Each input line: ID <TAB> DTSTART property line <TAB> RRULE property line
(or nothing). Each output line: ID <TAB> the days, YYYYMMDD, comma-separated.
"""
import sys

from dateutil.rrule import rrulestr

for line in sys.stdin:
    ident, dtstart, rrule = line.rstrip("\n").split("\t")
    if rrule:
        days = sorted({d.strftime("%Y%m%d") for d in rrulestr(dtstart + "\n" + rrule, forceset=True)})
    else:
        # Without a rule the event is its DTSTART alone (RFC 5545 3.8.5.3).
        days = [dtstart.split(":")[1][:8]]
    print(ident + "\t" + ",".join(days))
