#!/usr/bin/env node
// The shipped lunar year list (vqdown/RL.txt) and the reference data that checks it.
//
// The calendar is computed from the sky with astronomy-engine (VSOP87 Sun, its own lunar
// theory, Espenak-Meeus delta T): a lunar month begins on the civil day of a new moon; the
// month holding the winter solstice (冬至) is the 11th; when 13 months lie between two such
// months, the first of them without a principal term (中气, a multiple of 30 degrees of solar
// longitude) is the leap month and repeats the number of the month before it. Civil days are
// China time: UTC+8 from 1929 on, Beijing local mean time (UTC+7:45:40) before, as the
// calendars of those years were computed.
//
// The calendar as published wins over the computation: for the few months whose new moon or
// principal term lies within minutes of midnight the published month is taken from
// PUBLISHED below, and `check` prints every such month with the computed instant.
//
// Usage (the packages live in a scratch folder $SCRATCH outside the repository):
//   mkdir -p "$SCRATCH" && cd "$SCRATCH" && npm install astronomy-engine lunar-javascript js-calendar-converter
//   export NODE_PATH=$SCRATCH/node_modules
//   node tools/calendar_data/lunar_calendar.js rl 1901 2099 > assets/vqdown/RL.txt
//   node tools/calendar_data/lunar_calendar.js ref-lj 1901 2099 \
//       > tests/calendar/data/lunar_months_1901_2099_lj.txt
//   node tools/calendar_data/lunar_calendar.js ref-table 1901 2099 \
//       > tests/calendar/data/lunar_months_1901_2099_table.txt
//   node tools/calendar_data/lunar_calendar.js check 1901 2099
//
//   rl         the list in the replacement-file format: header, one line per lunar year, CR LF
//   ref-lj     one line per month (first day, lunar year, month, leap flag, days) from
//              lunar-javascript (寿星 algorithms with their published-calendar corrections)
//   ref-table  the same from the month-length table of js-calendar-converter (a bit table of
//              1900-2100 copied from published almanacs), an independent second reference
//   check      every disagreement between the computation, the two references and the list,
//              and every new moon or principal term within 30 minutes of midnight
'use strict';
const Astronomy = require('astronomy-engine');

const DAY_MS = 86400e3;
const MIN_MS = 60e3;
// Beijing local mean time: 116°25' E.
const LMT_OFFSET_MS = (7 * 3600 + 45 * 60 + 40) * 1000;
const CST_OFFSET_MS = 8 * 3600e3;
const CST_FROM_MS = Date.UTC(1929, 0, 1) - CST_OFFSET_MS;

// Months whose published start differs from the computed one: first day as computed -> first
// day as published. Both are new moons within minutes of midnight, China time, where both
// references (lunar-javascript and the month table) agree against this computation:
//   1906 month 4: new moon 1906-04-23 23:52:45 local mean time; the almanac of 1906, computed
//                 with the older theory of its day, began the month on the 24th.
//   2097 month 7: new moon 2097-08-08 00:00:15 UTC+8 here; the tables begin it on the 7th.
// (2057 month 9 is left as computed: new moon 2057-09-29 00:00:40 UTC+8, with lunar-javascript;
// only the month table begins it on the 28th.)
const PUBLISHED = {'1906-04-23': '1906-04-24', '2097-08-08': '2097-08-07'};

function offsetAt(ms) {
  return ms >= CST_FROM_MS ? CST_OFFSET_MS : LMT_OFFSET_MS;
}
// Civil day number (days since 1970-01-01) of an instant in China time.
function civilDay(ms) {
  return Math.floor((ms + offsetAt(ms)) / DAY_MS);
}
// Minutes from the nearest midnight, China time.
function minutesFromMidnight(ms) {
  const m = ((ms + offsetAt(ms)) % DAY_MS + DAY_MS) % DAY_MS / MIN_MS;
  return Math.min(m, 1440 - m);
}
function iso(day) {
  return new Date(day * DAY_MS).toISOString().slice(0, 10);
}
function instantText(ms) {
  const off = offsetAt(ms);
  const zone = off === CST_OFFSET_MS ? 'UTC+8' : 'UTC+7:45:40';
  return new Date(ms + off).toISOString().slice(0, 19).replace('T', ' ') + ' ' + zone;
}
function dayOfIso(text) {
  return Math.round(Date.parse(text + 'T00:00:00Z') / DAY_MS);
}
function pad(n, w) {
  return String(n).padStart(w, '0');
}

// New moons and principal terms from one winter before `from` to one year after `to`.
function sky(from, to) {
  const newMoons = [];
  let t = Astronomy.MakeTime(new Date(Date.UTC(from - 1, 9, 1)));
  const end = Date.UTC(to + 2, 2, 1);
  for (;;) {
    const nm = Astronomy.SearchMoonPhase(0, t, 40);
    if (nm.date.getTime() > end) break;
    newMoons.push(nm.date.getTime());
    t = nm.AddDays(20);
  }
  const terms = [];  // {ms, lon}: every principal term, each searched from the one before
  let tt = Astronomy.MakeTime(new Date(Date.UTC(from - 2, 11, 1)));
  for (let lon = 270; tt.date.getTime() < end; lon = (lon + 30) % 360) {
    const at = Astronomy.SearchSunLongitude(lon, tt, 40);
    terms.push({ms: at.date.getTime(), lon});
    tt = at.AddDays(20);
  }
  terms.sort((a, b) => a.ms - b.ms);
  return {newMoons, terms};
}

// The computed months: {first, year, month, leap, days, moonMs}.
function computedMonths(from, to) {
  const {newMoons, terms} = sky(from, to);
  let starts = newMoons.map((ms) => ({day: civilDay(ms), ms}));
  starts = starts.map((s) => {
    const p = PUBLISHED[iso(s.day)];
    return p ? {day: dayOfIso(p), ms: s.ms, published: true} : s;
  });
  const termDays = terms.map((x) => ({day: civilDay(x.ms), lon: x.lon, ms: x.ms}));
  const months = [];
  for (let i = 0; i + 1 < starts.length; i++) {
    const a = starts[i].day, b = starts[i + 1].day;
    const inside = termDays.filter((x) => x.day >= a && x.day < b);
    months.push({first: a, days: b - a, moonMs: starts[i].ms, published: !!starts[i].published,
                 terms: inside, solstice: inside.some((x) => x.lon === 270)});
  }
  // Number the months between consecutive solstice months.
  const solstices = months.map((m, i) => (m.solstice ? i : -1)).filter((i) => i >= 0);
  for (let s = 0; s + 1 < solstices.length; s++) {
    const i0 = solstices[s], i1 = solstices[s + 1];
    const leapYear = i1 - i0 === 13;
    let leapDone = !leapYear;
    let number = 11;
    for (let i = i0; i < i1; i++) {
      const m = months[i];
      if (i > i0) {
        if (!leapDone && m.terms.length === 0) {
          m.leap = true;
          leapDone = true;
        } else {
          number = number % 12 + 1;
        }
      }
      m.month = number;
      m.leap = !!m.leap;
    }
  }
  // The lunar year of month 1 onward is the Gregorian year it starts in; months 11 and 12 before
  // it belong to the year before.
  const out = [];
  let year = null;
  for (const m of months) {
    if (m.month === undefined) continue;
    if (m.month === 1 && !m.leap) year = new Date(m.first * DAY_MS).getUTCFullYear();
    if (year === null) continue;
    m.year = year;
    if (m.year >= from && m.year <= to) out.push(m);
  }
  return out;
}

function printMonths(months, source) {
  const out = [`# first_day lunar_year month leap days   (${source})`];
  for (const m of months) out.push(`${iso(m.first)} ${m.year} ${m.month} ${m.leap ? 1 : 0} ${m.days}`);
  process.stdout.write(out.join('\n') + '\n');
}

function lunarJavascriptMonths(from, to) {
  const {LunarYear, Solar} = require('lunar-javascript');
  const seen = new Map();
  for (let y = from - 1; y <= to + 1; y++) {
    for (const m of LunarYear.fromYear(y).getMonths()) {
      if (m.getYear() < from || m.getYear() > to) continue;
      const s = Solar.fromJulianDay(m.getFirstJulianDay());
      const first = dayOfIso(`${pad(s.getYear(), 4)}-${pad(s.getMonth(), 2)}-${pad(s.getDay(), 2)}`);
      seen.set(first, {first, year: m.getYear(), month: Math.abs(m.getMonth()), leap: m.isLeap(),
                       days: m.getDayCount()});
    }
  }
  return [...seen.values()].sort((a, b) => a.first - b.first);
}

// The bit table: bits 4..15 the lengths of months 1..12 (bit 15 month 1; set = 30 days), bits
// 0..3 the leap month, bit 16 the leap month's length; lunar 1900 starts on 1900-01-31.
function tableMonths(from, to) {
  const {lunarInfo} = require('js-calendar-converter/src/constant/Lunar.js');
  const months = [];
  let day = dayOfIso('1900-01-31');
  for (let y = 1900; y <= 2100 && y <= to; y++) {
    const info = lunarInfo[y - 1900];
    const leap = info & 0xf;
    for (let m = 1; m <= 12; m++) {
      const days = info & (0x10000 >> m) ? 30 : 29;
      if (y >= from) months.push({first: day, year: y, month: m, leap: false, days});
      day += days;
      if (m === leap) {
        const ld = info & 0x10000 ? 30 : 29;
        if (y >= from) months.push({first: day, year: y, month: m, leap: true, days: ld});
        day += ld;
      }
    }
  }
  return months;
}

function printList(from, to) {
  const months = computedMonths(from, to);
  const lines = [`${iso(months[0].first)}:${pad(from, 4)}-01-01`];
  const leapChar = (n) => (n <= 9 ? String(n) : 'ABC'[n - 10]);
  for (let y = from; y <= to; y++) {
    const ms = months.filter((m) => m.year === y);
    const leap = ms.find((m) => m.leap);
    if (ms.length !== (leap ? 13 : 12)) throw new Error(`lunar year ${y} has ${ms.length} months`);
    const lengths = ms.map((m) => (m.days === 30 ? '1' : '0'));
    if (!leap) lengths.push('x');
    lines.push(`${pad(y, 4)}[${leap ? leapChar(leap.month) : 0}]${lengths.join(',')}`);
  }
  process.stdout.write(lines.join('\r\n') + '\r\n');
}

function key(m) {
  return `${iso(m.first)} ${m.year} ${m.month} ${m.leap ? 1 : 0} ${m.days}`;
}

function check(from, to) {
  const ours = computedMonths(from, to);
  const lj = lunarJavascriptMonths(from, to);
  const table = tableMonths(from, to);
  const byFirst = (list) => new Map(list.map((m) => [m.first, m]));
  const ljBy = byFirst(lj), tableBy = byFirst(table), oursBy = byFirst(ours);
  const firsts = [...new Set([...ours, ...lj, ...table].map((m) => m.first))].sort((a, b) => a - b);
  let disputes = 0;
  for (const f of firsts) {
    const o = oursBy.get(f), a = ljBy.get(f), b = tableBy.get(f);
    const same = o && a && b && key(o) === key(a) && key(o) === key(b);
    if (!same) {
      disputes++;
      process.stdout.write(`${iso(f)}: computed ${o ? key(o) : '-'} | lunar-javascript ` +
                           `${a ? key(a) : '-'} | table ${b ? key(b) : '-'}\n`);
    }
  }
  // Instants close to midnight, with the month they decide.
  for (const m of ours) {
    if (minutesFromMidnight(m.moonMs) < 30 || m.published)
      process.stdout.write(`new moon ${instantText(m.moonMs)} starts ${m.year}-${m.leap ? '闰' : ''}` +
                           `${m.month} on ${iso(m.first)}${m.published ? ' (published day)' : ''}\n`);
    for (const t of m.terms) {
      if (minutesFromMidnight(t.ms) < 30)
        process.stdout.write(`principal term ${t.lon}° ${instantText(t.ms)} in ${m.year}-` +
                             `${m.leap ? '闰' : ''}${m.month}\n`);
    }
  }
  process.stdout.write(`${ours.length} months, ${disputes} month line(s) differ\n`);
}

const [cmd, a, b] = process.argv.slice(2);
const from = Number(a);
const to = Number(b);
const commands = {
  rl: () => printList(from, to),
  'ref-lj': () => printMonths(lunarJavascriptMonths(from, to), 'lunar-javascript'),
  'ref-table': () => printMonths(tableMonths(from, to), 'js-calendar-converter month table'),
  computed: () => printMonths(computedMonths(from, to), 'astronomy-engine, this tool'),
  check: () => check(from, to),
};
if (!commands[cmd] || !Number.isInteger(from) || !Number.isInteger(to) || from > to) {
  process.stderr.write('usage: lunar_calendar.js rl|ref-lj|ref-table|computed|check FROM_YEAR TO_YEAR\n');
  process.exit(2);
}
commands[cmd]();
