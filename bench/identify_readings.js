// Tables of the accuracy harness's readings, identification by the overlay page's matcher:
//   node bench/identify_readings.js READINGS.jsonl
// Each line: {"name", "text", and optionally "backdrop", "bold", "px", "place", "narrow",
// "box", "strip", "detected", "exact", "pointer", "region"}. A reading goes to the
// matcher as the overlay page gets it: a scan with its text, whether the strip beside
// the cursor was read, the region and the cursor. For names in the catalogue a
// reading is right (the matcher names that item), wrong (another item), unsure (it
// names none, holding the item among those too close to call) or none. Names outside
// the catalogue (short names, other spellings, near-misses) are counted apart: how
// many the matcher names as some item. Prints, per backdrop, one table per grouping
// the readings carry (weight, size band, place, width, name box) and a total, then
// every wrong identification.
"use strict";

const fs = require("node:fs");
const path = require("node:path");

const web = path.join(__dirname, "..", "web", "overlay", "flea");
const catalogue = require(path.join(web, "catalogue.js"));
const { createMatcher } = require(path.join(web, "match.js"));

const matcher = createMatcher(catalogue);
const known = new Set(catalogue.map((item) => item.name));

const band = (px) => (px <= 14 ? "12-14 px" : px <= 17 ? "15-17 px" : px <= 20 ? "18-20 px" : "21-24 px");
const groupings = {
  weight: (r) => (r.bold === undefined ? undefined : r.bold ? "bold" : "regular"),
  size: (r) => (r.px === undefined ? undefined : band(r.px)),
  place: (r) => r.place,
  width: (r) => (r.narrow === undefined ? undefined : r.narrow ? "narrow" : "wide"),
  "name box": (r) => (r.narrow ? r.box : undefined),
};

function tally() {
  return {
    n: 0, detected: 0, exact: 0, strip: 0, inside: 0, right: 0, wrong: 0, unsure: 0, none: 0,
    outside: 0, named: 0,
  };
}

// The scan the overlay page would get for a reading.
function scanOf(r) {
  const scan = { text: r.text, fallback: !!r.strip };
  if (r.region) scan.rect = r.region;
  if (r.pointer) scan.cursor = r.pointer;
  return scan;
}

const backdrops = new Map(); // backdrop -> {tables, total}
const carried = new Set(); // the optional fields the readings carry
const wrongs = [];
for (const line of fs.readFileSync(process.argv[2], "utf8").split("\n")) {
  if (!line) continue;
  const r = JSON.parse(line);
  for (const field of ["detected", "exact", "strip"]) if (field in r) carried.add(field);
  const result = matcher.matchScan(scanOf(r));
  const item = result.item;
  const inside = known.has(r.name);
  const outcome = item
    ? item.name === r.name
      ? "right"
      : "wrong"
    : result.oneOf.some((alike) => alike.name === r.name)
      ? "unsure"
      : "none";
  if (inside && outcome === "wrong") {
    const how = [r.backdrop, r.bold === undefined ? "" : r.bold ? "bold" : "regular", r.px && `${r.px}px`,
      r.place, r.narrow && `${r.box} box`, r.strip && "strip"]
      .filter(Boolean)
      .join(" ");
    wrongs.push(`${how} "${r.name}" read ${JSON.stringify(r.text)} -> "${item.name}"`);
  }
  const backdrop = r.backdrop || "all";
  if (!backdrops.has(backdrop)) {
    backdrops.set(backdrop, {
      tables: Object.fromEntries(Object.keys(groupings).map((g) => [g, new Map()])),
      total: tally(),
    });
  }
  const { tables, total } = backdrops.get(backdrop);
  const counted = [total];
  for (const [g, key] of Object.entries(groupings)) {
    const k = key(r);
    if (k === undefined) continue;
    if (!tables[g].has(k)) tables[g].set(k, tally());
    counted.push(tables[g].get(k));
  }
  for (const t of counted) {
    t.n += 1;
    t.detected += r.detected ? 1 : 0;
    t.exact += r.exact ? 1 : 0;
    t.strip += r.strip ? 1 : 0;
    if (inside) {
      t.inside += 1;
      t[outcome] += 1;
    } else {
      t.outside += 1;
      t.named += item ? 1 : 0;
    }
  }
}

const pct = (a, b) => (b ? ((100 * a) / b).toFixed(1).padStart(5) + "%" : "    -");
const shown = (field, text) => (carried.has(field) ? text : "-".padStart(text.length));
function row(label, t) {
  return (
    `  ${label.padEnd(12)} ${String(t.n).padStart(5)}  ${shown("detected", pct(t.detected, t.n))}  ` +
    `${shown("exact", pct(t.exact, t.n))}  ${shown("strip", String(t.strip).padStart(5))}   ` +
    `${String(t.right).padStart(4)}/` +
    `${String(t.inside).padEnd(4)} ${pct(t.right, t.inside)}  ${String(t.wrong).padStart(5)}` +
    `  ${String(t.unsure).padStart(6)}  ${String(t.none).padStart(4)}   ${String(t.named).padStart(4)}/${t.outside}`
  );
}
const header =
  `  ${"".padEnd(12)} ${"n".padStart(5)}  detect  exact   strip   identified        wrong  unsure  none` +
  "   outside named";
for (const [backdrop, { tables, total }] of backdrops) {
  console.log(`== ${backdrop === "all" ? "readings" : backdrop + " backdrop"} ==`);
  for (const [g, rows] of Object.entries(tables)) {
    if (rows.size === 0) continue;
    console.log(`by ${g}:`);
    console.log(header);
    for (const k of [...rows.keys()].sort()) console.log(row(k, rows.get(k)));
  }
  console.log("all:");
  console.log(header);
  console.log(row("all", total));
  console.log(
    `identification (${backdrop}): ${total.right} of ${total.inside} readings of names in the ` +
      `catalogue = ${pct(total.right, total.inside).trim()}, wrong ${total.wrong}, unsure ` +
      `${total.unsure}; names outside it: ${total.named} of ${total.outside} named as an item`,
  );
}
for (const w of wrongs) console.log(`  wrong: ${w}`);
