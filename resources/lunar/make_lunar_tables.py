#!/usr/bin/python3
# Writes src/model/ChineseCalendarTables.cpp: the Chinese calendar of the lunar years 1901 to 2050
# computed from an ephemeris (Debian package python3-ephem), in Beijing time (UTC+8).
#   new moons: the first day of each lunar month (the Beijing date of the new moon);
#   solar terms: the Beijing dates on which the sun's apparent longitude reaches a multiple of 15 degrees;
#   months: month 11 holds the winter solstice; in a year of 13 months between two winter
#   solstices the first month without a major term (大寒, 雨水, ..., 冬至) is the leap month.
# Usage: make_lunar_tables.py OUTPUT.cpp
import sys
import ephem, math, datetime
TZ = 8/24.0
def sun_lon(d):
    s = ephem.Sun(d)
    eq = ephem.Equatorial(s.ra, s.dec, epoch=d)
    return math.degrees(ephem.Ecliptic(eq).lon)
def term_time(target, guess):
    # find time near guess where sun_lon == target
    d = ephem.Date(guess)
    for _ in range(50):
        diff = (target - sun_lon(d) + 180) % 360 - 180
        if abs(diff) < 1e-7: break
        d = ephem.Date(d + diff * 365.2422/360)
    return d
def bj_date(d):
    dt = ephem.Date(d + TZ).datetime()
    return dt.date(), dt
# solar terms for each Gregorian month 1900..2051: term1 ~ day 6, term2 ~ day 21
terms = {}  # (y,m) -> (day1, day2, dt1, dt2)
for y in range(1899, 2053):
    for m in range(1, 13):
        k1 = (285 + 30*(m-1)) % 360
        k2 = (k1 + 15) % 360
        t1 = term_time(k1, '%d/%d/6 00:00' % (y, m))
        t2 = term_time(k2, '%d/%d/21 00:00' % (y, m))
        d1, x1 = bj_date(t1); d2, x2 = bj_date(t2)
        assert d1.month == m and d2.month == m, (y, m, d1, d2)
        terms[(y, m)] = (d1.day, d2.day, x1, x2)
# new moons
nm = []
d = ephem.Date('1899/10/1')
while d < ephem.Date('2053/6/1'):
    d = ephem.next_new_moon(d)
    nm.append(bj_date(d)[0]); d = ephem.Date(d + 1)
# winter solstice dates (term 2 of December)
def ws(y): return datetime.date(y, 12, terms[(y, 12)][1])
# zhongqi dates: second term of every month (大寒,雨水,春分,...,冬至)
zq = sorted(datetime.date(y, m, terms[(y, m)][1]) for (y, m) in terms)
def month_index_containing(day):
    for i in range(len(nm)-1):
        if nm[i] <= day < nm[i+1]: return i
# label months
labels = {}  # index of new moon -> (lunar month, leap)
for y in range(1899, 2052):
    a = month_index_containing(ws(y)); b = month_index_containing(ws(y+1))
    n = b - a
    leap_done = n == 12
    m = 11
    for i in range(a, b):
        has_zq = any(nm[i] <= z < nm[i+1] for z in zq)
        if not leap_done and not has_zq and i != a:
            labels[i] = (labels[i-1][0], True); leap_done = True
            continue
        labels[i] = (m, False)
        m = m % 12 + 1
# build years 1901..2050
years = {}
for i in sorted(labels):
    m, leap = labels[i]
    start = nm[i]; length = (nm[i+1] - nm[i]).days
    ly = start.year if not (m >= 11 and start.month <= 2) else start.year - 1
    if m >= 11 and start.month >= 11: ly = start.year
    if m <= 2 and start.month >= 11: ly = start.year + 1
    years.setdefault(ly, []).append((m, leap, length, start))
month_words = []; leaps = []; newyears = []
for y in range(1901, 2051):
    ms = years[y]
    w = 0; bit = 15; L = 0
    for (m, leap, length, start) in ms:
        if leap: L = m
        if length == 30: w |= 1 << bit
        bit -= 1
    assert len(ms) in (12, 13)
    month_words.append(w); leaps.append(L)
    newyears.append([s for (m, lp, l, s) in ms if m == 1 and not lp][0])

o = []
o.append('#include "model/ChineseCalendarTables.h"\n')
o.append('// Written by resources/lunar/make_lunar_tables.py; do not edit.')
o.append('// The Chinese calendar of the lunar years 1901 to 2050 as published for China (Beijing time,')
o.append('// UTC+8): new moons and the sun\'s longitude computed from an ephemeris, month numbering by the')
o.append('// winter-solstice rule (month 11 holds the winter solstice; in a year of 13 months the first month')
o.append('// without a major solar term is the leap month).\n')
o.append('namespace ChineseCalendarData {\n')
o.append('const std::array<quint16, YearCount> LunarMonthTable = {')
w = month_words
for i in range(0, 150, 10):
    o.append('    ' + ', '.join('0x%04X' % x for x in w[i:i+10]) + ',' + ' // %d' % (1901+i))
o.append('};\n')
o.append('const std::array<quint8, YearCount / 2> LeapMonthTable = {')
L = leaps; b = ['0x%X%X' % (L[i], L[i+1]) for i in range(0, 150, 2)]
for i in range(0, 75, 15):
    o.append('    ' + ', '.join(b[i:i+15]) + ',' + ' // %d' % (1901+2*i))
o.append('};\n')
o.append('const std::array<quint8, YearCount * 12> SolarTermTable = {')
t = [[terms[(y, m)][0], terms[(y, m)][1]] for y in range(1901, 2051) for m in range(1, 13)]
for y in range(150):
    row = t[y*12:(y+1)*12]
    o.append('    ' + ', '.join('0x%X%X' % (15-a, b-15) for a, b in row) + ',' + ' // %d' % (1901+y))
o.append('};\n')
o.append('} // namespace ChineseCalendarData')
open(sys.argv[1], 'w').write('\n'.join(o) + '\n')
