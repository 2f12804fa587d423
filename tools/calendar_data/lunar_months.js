#!/usr/bin/env node
// Reference data for the lunar calendar, made with lunar-javascript (a port of the 寿星
// algorithms: new moons and solar terms from VSOP87/ELP truncations, China Standard Time).
//
//   months FROM_YEAR TO_YEAR   one line per lunar month whose lunar year lies in the range:
//                              first Gregorian day, lunar year, month, leap flag (1 = leap),
//                              number of days; the whole-range test expands it day by day
//   rl FROM_YEAR TO_YEAR       a lunar year list in the replacement-file format (header line,
//                              then one line per lunar year), CR LF line ends; the shipped
//                              list is made by lunar_calendar.js from the sky instead
//   check FROM_YEAR TO_YEAR    compares every month start with the new moon found by
//                              astronomy-engine (a second, independent ephemeris) and prints
//                              the new moons within an hour of midnight, China time
//
// Usage (the package lives in a scratch folder $SCRATCH outside the repository):
//   mkdir -p "$SCRATCH" && cd "$SCRATCH" && npm install lunar-javascript
//   NODE_PATH=$SCRATCH/node_modules node tools/calendar_data/lunar_months.js months 2010 2030 \
//       > tests/calendar/data/lunar_months_2010_2030.txt
'use strict';
const {LunarYear, Solar} = require('lunar-javascript');

function pad(n, w) {
  return String(n).padStart(w, '0');
}

function isoOfJulianDay(jd) {
  const s = Solar.fromJulianDay(jd);
  return `${pad(s.getYear(), 4)}-${pad(s.getMonth(), 2)}-${pad(s.getDay(), 2)}`;
}

// Every lunar month of the lunar years from..to, in order.
function monthsOf(from, to) {
  const seen = new Map();
  for (let y = from - 1; y <= to + 1; y++) {
    for (const m of LunarYear.fromYear(y).getMonths()) {
      if (m.getYear() < from || m.getYear() > to) continue;
      seen.set(m.getFirstJulianDay(), m);
    }
  }
  return [...seen.values()].sort((a, b) => a.getFirstJulianDay() - b.getFirstJulianDay());
}

function printMonths(from, to) {
  const out = ['# first_day lunar_year month leap days   (lunar-javascript, China Standard Time)'];
  for (const m of monthsOf(from, to)) {
    out.push(`${isoOfJulianDay(m.getFirstJulianDay())} ${m.getYear()} ${Math.abs(m.getMonth())} ` +
             `${m.isLeap() ? 1 : 0} ${m.getDayCount()}`);
  }
  process.stdout.write(out.join('\n') + '\n');
}

function printList(from, to) {
  const months = monthsOf(from, to);
  const first = isoOfJulianDay(months[0].getFirstJulianDay());
  const lines = [`${first}:${pad(from, 4)}-01-01`];
  for (let y = from; y <= to; y++) {
    const ms = months.filter((m) => m.getYear() === y);
    const leap = ms.find((m) => m.isLeap());
    // A leap month after month 10, 11 or 12 is written A, B or C (lunar 1984, 2033).
    const leapChar = leap ? '0123456789ABC'[Math.abs(leap.getMonth())] : '0';
    const lengths = ms.map((m) => (m.getDayCount() === 30 ? '1' : '0'));
    if (!leap) lengths.push('x');
    lines.push(`${pad(y, 4)}[${leapChar}]${lengths.join(',')}`);
  }
  process.stdout.write(lines.join('\r\n') + '\r\n');
}

// Month starts against astronomy-engine's new moons (needs that package too).
function checkMonths(from, to) {
  const Astronomy = require('astronomy-engine');
  let differ = 0;
  for (const m of monthsOf(from, to)) {
    const first = isoOfJulianDay(m.getFirstJulianDay());
    const start = new Date(Date.parse(first + 'T00:00:00Z') - 5 * 86400e3);
    const moon = Astronomy.SearchMoonPhase(0, start, 10);
    const cst = new Date(moon.date.getTime() + 8 * 3600e3);
    const moonDay = cst.toISOString().slice(0, 10);
    const minutes = cst.getUTCHours() * 60 + cst.getUTCMinutes();
    const near = Math.min(minutes, 1440 - minutes) < 60;
    if (moonDay !== first) differ++;
    if (moonDay !== first || near) {
      process.stdout.write(`${first} ${m.getYear()}-${Math.abs(m.getMonth())}${m.isLeap() ? ' leap' : ''}: ` +
                           `new moon ${cst.toISOString().slice(0, 19).replace('T', ' ')} UTC+8` +
                           `${moonDay !== first ? '  DIFFERS' : ''}\n`);
    }
  }
  process.stdout.write(`${differ} month start(s) differ\n`);
}

const [cmd, a, b] = process.argv.slice(2);
const from = Number(a);
const to = Number(b);
if (!['months', 'rl', 'check'].includes(cmd) || !Number.isInteger(from) || !Number.isInteger(to) || from > to) {
  process.stderr.write('usage: lunar_months.js months|rl|check FROM_YEAR TO_YEAR\n');
  process.exit(2);
}
if (cmd === 'months') printMonths(from, to);
else if (cmd === 'check') checkMonths(from, to);
else printList(from, to);
