// Finds the catalogue item that an OCR reading of a tooltip names.
// Works in the page (window.PelloraMatch) and in Node (require).
//
// The reading is compared with every name by a weighted edit distance whose costs
// follow how OCR actually fails: look-alike glyphs (o/0/e, l/1/I, 5/S, 8/B, rn/m)
// are cheap, spaces and punctuation are nearly free, and a name cut off at either
// end costs less than a wrong letter inside it. A bigram prefilter keeps the
// distance to a short list of names so a scan stays in the low milliseconds.
//
// A scan's reading is more than the name: the box read around the game's tooltip
// may take in lines of the stash above or below it, and the strip read beside the
// cursor takes in the labels of the neighbouring cells. So every line (and every
// two lines joined, for a long name that wraps) is a candidate, and in a strip
// every run of words is; a candidate that is only some item's short name (a stash
// label) must match a name whole. When the best two items are nearly as close, the
// match names neither: wrong is worse than unsure.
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
    loneGlyph: 0.3, // a name's one-character word missing: OCR drops a lone glyph
    label: 1, // weighs against an item only a stash label names, when ranking
  };

  // Accept when the cost per name character stays below this; beyond it the
  // reading shares too little with the name to be called a match.
  const ACCEPT_PER_CHAR = 0.3;
  // Two items whose costs differ by less than this are too close to call.
  const TIE_MARGIN = 0.75;
  const RIVALS = 4; // how many of the best items the tie test looks at
  const MIN_ALNUM = 3; // letters and digits a candidate must hold, as a reading must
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

  const isLoneGlyph = (chars, i) =>
    isAlnum(chars[i]) && (i === 0 || isSpace(chars[i - 1])) && (i === chars.length - 1 || isSpace(chars[i + 1]));

  // `cut[i]`: the cost of cutting the first i glyphs off; `whole[i]`: of missing
  // them where the text may not be cut. A name's one-glyph word is cheap to miss.
  function prepare(text, cutPerChar, isName) {
    const chars = Array.from(text);
    const gap = new Float64Array(chars.length);
    const cut = new Float64Array(chars.length + 1);
    const whole = new Float64Array(chars.length + 1);
    const pair = new Int8Array(chars.length);
    const ids = new Int32Array(chars.length);
    chars.forEach((c, i) => {
      ids[i] = glyphId(c);
      gap[i] = isName && isLoneGlyph(chars, i) ? COST.loneGlyph : gapCost(c);
      cut[i + 1] = cut[i] + cutCost(c, cutPerChar);
      whole[i + 1] = whole[i] + gap[i];
      pair[i] = pairOf(c);
    });
    return { chars, ids, gap, cut, whole, pair };
  }

  const prepareName = (key) => prepare(key, COST.cutName, true);

  // Cost of reading `r` as name `n`, both normalised. The reading may hold more
  // at either end; the name may be cut short at its head and tail where the
  // reading ends there too (the edge of what was read), unless `ends` says it must
  // be there whole on that side. `limit` stops early once no alignment can beat
  // it. `strict` prices look-alikes as the wrong glyphs they may be and every cut,
  // of the name or the reading, as glyphs missing or astray: what tells two names
  // apart.
  function distance(r, n, limit, preparedName, ends, strict) {
    const R = prepare(r, COST.cutReading, false);
    const N = preparedName || prepareName(n);
    const rows = R.chars.length;
    const cols = N.chars.length;
    const cutR = strict ? R.whole : R.cut;
    const headN = !strict && (!ends || ends.head) ? N.cut : N.whole;
    const tailN = !strict && (!ends || ends.tail) ? N.cut : N.whole;
    const pairCost = strict ? COST.edit : COST.pair;
    const bound = limit === undefined ? Infinity : limit;

    let prev2 = new Float64Array(cols + 1);
    let prev = new Float64Array(cols + 1);
    let cur = new Float64Array(cols + 1);
    // The name's end, read up to reading glyph i and name glyph j: cut short only
    // where the reading ends as well.
    const end = (i, j, cost) =>
      i === rows ? cost + tailN[cols] - tailN[j] : cost + cutR[rows] - cutR[i] + N.whole[cols] - N.whole[j];
    for (let j = 0; j <= cols; j++) prev[j] = headN[j];
    let lastRowMin = 0;
    let best = Infinity;
    for (let j = 0; j <= cols; j++) best = Math.min(best, end(0, j, prev[j]));

    for (let i = 1; i <= rows; i++) {
      const rc = R.chars[i - 1];
      const rGap = R.gap[i - 1];
      const rPair = R.pair[i - 1];
      const rId = R.ids[i - 1];
      cur[0] = cutR[i];
      let rowMin = cur[0];
      for (let j = 1; j <= cols; j++) {
        const nc = N.chars[j - 1];
        const glyph = tableCost(rc, nc, rId, N.ids[j - 1]);
        let v = prev[j - 1] + (strict && lookAlike.has(rc + nc) ? COST.edit : glyph);
        const extra = prev[j] + rGap;
        if (extra < v) v = extra;
        const missing = cur[j - 1] + N.gap[j - 1];
        if (missing < v) v = missing;
        const nPair = N.pair[j - 1];
        if (nPair >= 0 && i >= 2) {
          const many = PAIRS[nPair][0];
          if (R.chars[i - 2] === many[0] && rc === many[1]) {
            v = Math.min(v, prev2[j - 1] + pairCost);
          }
        }
        if (rPair >= 0 && j >= 2) {
          const many = PAIRS[rPair][0];
          if (N.chars[j - 2] === many[0] && nc === many[1]) {
            v = Math.min(v, prev[j - 2] + pairCost);
          }
        }
        cur[j] = v;
        if (v < rowMin) rowMin = v;
      }
      for (let j = 0; j <= cols; j++) best = Math.min(best, end(i, j, cur[j]));
      // Every later cell builds on this row or, through a pair, on the one before.
      if (Math.min(rowMin, lastRowMin) >= Math.min(best, bound)) break;
      lastRowMin = rowMin;
      [prev2, prev, cur] = [prev, cur, prev2];
    }
    return best;
  }

  const alnumCount = (s) => (s.match(/[\p{L}\p{N}]/gu) || []).length;

  function lines(text) {
    return String(text)
      .split(/\r\n|\r|\n/)
      .map(normalise)
      .filter((line) => alnumCount(line) > 0);
  }

  // Every line and every two adjacent lines joined: the name may stand on any line
  // of the box and a long one wraps. Fewer than three letters or digits are a speck,
  // not a name read.
  function readings(text) {
    const all = lines(text);
    const out = [];
    all.forEach((line, i) => {
      out.push(line);
      if (i + 1 < all.length) out.push(line + " " + all[i + 1]);
    });
    return out.filter((reading) => alnumCount(reading) >= MIN_ALNUM);
  }

  // In a strip the name is a run of words among its neighbours' labels. What
  // stands around it costs nothing, so the name must be there whole, except
  // where the run meets the strip's end and the name may go on beyond it.
  function runsOf(reading, maxWords) {
    const words = reading.split(" ");
    const out = [];
    for (let a = 0; a < words.length; a++) {
      for (let b = a + 1; b <= Math.min(words.length, a + maxWords); b++) {
        const text = words.slice(a, b).join(" ");
        if (alnumCount(text) >= MIN_ALNUM) out.push({ text, head: a === 0, tail: b === words.length });
      }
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
        prepared: prepareName(key),
        weight: Math.max(1, key.replace(/ /g, "").length),
      };
    });
    const maxWords = Math.max(1, ...entries.map((e) => e.key.split(" ").length)) + 1;
    // Stash labels as OCR may read them: look-alikes folded together.
    const labels = new Set(
      catalogue.filter((item) => item.short).map((item) => fold(normalise(item.short))),
    );
    const isLabel = (text) => labels.has(fold(text));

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

    // What a scan's text offers as the name: [{text, head, tail}], head and tail
    // saying whether the name may be cut short on that side.
    function candidateTexts(scan) {
      const texts = readings(scan.text || "");
      const candidates = scan.fallback
        ? texts.flatMap((reading) => runsOf(reading, maxWords))
        : texts.map((text) => ({ text, head: true, tail: true }));
      for (const c of candidates) {
        c.label = isLabel(c.text);
        if (c.label) c.head = c.tail = false;
      }
      return candidates;
    }

    // A label is weaker evidence than a line or run of the tooltip's own: an item
    // only a label names ranks as if its reading held one more wrong glyph.
    const weight = (c) => (c.label ? COST.label : 0);

    // Best items for the candidates, best first: [{entry, cost, rank, reading}], `cost`
    // the reading's own and `rank` with the label's weight.
    function rankCandidates(candidates, count) {
      const byName = new Map();
      for (const c of candidates) {
        for (const e of candidatesFor(c.text)) {
          const known = byName.get(e.key);
          const limit = known ? known.rank - weight(c) : Infinity;
          const cost = distance(c.text, e.key, limit, e.prepared, c);
          const rank = cost + weight(c);
          if (!known || rank < known.rank) byName.set(e.key, { entry: e, cost, rank, reading: c.text });
        }
      }
      return [...byName.values()]
        .sort((a, b) => a.rank - b.rank || a.entry.key.length - b.entry.key.length)
        .slice(0, count);
    }

    const strictCost = (candidates, entry) =>
      Math.min(
        ...candidates.map((c) => distance(c.text, entry.key, Infinity, entry.prepared, c, true) + weight(c)),
      );

    const shown = ({ entry, cost, reading }) => ({
      item: entry.item,
      cost,
      perChar: cost / entry.weight,
      reading,
    });

    // {reading, item|null, candidates, closest, oneOf} for a flea:scan payload
    // ({text, fallback, rect, cursor}). item is the best match when it is good
    // enough and the reading tells it apart from every other item: candidates
    // holds the good ones anyway, and oneOf the items too close to call between.
    function matchScan(scan, count) {
      const want = count || 3;
      const candidates = candidateTexts(scan || {});
      const ranked = rankCandidates(candidates, Math.max(want, RIVALS) + RIVALS);
      const good = ranked.filter((r) => r.cost / r.entry.weight <= ACCEPT_PER_CHAR);
      let close = [];
      if (good.length) {
        const rivals = good.slice(0, RIVALS);
        const strict = rivals.map((r) => strictCost(candidates, r.entry));
        close = rivals.filter((r, i) => i === 0 || strict[i] < strict[0] + TIE_MARGIN);
      }
      const firstLine = lines(scan && scan.text ? scan.text : "")[0] || "";
      return {
        reading: good.length ? good[0].reading : firstLine,
        item: good.length && close.length < 2 ? good[0].entry.item : null,
        candidates: good.slice(0, want).map(shown),
        closest: ranked.length ? shown(ranked[0]) : null,
        oneOf: close.length < 2 ? [] : close.map((r) => r.entry.item),
      };
    }

    // A reading of a box around the tooltip, as text alone.
    const match = (text, count) => matchScan({ text, fallback: false }, count);
    const rank = (text, count) =>
      rankCandidates(candidateTexts({ text, fallback: false }), count || 3).map(shown);

    return { match, matchScan, rank };
  }

  return { createMatcher, normalise, distance, readings, ACCEPT_PER_CHAR, TIE_MARGIN };
});
