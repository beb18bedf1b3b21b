// OCR-like readings of catalogue names must find their item; text that names no
// item must say so. Run: node --test tests/web
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");

const web = path.join(__dirname, "..", "..", "web", "overlay", "flea");
const catalogue = require(path.join(web, "catalogue.js"));
const { createMatcher, normalise, distance, readings } = require(path.join(web, "match.js"));

const matcher = createMatcher(catalogue);
const byName = new Map(catalogue.map((item) => [item.name, item]));

// Small seeded generator so every run sees the same readings.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Glyph confusions seen in OCR of small sans-serif tooltip text.
const LOOK_ALIKES = {
  o: ["0", "e", "c"],
  O: ["0", "Q", "D"],
  0: ["O", "o"],
  e: ["o", "c"],
  l: ["1", "I", "|"],
  I: ["l", "1"],
  i: ["l", "1"],
  1: ["l", "I"],
  S: ["5"],
  s: ["5"],
  5: ["S"],
  B: ["8"],
  8: ["B"],
  m: ["rn"],
  g: ["9"],
  Z: ["2"],
  u: ["v"],
  c: ["e"],
  t: ["f"],
  w: ["vv"],
  d: ["cl"],
  ".": [",", ""],
  "-": ["_", "", "~"],
  '"': ["'", "''", ""],
};
const STRAY = "'.,`|-_:;~il";
const FOLLOWING_LINES = [
  "Found in raid",
  "Examined",
  "1/1",
  "x3",
  "Only Found in raid items can be sold",
  "~ =",
];

function slip(text, random) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  const at = (predicate) => {
    const spots = [];
    for (let i = 0; i < text.length; i++) if (predicate(text[i], i)) spots.push(i);
    return spots.length ? pick(spots) : -1;
  };
  const kind = Math.floor(random() * 7);
  if (kind <= 1) {
    const rn = text.indexOf("rn");
    if (rn >= 0 && random() < 0.3) return text.slice(0, rn) + "m" + text.slice(rn + 2);
    const i = at((c) => c in LOOK_ALIKES);
    if (i >= 0) return text.slice(0, i) + pick(LOOK_ALIKES[text[i]]) + text.slice(i + 1);
  }
  if (kind === 2) {
    const i = at((c) => c === " ");
    if (i >= 0) return text.slice(0, i) + text.slice(i + 1); // merged words
  }
  if (kind === 3) {
    const i = at((c, j) => j > 0 && /[a-z]/i.test(c) && /[a-z]/i.test(text[j - 1]));
    if (i >= 0) return text.slice(0, i) + " " + text.slice(i); // split word
  }
  if (kind === 4) {
    const i = Math.floor(random() * (text.length + 1));
    return text.slice(0, i) + pick(STRAY) + text.slice(i); // stray glyph
  }
  if (kind === 5) {
    const i = at((c) => c !== " ");
    if (i >= 0) return text.slice(0, i) + text.slice(i + 1); // missing glyph
  }
  const i = at((c) => c !== " ");
  if (i >= 0) return text.slice(0, i) + text[i] + text.slice(i); // doubled glyph
  return text;
}

// A reading that still holds most of the name: one slip per twelve characters or
// so, at least one, sometimes cut short at the end, wrapped in the clutter that
// comes with a tooltip (more lines, untrimmed whitespace).
function reading(name, random) {
  let text = name;
  const slips = 1 + Math.floor(random() * Math.max(1, Math.round(name.length / 12)));
  for (let k = 0; k < slips; k++) text = slip(text, random);
  if (random() < 0.15 && name.length >= 14) {
    const cut = 1 + Math.floor(random() * Math.floor(name.length * 0.15));
    text = text.slice(0, text.length - cut);
  }
  const r = random();
  if (r < 0.25) text += "\n" + FOLLOWING_LINES[Math.floor(random() * FOLLOWING_LINES.length)];
  else if (r < 0.4) text = "  " + text + " \n\n";
  else if (r < 0.45) text = "\n" + text + "\n";
  return text;
}

function identified(text, name) {
  const found = matcher.match(text).item;
  return found !== null && found.name === name;
}

test("generated OCR readings of every catalogue name find their item", () => {
  const random = rng(0x5eed);
  const misses = [];
  let total = 0;
  const started = process.hrtime.bigint();
  for (const item of catalogue) {
    for (let k = 0; k < 4; k++) {
      const text = reading(item.name, random);
      total++;
      if (!identified(text, item.name)) misses.push([text, item.name]);
    }
  }
  const msEach = Number(process.hrtime.bigint() - started) / 1e6 / total;
  const share = 1 - misses.length / total;
  console.log(
    `generated readings identified: ${(share * 100).toFixed(1)}% of ${total} ` +
      `(${misses.length} missed; ${msEach.toFixed(2)} ms per reading)`,
  );
  for (const [text, name] of misses.slice(0, 15)) {
    const got = matcher.match(text).item;
    console.log(`  ${JSON.stringify(text)} -> ${got ? got.name : "no match"} (want ${name})`);
  }
  assert.ok(share >= 0.95, `only ${(share * 100).toFixed(1)}% identified`);

  // For the record only: readings with three times the damage, where many hold
  // too little of the name to be told from a neighbour.
  let heavyHits = 0;
  let heavyTotal = 0;
  for (const item of catalogue) {
    let text = reading(item.name, random);
    text = slip(slip(text, random), random);
    heavyTotal++;
    if (identified(text, item.name)) heavyHits++;
  }
  console.log(
    `heavily damaged readings identified: ${((heavyHits / heavyTotal) * 100).toFixed(1)}% ` +
      `of ${heavyTotal}`,
  );
});

// Plain edit distance, to tell how much of the name a reading still holds.
function levenshtein(a, b) {
  let prev = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const cur = [i];
    for (let j = 1; j <= b.length; j++) {
      cur[j] = Math.min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1));
    }
    prev = cur;
  }
  return prev[b.length];
}

function holdsMostOf(text, name) {
  const reading = matcher.match(text).reading;
  const key = normalise(name);
  return 1 - levenshtein(reading, key) / key.length >= 0.75;
}

test("Tesseract readings of drawn catalogue names find their item", () => {
  // Made by make_ocr_readings.py: every name drawn small and clean, and smaller
  // still on a noisy background, then read by Tesseract as the helper reads.
  const readings = require(path.join(__dirname, "data", "ocr_readings.json"));
  const share = (list) => list.filter((r) => identified(r.text, r.name)).length / list.length;
  const most = readings.filter((r) => holdsMostOf(r.text, r.name));
  const misses = most.filter((r) => !identified(r.text, r.name));
  console.log(
    `OCR readings holding most of the name identified: ${(share(most) * 100).toFixed(1)}% ` +
      `of ${most.length}; all ${readings.length} OCR readings: ${(share(readings) * 100).toFixed(1)}%`,
  );
  for (const r of misses.slice(0, 15)) {
    const got = matcher.match(r.text).item;
    console.log(`  ${JSON.stringify(r.text)} -> ${got ? got.name : "no match"} (want ${r.name})`);
  }
  assert.ok(most.length >= readings.length / 2, "the fixture holds too few usable readings");
  assert.ok(share(most) >= 0.95, `only ${(share(most) * 100).toFixed(1)}% identified`);
});

test("real-looking readings find their item", () => {
  const cases = [
    ["Physica1 Bitcoin", "Physical Bitcoin"],
    ["Graphlcs card", "Graphics card"],
    ["LEDX Skin Transil1uminator", "LEDX Skin Transilluminator"],
    ["0phthalmoscope", "Ophthalmoscope"],
    ["Ophtha|moscope\nFound in raid", "Ophthalmoscope"],
    ["  Salewa first aid kit  \n\n", "Salewa first aid kit"],
    ["Salewafirst aid kit", "Salewa first aid kit"],
    ["5.45x39rnm PS gs", "5.45x39mm PS gs"],
    ["5,45x39mm PS g5", "5.45x39mm PS gs"],
    ["5.56x45mm M995", "5.56x45mm M995"],
    ["5.56x45rnm M99S", "5.56x45mm M995"],
    ["Dorm room 3l4 marked key", "Dorm room 314 marked key"],
    ["Dorm room 314 rnarked kay", "Dorm room 314 marked key"],
    ["Dorm roorn 114 key", "Dorm room 114 key"],
    ["Tetriz portab1e game conso1e", "Tetriz portable game console"],
    ["Roler Submariner gold wrist watch\n1/1", "Roler Submariner gold wrist watch"],
    ["Bronze lion figurlne", "Bronze lion figurine"],
    ["Gas ana1yzer", "Gas analyzer"],
    ["Mi1itary power fi1ter", "Military power filter"],
    ["TerraGroup Labs keycard (Red}", "TerraGroup Labs keycard (Red)"],
    ["TerraGroup Labs keycard (Vio1et)", "TerraGroup Labs keycard (Violet)"],
    ["Aluminurn splint", "Aluminum splint"],
    ["Pack of screws", "Pack of screws"],
    ["Pack of nai1s", "Pack of nails"],
    ["Can of sprats.", "Can of sprats"],
    ["12/70 8.5rnm Magnum buckshot", "12/70 8.5mm Magnum buckshot"],
    ["SJ9 TGLabs combat stimu1ant injector", "SJ9 TGLabs combat stimulant injector"],
    ["SJ6 TGLabs cornbat stimulant injector", "SJ6 TGLabs combat stimulant injector"],
    ["Virtex prograrnmable processor", "Virtex programmable processor"],
    ["Kalashnikov AK-74N 5.45x39 assau1t rif1e", "Kalashnikov AK-74N 5.45x39 assault rifle"],
    ["Kalashnikov AK-74N 5.45x39 assault", "Kalashnikov AK-74N 5.45x39 assault rifle"],
    ["Kalashnikov AK-74N 5.45x39\nassault rifle", "Kalashnikov AK-74N 5.45x39 assault rifle"],
    ["Gunpowder \u201cEagle\u201d", 'Gunpowder "Eagle"'],
    ["Gunpowder 'Hawk'", 'Gunpowder "Hawk"'],
    ["Bottle of water (0.6L)", "Bottle of water (0.6L)"],
    ["Bott1e of water (O.6L)", "Bottle of water (0.6L)"],
    ["| Wrench", "Wrench"],
    ["Wrench |", "Wrench"],
    ["~\nMilitary COFDM Wireless Signal Transmitter", "Military COFDM Wireless Signal Transmitter"],
  ];
  const wrong = [];
  for (const [text, name] of cases) {
    assert.ok(byName.has(name), `${name} is not in the catalogue`);
    if (!identified(text, name)) {
      const got = matcher.match(text).item;
      wrong.push(`${JSON.stringify(text)} -> ${got ? got.name : "no match"} (want ${name})`);
    }
  }
  console.log(`hand-written readings identified: ${cases.length - wrong.length} of ${cases.length}`);
  assert.deepEqual(wrong, []);
});

test("text that names no item is reported as no match", () => {
  const cases = [
    "",
    "   \n\t",
    "Escape from Tarkov",
    "Found in raid",
    "Hello world",
    "qwxz zzzy",
    "~~ ,. ;;",
    "Loading...",
    "The quick brown fox jumps over the lazy dog",
    "Press F1 to scan",
    "I1l|I1l|",
  ];
  for (const text of cases) {
    const result = matcher.match(text);
    assert.equal(result.item, null, `${JSON.stringify(text)} matched ${result.item && result.item.name}`);
    assert.deepEqual(result.candidates, []);
  }
});

test("the reading is the tooltip's first line, normalised", () => {
  const table = [
    ["  Salewa  first aid kit \r\nFound in raid", "salewa first aid kit"],
    ["\n\nGraphics card\n", "graphics card"],
    ["Gunpowder \u201cKite\u201d \u2014 x2", 'gunpowder "kite" - x2'],
    ["Caf\u00e9 \u00d7 3", "cafe x 3"],
  ];
  for (const [text, want] of table) assert.equal(matcher.match(text).reading, want);
  assert.deepEqual(readings("ab1\ncd ef\ng"), ["ab1", "ab1 cd ef", "cd ef", "cd ef g"]);
  assert.deepEqual(readings("a\nb c"), ["a b c"], "a speck of fewer than three is no reading");
  assert.deepEqual(readings(""), []);
  assert.equal(normalise("  A\t\tB  "), "a b");
});

test("the distance prices look-alikes, spaces and cut ends below real edits", () => {
  const d = (r, n) => distance(normalise(r), normalise(n), Infinity);
  assert.equal(d("Graphics card", "Graphics card"), 0);
  const cheap = [
    ["Graphlcs card", "Graphics card"],
    ["Graphicscard", "Graphics card"],
    ["Aluminurn splint", "Aluminum splint"],
    ["5.45x39mm PS g5", "5.45x39mm PS gs"],
    ["8olts", "Bolts"],
  ];
  for (const [r, n] of cheap) {
    const cost = d(r, n);
    assert.ok(cost > 0 && cost < 0.5, `${r} vs ${n}: ${cost}`);
  }
  // One real wrong letter costs a full edit; a cut-off tail costs less per glyph.
  assert.equal(d("Grapbics card", "Graphics card"), 1);
  assert.ok(d("Graphics ca", "Graphics card") < 2);
  // Symmetry of the pair rule: "m" read for "rn" is as cheap as "rn" for "m".
  assert.equal(d("Modern", "Modem"), d("Modem", "Modern"));
});

test("closest candidates are listed best first for cycling", () => {
  const result = matcher.match("Kalashnikov AK-74N 5.45x39 assau1t", 5);
  assert.equal(result.item.name, "Kalashnikov AK-74N 5.45x39 assault rifle");
  assert.ok(result.candidates.length >= 2);
  for (let i = 1; i < result.candidates.length; i++) {
    assert.ok(result.candidates[i - 1].cost <= result.candidates[i].cost);
  }
  const names = result.candidates.map((c) => c.item.name);
  assert.equal(new Set(names).size, names.length);
});

// A scan as the overlay page gets it: a box around the tooltip, or the strip
// beside the cursor when no box was found.
const box = (text) => ({ text, fallback: false, rect: [812, 430, 260, 96], cursor: [800, 420] });
const strip = (text) => ({ text, fallback: true, rect: [808, 384, 420, 28], cursor: [800, 420] });

function outcome(scan) {
  const result = matcher.matchScan(scan);
  if (result.item) return result.item.name;
  if (result.oneOf.length) return result.oneOf.map((item) => item.name);
  return null;
}

test("a box's reading names its item from any line, stray lines of the stash around it", () => {
  const cases = [
    // The walks ran on through the stash: its labels and icons read as lines of their own.
    ["Ox\nMS\nAI-2\nHorse figurine\nSplint", "Horse figurine"],
    ["PS gzh\nLucky Scav Junk box", "Lucky Scav Junk box"],
    ["| -~ .\nSalewa first aid kit\nBandage M855", "Salewa first aid kit"],
    ["Horse figurine\nBolts", "Horse figurine"],
    // A long name wrapped onto two lines, below a stray one.
    ["a.\nKalashnikov AK-74N 5.45x39\nassault rifle", "Kalashnikov AK-74N 5.45x39 assault rifle"],
  ];
  for (const [text, want] of cases) assert.equal(outcome(box(text)), want, JSON.stringify(text));
});

test("a strip's reading names the run of words that is a whole name, whatever stands around it", () => {
  const cases = [
    // Real readings of the strip: neighbours' labels and icons before and after the name.
    ["Salewn first aid kit 2 4 ve mens - PPSL OP", "Salewa first aid kit"],
    ["aa . ew Botte of Tarkovskaya vodka I", "Bottle of Tarkovskaya vodka"],
    ["M855 Bolts AI-2", "Bolts"],
    ["ii Can of condensed milk Splint Ox", "Can of condensed milk"],
    // Cut short by the strip's own edges: taken.
    ["phthalmoscope Splint", "Ophthalmoscope"],
    ["Tarkovskaya vodka Splint", "Bottle of Tarkovskaya vodka"],
    ["Splint M855 Bottle of Tarkovskaya", "Bottle of Tarkovskaya vodka"],
    // Cut short inside the line, where the neighbours stand: not a name.
    ["Splint M855 Tarkovskaya vodka AI-2", null],
    ["M855 Bottle of Tarkovsk Splint", null],
  ];
  for (const [text, want] of cases) assert.equal(outcome(strip(text)), want, JSON.stringify(text));
  // Read as a box, the same neighbours would cost the name its match.
  assert.equal(outcome(box("Salewn first aid kit 2 4 ve mens - PPSL OP")), null);
});

test("a stash label is not a tooltip: a short name alone names no other item", () => {
  assert.ok(catalogue.some((item) => item.short === "PS gzh" && item.name === "7.62x39mm PS gzh"));
  const cases = [
    // Each is some item's short name; alone it is a stash cell's label.
    ["PS gzh", null],
    ["Bandage", null],
    ["M855", null],
    ["AI-2", null],
    ["Splint", null],
    // A label as OCR reads it is still a label.
    ["PS gzn", null],
    ["Spl1nt", null],
    // An item whose name is as short as its label is named by it whole.
    ["Bolts", "Bolts"],
    ["Wrench", "Wrench"],
  ];
  for (const [text, want] of cases) {
    assert.equal(outcome(box(text)), want, `box ${JSON.stringify(text)}`);
    assert.equal(outcome(strip(text)), want, `strip ${JSON.stringify(text)}`);
  }
  for (const item of catalogue) assert.ok(item.short, `${item.name} has no short name`);
});

test("two items the reading fits nearly alike are too close to call", () => {
  const cases = [
    // The engine's reading of M995 at 13 px bold: one glyph off M855, two off M995.
    ["5.56x45mm M335", ["5.56x45mm M855", "5.56x45mm M995"]],
    // The engine dropped the lone "X" at 12 px: either phone.
    ["Broken GPhone smartphone", ["Broken GPhone smartphone", "Broken GPhone X smartphone"]],
    ["5.45x39mm P gs", ["5.45x39mm T gs", "5.45x39mm PP gs", "5.45x39mm PS gs", "5.45x39mm BP gs"]],
    // What tells them apart is read: no doubt.
    ["Broken GPhone X smartphone", "Broken GPhone X smartphone"],
    ["5.56x45mm M855", "5.56x45mm M855"],
    ["5.56x45mm M995", "5.56x45mm M995"],
    ["20/70 7.3mm buckshot", "20/70 7.3mm buckshot"],
    ["12.7x55mm PS12", "12.7x55mm PS12"],
    ["SJ9 TGLabs combat stimu1ant injector", "SJ9 TGLabs combat stimulant injector"],
  ];
  for (const [text, want] of cases) {
    const got = outcome(box(text));
    if (Array.isArray(want)) assert.deepEqual([...got].sort(), [...want].sort(), text);
    else assert.equal(got, want, text);
  }
  // Too close to call: no item, but the close ones still listed for the page.
  const result = matcher.matchScan(box("5.56x45mm M335"));
  assert.equal(result.item, null);
  assert.deepEqual(
    result.oneOf.map((item) => item.name),
    ["5.56x45mm M855", "5.56x45mm M995"],
  );
});

test("the helper's scans of the fixture game's tooltips, busy screen and flat, name their item", () => {
  // Every third reading of bench/recognition_accuracy (its READINGS.jsonl: "strip" as
  // "fallback", "region" as "rect", "pointer" as "cursor"), names in the catalogue and
  // outside it, bold and regular, 12-24 px, over both backdrops.
  const scans = require(path.join(__dirname, "data", "scan_readings.json"));
  for (const backdrop of ["flat", "busy"]) {
    const mine = scans.filter((s) => s.backdrop === backdrop && byName.has(s.name));
    const wrong = [];
    let right = 0;
    for (const s of mine) {
      const item = matcher.matchScan(s).item;
      if (item && item.name === s.name) right++;
      else if (item) wrong.push(`${JSON.stringify(s.text)} -> ${item.name} (want ${s.name})`);
    }
    console.log(`${backdrop}: ${right} of ${mine.length} scans named their item, ${wrong.length} another`);
    assert.ok(mine.length > 250, `too few ${backdrop} readings`);
    assert.deepEqual(wrong, [], `${backdrop}: wrong is worse than unsure`);
    assert.ok(right / mine.length >= 0.97, `${backdrop}: only ${right} of ${mine.length}`);
  }
});
