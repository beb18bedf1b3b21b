// Identification of the accuracy harness's readings by the overlay page's matcher:
//   node bench/identify_readings.js READINGS.jsonl
// Each line: {"name": ..., "bold": true|false, "text": ...}. For names in the catalogue a
// reading is right (the matcher names that item), wrong (another item) or none; for
// names outside it, any item named is wrong. Prints one summary line per weight.
"use strict";

const fs = require("node:fs");
const path = require("node:path");

const web = path.join(__dirname, "..", "web", "overlay", "flea");
const catalogue = require(path.join(web, "catalogue.js"));
const { createMatcher } = require(path.join(web, "match.js"));

const matcher = createMatcher(catalogue);
const known = new Set(catalogue.map((item) => item.name));
const counts = {};
const wrongs = [];
for (const line of fs.readFileSync(process.argv[2], "utf8").split("\n")) {
  if (!line) continue;
  const r = JSON.parse(line);
  const weight = r.bold ? "bold" : "regular";
  const c = (counts[weight] ??= { right: 0, wrong: 0, none: 0, outside: 0, outsideWrong: 0 });
  const item = matcher.match(r.text).item;
  if (!known.has(r.name)) {
    c.outside += 1;
    if (item) c.outsideWrong += 1;
  } else if (!item) {
    c.none += 1;
  } else if (item.name === r.name) {
    c.right += 1;
  } else {
    c.wrong += 1;
    wrongs.push(`${weight} "${r.name}" read "${r.text}" -> "${item.name}"`);
  }
}
for (const [weight, c] of Object.entries(counts)) {
  const inside = c.right + c.wrong + c.none;
  const share = inside ? ((100 * c.right) / inside).toFixed(1) : "0.0";
  console.log(
    `  identification, ${weight}: right ${c.right}/${inside} = ${share}%, wrong ${c.wrong}, ` +
      `none ${c.none}; names not in the catalogue: ${c.outside}, of which named as an item ${c.outsideWrong}`,
  );
}
for (const w of wrongs.slice(0, 10)) console.log(`    wrong: ${w}`);
