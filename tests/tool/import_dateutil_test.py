#!/usr/bin/python3
"""Imported recurring events fall on the days python3-dateutil gives them.

Makes an iCalendar file of recurring events (every rule form the import
takes, and random ones), imports it with gomemlet-tool into new memlet
files, and for every event that came in compares the days `agenda` lists
from its DTSTART for ten years with dateutil's expansion of the event's own
DTSTART and RRULE, plus DTSTART itself where it is off the rule (RFC 5545
counts it). Independent of the tool's code: only its command line is used.

Usage: import_dateutil_test.py PATH-TO-gomemlet-tool
"""
import os
import random
import subprocess
import sys
import tempfile
from datetime import date, datetime, timedelta

from dateutil.rrule import rrulestr

TOOL = os.path.abspath(sys.argv[1])
DAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"]

# Rule forms each with a DTSTART: on the rule, off it, timed, all-day, ended
# with a year.
FIXED = [
    ("19870105T091500", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"),
    ("19870101", "FREQ=DAILY"),
    ("19870115", "FREQ=WEEKLY"),
    ("19870131", "FREQ=MONTHLY"),
    ("19870115", "FREQ=MONTHLY;BYMONTHDAY=15"),
    ("19870113", "FREQ=MONTHLY;BYDAY=2TU"),
    ("19870130T120000", "FREQ=MONTHLY;BYDAY=5FR"),
    ("19870106", "FREQ=MONTHLY;BYDAY=TU"),
    ("19871225", "FREQ=YEARLY"),
    ("19880229", "FREQ=YEARLY"),
    ("19871225", "FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=25"),
    ("19870315", "FREQ=YEARLY;BYMONTH=3,9"),
    ("19870113", "FREQ=YEARLY;BYMONTHDAY=13"),
    ("19871126", "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH"),
    ("19870105", "FREQ=YEARLY;BYDAY=1MO"),
    ("19870213", "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13"),
    ("19870213", "FREQ=YEARLY;BYMONTHDAY=13;BYDAY=FR"),
    ("19870103T100000", "FREQ=DAILY;BYDAY=SA,SU"),
    ("19870101", "FREQ=YEARLY;BYMONTH=1,7;BYMONTHDAY=1,15"),
    ("19860201", "FREQ=DAILY;BYMONTH=2"),
    ("19860207", "FREQ=WEEKLY;BYMONTH=2;BYDAY=FR"),
    ("19860311", "FREQ=MONTHLY;BYMONTH=3;BYDAY=2TU"),
    ("19960229", "FREQ=YEARLY;BYMONTH=2;BYDAY=TH;BYMONTHDAY=29"),
    ("19870105", "FREQ=WEEKLY;BYDAY=MO;UNTIL=19871231"),
    ("19870105T090000", "FREQ=WEEKLY;BYDAY=MO;UNTIL=19871231T235959"),
    ("19870105", "FREQ=WEEKLY;BYDAY=MO;UNTIL=19880103"),
    ("19880229", "FREQ=YEARLY;UNTIL=19911231"),
    ("19870106T090000", "FREQ=WEEKLY;BYDAY=MO"),  # off the rule
    ("19870106", "FREQ=WEEKLY;BYDAY=MO;UNTIL=19871231"),  # off the rule, one year
    ("19870102", "FREQ=MONTHLY;BYDAY=1MO;WKST=SU"),  # off the rule
]


def random_rule(rng):
    freq = rng.choice(["DAILY", "WEEKLY", "MONTHLY", "YEARLY"])
    parts = ["FREQ=" + freq]
    if rng.random() < 0.4:
        parts.append("BYMONTH=" + ",".join(str(m) for m in sorted(rng.sample(range(1, 13), rng.randint(1, 3)))))
    if freq != "WEEKLY" and rng.random() < 0.4:
        parts.append("BYMONTHDAY=" + ",".join(str(d) for d in sorted(rng.sample(range(1, 32), rng.randint(1, 3)))))
    if rng.random() < 0.6:
        days = []
        for wd in rng.sample(DAYS, rng.randint(1, 3)):
            n = ""
            if freq in ("MONTHLY", "YEARLY") and rng.random() < 0.5:
                n = str(rng.randint(1, 5))
            days.append(n + wd)
        parts.append("BYDAY=" + ",".join(days))
    return ";".join(parts)


def random_start(rng, first_year, last_year):
    d = date(first_year, 1, 1) + timedelta(days=rng.randrange((date(last_year, 12, 31) - date(first_year, 1, 1)).days))
    if rng.random() < 0.5:
        return d.strftime("%Y%m%d")
    return d.strftime("%Y%m%d") + "T%02d%02d00" % (rng.randrange(24), rng.randrange(60))


def start_of(dtstart):
    if "T" in dtstart:
        return datetime.strptime(dtstart, "%Y%m%dT%H%M%S")
    return datetime.strptime(dtstart, "%Y%m%d")


def property_of(dtstart):
    return "DTSTART:" + dtstart if "T" in dtstart else "DTSTART;VALUE=DATE:" + dtstart


def by_day_items(rrule):
    """The rule once for each item of its BYDAY list.

    A BYDAY list means the days of any of its items (RFC 5545). dateutil
    takes a list that mixes counted and plain weekdays (BYDAY=MO,4TH) as
    days that are both, which none is; so each item is expanded alone and
    the days joined."""
    parts = rrule.split(";")
    for i, part in enumerate(parts):
        if part.startswith("BYDAY="):
            return [";".join(parts[:i] + ["BYDAY=" + item] + parts[i + 1:]) for item in part[6:].split(",")]
    return [rrule]


def expected_days(dtstart, rrule):
    """The days from DTSTART for ten years: the rule's, and DTSTART's own."""
    start = start_of(dtstart)
    end = start.replace(year=start.year + 10) if not (start.month == 2 and start.day == 29) else \
        start.replace(year=start.year + 10, day=28)
    days = set()
    for one in by_day_items(rrule):
        rule = rrulestr(property_of(dtstart).replace(";VALUE=DATE", "") + "\nRRULE:" + one)
        days |= {d.date() for d in rule.between(start, end, inc=True) if d.date() < end.date()}
    days.add(start.date())
    return days, start.date(), end.date()


def on_its_rule(dtstart, rrule):
    start = start_of(dtstart)
    for one in by_day_items(rrule):
        rule = rrulestr(property_of(dtstart).replace(";VALUE=DATE", "") + "\nRRULE:" + one)
        first = rule.after(start, inc=True)
        if first is not None and first.date() == start.date():
            return True
    return False


def calendar(events):
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//EN"]
    for title, dtstart, rrule in events:
        lines += ["BEGIN:VEVENT", "UID:" + title, property_of(dtstart), "RRULE:" + rrule, "SUMMARY:" + title,
                  "END:VEVENT"]
    return "\r\n".join(lines + ["END:VCALENDAR"]) + "\r\n"


def run(args, cwd):
    return subprocess.run([TOOL] + args, cwd=cwd, capture_output=True, text=True)


def agenda_days(memlet_file, first, last, cwd):
    """Every title's days that agenda lists from first to last (dates)."""
    found = {}
    d = first
    while d <= last:
        count = min(366, (last - d).days + 1)
        r = run(["agenda", "--brief", "--from", d.isoformat(), "--days", str(count), memlet_file], cwd)
        if r.returncode != 0:
            sys.exit("agenda failed: " + r.stderr)
        for line in r.stdout.splitlines():
            words = line.split()
            if count == 1:
                day = d
            else:
                day = date.fromisoformat(words[0])
            found.setdefault(words[-1], set()).add(day)
        d += timedelta(days=count)
    return found


def check(events, century, cwd):
    with open(os.path.join(cwd, "cal.ics"), "w", newline="") as f:
        f.write(calendar(events))
    memlet_file = "C%s.DAT" % century
    r = run(["import", "--century", century, "cal.ics", memlet_file], cwd)
    if r.returncode not in (0, 1):
        sys.exit("import failed: " + r.stdout + r.stderr)
    imported = {line.split('"')[1] for line in r.stdout.splitlines() if line.startswith("imported ")}
    refused = [line for line in r.stdout.splitlines() if line.startswith("refused ")]
    compared = 0
    spans = {}
    for title, dtstart, rrule in events:
        if title in imported:
            spans[title] = expected_days(dtstart, rrule)
    first = min(s[1] for s in spans.values())
    last = max(s[2] for s in spans.values())
    listed = agenda_days(memlet_file, first, last, cwd)
    failures = 0
    for title, dtstart, rrule in events:
        if title not in imported:
            continue
        want, start, end = spans[title]
        got = {d for d in listed.get(title, set()) if start <= d < end}
        compared += 1
        if got != want:
            failures += 1
            print("%s DTSTART %s RRULE %s: agenda and dateutil differ on %s" % (
                title, dtstart, rrule, sorted(got ^ want)[:5]))
    return compared, len(refused), failures


def main():
    rng = random.Random(26)
    nineteen = [("E%d" % i, s, r) for i, (s, r) in enumerate(FIXED)]
    for i in range(300):
        nineteen.append(("R%d" % i, random_start(rng, 1986, 1999), random_rule(rng)))
    # Century 20: rules of every year, each from a DTSTART on its rule (the
    # agenda reads a dated memlet's year in the century of the file).
    twenty = []
    while len(twenty) < 100:
        dtstart, rrule = random_start(rng, 2027, 2040), random_rule(rng)
        if on_its_rule(dtstart, rrule):
            twenty.append(("T%d" % len(twenty), dtstart, rrule))
    failures = 0
    with tempfile.TemporaryDirectory() as cwd:
        for events, century, least in ((nineteen, "19", 200), (twenty, "20", 80)):
            compared, refused, failed = check(events, century, cwd)
            print("century %s: %d events compared over ten years each, %d refused, %d differ" % (
                century, compared, refused, failed))
            if compared < least:
                print("too few events came in")
                failures += 1
            failures += failed
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
