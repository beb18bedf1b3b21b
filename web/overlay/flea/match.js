// Finds the catalogue item that an OCR reading of a tooltip names.
// Works in the page (window.PelloraMatch) and in Node (require).
//
// The reading is compared with every name by a weighted edit distance whose costs
// follow how OCR actually fails: look-alike glyphs (o/0/e, l/1/I, 5/S, 8/B, rn/m)
// are cheap, spaces and punctuation are nearly free, and a name cut off at either
// end costs less than a wrong letter inside it. A bigram prefilter keeps the
// distance to a short list of names so a scan stays in the low milliseconds.
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PelloraMatch = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";

  const COST = {
    lookAlike: 0.3, // one glyph read as a look-alike one
    pair: 0.3, // "rn" read for "m" and the like
    space: 0.2, // a space dropped or added
    punct: 0.3, // punctuation dropped or added
    punctSwap: 0.2, // one punctuation mark read as another
    edit: 1, // any other letter or digit added, dropped or changed
    cutName: 0.5, // a name character outside what the reading holds (cut-off ends)
    cutReading: 0.5, // a reading character before or after the name (stray glyphs)
  };

  // Accept when the cost per name character stays below this; beyond it the
  // reading shares too little with the name to be called a match.
  const ACCEPT_PER_CHAR = 0.3;
  const SHORTLIST = 30;

  const LOOK_ALIKE_GROUPS = [
    "o0eqd", // the brief's o/e and 0/O, plus q and d that lose their stems
    "il1|!jt", // l, 1, I (lower-cased to i) and vertical strokes
    "s5",
    "35",
    "j)]",
    "b86",
    "g96",
    "z2",
    "uv",
    "ce",
    "a4",
    "nh",
    "ft",
    "x%",
  ];
  const PAIRS = [
    ["rn", "m"],
    ["vv", "w"],
    ["cl", "d"],
    ["ri", "n"],
    ["li", "h"],
    ["ii", "u"],
  ];

  const lookAlike = new Map();
  for (const group of LOOK_ALIKE_GROUPS) {
    for (const a of group) {
      for (const b of group) {
        if (a !== b) lookAlike.set(a + b, true);
      }
    }
  }

  const isSpace = (c) => c === " ";
  const isAlnum = (c) => /[\p{L}\p{N}]/u.test(c);
  const isPunct = (c) => !isSpace(c) && !isAlnum(c);

  // Lower case, plain ASCII look where a typographic variant exists, one space
  // between words.
  function normalise(text) {
    return String(text)
      .normalize("NFKD")
      .replace(/[\u0300-\u036f]/g, "")
      .toLowerCase()
      .replace(/[\u2018\u2019\u201a\u201b\u00b4`]/g, "'")
      .replace(/[\u201c\u201d\u201e\u00ab\u00bb]/g, '"')
      .replace(/[\u2010-\u2015\u2212]/g, "-")
      .replace(/\u00d7/g, "x")
      .replace(/\s+/g, " ")
      .trim();
  }

  // Coarse form for the prefilter only: look-alikes folded together, no spaces or
  // punctuation.
  function fold(key) {
    return key
      .replace(/rn/g, "m")
      .replace(/vv/g, "w")
      .replace(/cl/g, "d")
      .replace(/[0eqd]/g, "o")
      .replace(/[1|!ijt]/g, "l")
      .replace(/5/g, "s")
      .replace(/[86]/g, "b")
      .replace(/9/g, "g")
      .replace(/2/g, "z")
      .replace(/v/g, "u")
      .replace(/[^\p{L}\p{N}]/gu, "");
  }

  function bigrams(folded) {
    const grams = new Map();
    const padded = " " + folded + " ";
    for (let i = 0; i + 1 < padded.length; i++) {
      const g = padded.slice(i, i + 2);
      grams.set(g, (grams.get(g) || 0) + 1);
    }
    return grams;
  }

  function gapCost(c) {
    if (isSpace(c)) return COST.space;
    if (isPunct(c)) return COST.punct;
    return COST.edit;
  }

  function cutCost(c, perChar) {
    return isSpace(c) || isPunct(c) ? Math.min(perChar, COST.space) : perChar;
  }

  function substituteCost(a, b) {
    if (a === b) return 0;
    if (lookAlike.has(a + b)) return COST.lookAlike;
    if (isPunct(a) && isPunct(b)) return COST.punctSwap;
    if (isSpace(a) || isSpace(b)) return gapCost(a) + gapCost(b);
    return COST.edit;
  }

  // Glyphs get small numbers so the inner loop reads substitution costs from a
  // table; rare glyphs beyond the table share its last slot and plain costs.
  const ALPHABET = 256;
  const glyphIds = new Map();
  const glyphs = [];
  const subTable = new Float32Array(ALPHABET * ALPHABET).fill(-1);
  function glyphId(c) {
    let id = glyphIds.get(c);
    if (id === undefined) {
      id = Math.min(glyphs.length, ALPHABET - 1);
      if (id < ALPHABET - 1) glyphs.push(c);
      glyphIds.set(c, id);
    }
    return id;
  }
  function tableCost(a, b, idA, idB) {
    if (idA === ALPHABET - 1 || idB === ALPHABET - 1) return substituteCost(a, b);
    const at = idA * ALPHABET + idB;
    let cost = subTable[at];
    if (cost < 0) {
      cost = substituteCost(a, b);
      subTable[at] = cost;
    }
    return cost;
  }

  // Index of the pair (in PAIRS) whose single glyph is `c`, or -1.
  const pairOf = (c) => PAIRS.findIndex(([, one]) => one === c);

  function prepare(text, cutPerChar) {
    const chars = Array.from(text);
    const gap = new Float64Array(chars.length);
    const cut = new Float64Array(chars.length + 1);
    const pair = new Int8Array(chars.length);
    const ids = new Int32Array(chars.length);
    chars.forEach((c, i) => {
      ids[i] = glyphId(c);
      gap[i] = gapCost(c);
      cut[i + 1] = cut[i] + cutCost(c, cutPerChar);
      pair[i] = pairOf(c);
    });
    return { chars, ids, gap, cut, pair };
  }

  // Cost of reading `r` as name `n`, both normalised. Either string may be cut at
  // its ends; `limit` stops early once no alignment can beat it.
  function distance(r, n, limit, preparedName) {
    const R = prepare(r, COST.cutReading);
    const N = preparedName || prepare(n, COST.cutName);
    const rows = R.chars.length;
    const cols = N.chars.length;
    const cutR = R.cut;
    const cutN = N.cut;
    const bound = limit === undefined ? Infinity : limit;

    let prev2 = new Float64Array(cols + 1);
    let prev = new Float64Array(cols + 1);
    let cur = new Float64Array(cols + 1);
    for (let j = 0; j <= cols; j++) prev[j] = cutN[j];
    let lastRowMin = 0;
    let best = Infinity;
    for (let j = 0; j <= cols; j++) best = Math.min(best, prev[j] + cutN[cols] - cutN[j] + cutR[rows]);

    for (let i = 1; i <= rows; i++) {
      const rc = R.chars[i - 1];
      const rGap = R.gap[i - 1];
      const rPair = R.pair[i - 1];
      const rId = R.ids[i - 1];
      cur[0] = cutR[i];
      let rowMin = cur[0];
      for (let j = 1; j <= cols; j++) {
        const nc = N.chars[j - 1];
        let v = cutR[i] + cutN[j];
        const sub = prev[j - 1] + tableCost(rc, nc, rId, N.ids[j - 1]);
        if (sub < v) v = sub;
        const extra = prev[j] + rGap;
        if (extra < v) v = extra;
        const missing = cur[j - 1] + N.gap[j - 1];
        if (missing < v) v = missing;
        const nPair = N.pair[j - 1];
        if (nPair >= 0 && i >= 2) {
          const many = PAIRS[nPair][0];
          if (R.chars[i - 2] === many[0] && rc === many[1]) {
            v = Math.min(v, prev2[j - 1] + COST.pair);
          }
        }
        if (rPair >= 0 && j >= 2) {
          const many = PAIRS[rPair][0];
          if (N.chars[j - 2] === many[0] && nc === many[1]) {
            v = Math.min(v, prev[j - 2] + COST.pair);
          }
        }
        cur[j] = v;
        if (v < rowMin) rowMin = v;
      }
      const tailR = cutR[rows] - cutR[i];
      for (let j = 0; j <= cols; j++) {
        const whole = cur[j] + tailR + cutN[cols] - cutN[j];
        if (whole < best) best = whole;
      }
      // Every later cell builds on this row or, through a pair, on the one before.
      if (Math.min(rowMin, lastRowMin) >= Math.min(best, bound)) break;
      lastRowMin = rowMin;
      [prev2, prev, cur] = [prev, cur, prev2];
    }
    return best;
  }

  const alnumCount = (s) => (s.match(/[\p{L}\p{N}]/gu) || []).length;

  // The tooltip's first line holds the name; a long name may wrap onto the second,
  // and a speck of noise may come before it.
  function readings(text) {
    const lines = String(text)
      .split(/\r\n|\r|\n/)
      .map(normalise)
      .filter((line) => alnumCount(line) > 0);
    const out = [];
    if (lines.length === 0) return out;
    out.push(lines[0]);
    if (lines.length > 1) {
      out.push(lines[0] + " " + lines[1]);
      if (alnumCount(lines[0]) < 4) out.push(lines[1]);
    }
    return out;
  }

  function createMatcher(catalogue, options) {
    const shortlist = (options && options.shortlist) || SHORTLIST;
    const entries = catalogue.map((item) => {
      const key = normalise(item.name);
      const grams = bigrams(fold(key));
      let size = 0;
      for (const c of grams.values()) size += c;
      return {
        item,
        key,
        grams,
        size,
        prepared: prepare(key, COST.cutName),
        weight: Math.max(1, key.replace(/ /g, "").length),
      };
    });

    // Bigram postings: for each bigram, the entries holding it and how often.
    const postings = new Map();
    entries.forEach((e, index) => {
      for (const [g, count] of e.grams) {
        if (!postings.has(g)) postings.set(g, []);
        postings.get(g).push(index, count);
      }
    });

    // The entries sharing the most bigrams with the reading (Dice coefficient).
    function candidatesFor(reading) {
      const grams = bigrams(fold(reading));
      let size = 0;
      for (const c of grams.values()) size += c;
      const shared = new Float64Array(entries.length);
      for (const [g, count] of grams) {
        const list = postings.get(g);
        if (!list) continue;
        for (let k = 0; k < list.length; k += 2) shared[list[k]] += Math.min(count, list[k + 1]);
      }
      const scored = [];
      shared.forEach((n, index) => {
        if (n > 0) scored.push([(2 * n) / (size + entries[index].size), index]);
      });
      scored.sort((x, y) => y[0] - x[0]);
      return scored.slice(0, shortlist).map(([, index]) => entries[index]);
    }

    // Best items for `text`, cheapest first: [{item, cost, perChar}].
    function rank(text, count) {
      const want = count || 3;
      const byName = new Map();
      for (const reading of readings(text)) {
        for (const e of candidatesFor(reading)) {
          const known = byName.get(e.key);
          const cost = distance(reading, e.key, known ? known.cost : Infinity, e.prepared);
          if (!known || cost < known.cost) byName.set(e.key, { entry: e, cost });
        }
      }
      return [...byName.values()]
        .sort((a, b) => a.cost - b.cost || a.entry.key.length - b.entry.key.length)
        .slice(0, want)
        .map(({ entry, cost }) => ({ item: entry.item, cost, perChar: cost / entry.weight }));
    }

    // {reading, item|null, candidates}: item is the best match when it is good
    // enough, otherwise null; candidates holds the close ones anyway.
    function match(text, count) {
      const lines = readings(text);
      const candidates = rank(text, count);
      const good = candidates.filter((c) => c.perChar <= ACCEPT_PER_CHAR);
      return {
        reading: lines.length ? lines[0] : "",
        item: good.length ? good[0].item : null,
        candidates: good,
        closest: candidates.length ? candidates[0] : null,
      };
    }

    return { match, rank };
  }

  return { createMatcher, normalise, distance, readings, ACCEPT_PER_CHAR };
});
