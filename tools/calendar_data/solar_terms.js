#!/usr/bin/env node
// Generates the solar-term table of the calendar layer (calendar/solar_term_table.cpp).
//
// Each of the 24 terms is the moment the Sun's apparent geocentric ecliptic longitude (true
// equinox of date, with nutation and aberration) reaches a multiple of 15 degrees. The moment
// is found with astronomy-engine (VSOP87 Earth series, IAU 2000B nutation, Espenak-Meeus delta T)
// and turned into a civil date in China Standard Time, UTC+8. Every moment is cross-checked
// against the 寿星 algorithm of lunar-javascript (its own VSOP87 truncation and delta T); a
// term whose two dates differ is printed to stderr with both moments, and the table keeps the
// astronomy-engine date.
//
// Usage (the packages live in a scratch folder $SCRATCH outside the repository):
//   mkdir -p "$SCRATCH" && cd "$SCRATCH" && npm install astronomy-engine lunar-javascript
//   NODE_PATH=$SCRATCH/node_modules node tools/calendar_data/solar_terms.js > calendar/solar_term_table.cpp
// With --list it prints one line per term instead: year, month, term number, UTC+8 moment of
// each method. The reference data of the tests, one line per term (date, term number), made by
// two implementations independent of this generator:
//   node tools/calendar_data/solar_terms.js --ref-lj > tests/calendar/data/solar_terms_1901_2100_lj.txt
//   node tools/calendar_data/solar_terms.js --ref-table \
//       > tests/calendar/data/solar_terms_1901_2100_table.txt
// (--ref-lj: lunar-javascript's term table of each year; --ref-table: the term table of
// js-calendar-converter, copied from published almanacs; needs that package too.)
'use strict';
const Astronomy = require('astronomy-engine');
const {ShouXingUtil, Solar} = require('lunar-javascript');

const FIRST_YEAR = 1901;
const LAST_YEAR = 2100;
const HOUR_MS = 3600 * 1000;

// Term k (1..24): k = 2m-1 is the first term of month m, k = 2m the second; 小寒 (k = 1) is
// at 285 degrees.
function termLongitude(k) {
  return (285 + 15 * (k - 1)) % 360;
}

function utc8Parts(ms) {
  const d = new Date(ms + 8 * HOUR_MS);
  return {
    y: d.getUTCFullYear(),
    m: d.getUTCMonth() + 1,
    d: d.getUTCDate(),
    text: d.toISOString().replace('T', ' ').slice(0, 19),
  };
}

// The moment by astronomy-engine, as milliseconds since 1970 (UTC).
function astronomyMoment(y, k) {
  const m = Math.ceil(k / 2);
  const guessDay = k % 2 === 1 ? 1 : 16;  // the search starts before the term
  const start = new Date(Date.UTC(y, m - 1, guessDay));
  const t = Astronomy.SearchSunLongitude(termLongitude(k), start, 20);
  if (!t) throw new Error(`no term ${k} in ${y}`);
  return t.date.getTime();
}

// The moment by lunar-javascript's 寿星 routine. qiAccurate takes the cumulative longitude in
// radians (J2000 sits at about 280 degrees) and returns Beijing-time days from J2000.
function shouxingMoment(y, k) {
  const lon = termLongitude(k);
  const turns = lon >= 285 ? y - 2000 : y - 2000 + 1;
  const w = (turns * 360 + lon) * Math.PI / 180;
  const bjDays = ShouXingUtil.qiAccurate(w);  // days since J2000.0 (2000-01-01 12:00), UTC+8
  const j2000Ms = Date.UTC(2000, 0, 1, 12);
  return j2000Ms + bjDays * 86400 * 1000 - 8 * HOUR_MS;
}

function pad(n) {
  return String(n).padStart(2, '0');
}

// One line per term, "YYYY-MM-DD k", from lunar-javascript's own term table.
function referenceLunarJavascript() {
  const {Lunar} = require('lunar-javascript');
  const names = ['小寒', '大寒', '立春', '雨水', '惊蛰', '春分', '清明', '谷雨', '立夏', '小满', '芒种',
                 '夏至', '小暑', '大暑', '立秋', '处暑', '白露', '秋分', '寒露', '霜降', '立冬', '小雪',
                 '大雪', '冬至'];
  const out = ['# date term   (lunar-javascript, China Standard Time)'];
  for (let y = FIRST_YEAR; y <= LAST_YEAR; y++) {
    // The table of the lunar year that starts in y holds every term of the Gregorian year y.
    const table = Lunar.fromYmd(y, 6, 1).getJieQiTable();
    names.forEach((name, i) => {
      const keys = Object.keys(table).filter((k) => table[k].getYear() === y &&
                                                   table[k].getMonth() === Math.floor(i / 2) + 1);
      const key = keys.find((k) => k === name) ||
                  keys[i % 2 === 0 ? 0 : keys.length - 1];
      const d = table[key];
      out.push(`${y}-${pad(d.getMonth())}-${pad(d.getDay())} ${i + 1}`);
    });
  }
  process.stdout.write(out.join('\n') + '\n');
}

// The same from js-calendar-converter's term table (getTerm(year, k) gives the day).
function referenceTable() {
  const cal = require('js-calendar-converter');
  const out = ['# date term   (js-calendar-converter term table)'];
  for (let y = FIRST_YEAR; y <= LAST_YEAR; y++) {
    for (let k = 1; k <= 24; k++)
      out.push(`${y}-${pad(Math.ceil(k / 2))}-${pad(cal.getTerm(y, k))} ${k}`);
  }
  process.stdout.write(out.join('\n') + '\n');
}

function main() {
  if (process.argv.includes('--ref-lj')) return referenceLunarJavascript();
  if (process.argv.includes('--ref-table')) return referenceTable();
  const list = process.argv.includes('--list');
  const bytes = [];
  const lines = [];
  let disagreements = 0;
  for (let y = FIRST_YEAR; y <= LAST_YEAR; y++) {
    for (let m = 1; m <= 12; m++) {
      const days = [];
      for (const k of [2 * m - 1, 2 * m]) {
        const a = utc8Parts(astronomyMoment(y, k));
        const s = utc8Parts(shouxingMoment(y, k));
        if (a.y !== y || a.m !== m) throw new Error(`term ${k} of ${y} fell in ${a.text}`);
        if (a.d !== s.d || a.m !== s.m) {
          disagreements++;
          process.stderr.write(`differs: ${y}-${m} term ${k}: astronomy-engine ${a.text}, ` +
                               `lunar-javascript ${s.text} (UTC+8)\n`);
        }
        if (list) lines.push(`${y}\t${m}\t${k}\t${a.text}\t${s.text}`);
        days.push(a.d);
      }
      const h = 15 - days[0];
      const l = days[1] - 15;
      if (h < 0 || h > 15 || l < 0 || l > 15) throw new Error(`${y}-${m}: days ${days} do not fit`);
      bytes.push((h << 4) | l);
    }
  }
  process.stderr.write(`${disagreements} term date(s) differ between the two methods\n`);
  if (list) {
    process.stdout.write(lines.join('\n') + '\n');
    return;
  }
  const out = [];
  out.push('// Generated by tools/calendar_data/solar_terms.js; do not edit by hand.');
  out.push('// One byte per month, January 1901 to December 2100: the high four bits h put the');
  out.push("// month's first solar term on day 15 - h, the low four bits l its second term on day");
  out.push('// 15 + l, dates in China Standard Time (UTC+8).');
  out.push('#include "calendar/solar_term_table.h"');
  out.push('');
  out.push('namespace quillet {');
  out.push('');
  out.push('// clang-format off');
  out.push('const std::array<unsigned char, kSolarTermTableSize> kSolarTermTable = {');
  for (let y = FIRST_YEAR; y <= LAST_YEAR; y++) {
    const row = bytes.slice((y - FIRST_YEAR) * 12, (y - FIRST_YEAR + 1) * 12);
    const hex = row.map((b) => '0x' + b.toString(16).toUpperCase().padStart(2, '0'));
    out.push(`    ${hex.join(', ')},  // ${y}`);
  }
  out.push('};');
  out.push('// clang-format on');
  out.push('');
  out.push('}  // namespace quillet');
  process.stdout.write(out.join('\n') + '\n');
}

main();
