// Overlay page: shows what a scan read and the catalogue item it names, keeps a
// small tally driven by the tally hotkeys, and sizes its window to the card.
(function () {
  "use strict";

  const $ = (id) => document.getElementById(id);
  const card = $("card");
  const matcher = PelloraMatch.createMatcher(PelloraCatalogue);
  const roubles = new Intl.NumberFormat("en-US");
  const CANDIDATES = 5;
  const MARGIN = 4; // around the card, for its shadow

  const state = {
    scan: null, // the last flea:scan payload
    candidates: [], // good matches for it, best first
    shown: 0, // which candidate the card shows (flea:cycle moves on)
    undecided: false, // the reading fits the candidates alike: none is shown until cycled to
    tally: [], // [{item, count}] in the order added
    lastSize: null,
  };

  const price = (value) => (value === null || value === undefined ? null : `${roubles.format(value)} ₽`);
  const unitValue = (item) => Math.max(item.flea || 0, item.traderPrice || 0);

  function current() {
    return state.candidates.length && !state.undecided ? state.candidates[state.shown].item : null;
  }

  // --- drawing -------------------------------------------------------------------

  function renderItem() {
    const item = current();
    card.classList.toggle("unmatched", !item);
    $("prices").hidden = !item;
    $("no-match").hidden = !!item || state.undecided;
    const oneOf = $("one-of");
    oneOf.hidden = !state.undecided;
    oneOf.replaceChildren(
      ...(state.undecided ? state.candidates : []).map(({ item: alike }) => {
        const entry = document.createElement("li");
        entry.textContent = `${alike.name} · ${price(unitValue(alike))}`;
        return entry;
      }),
    );
    if (item) {
      $("item-name").textContent = item.name;
      $("item-category").textContent = item.category;
      const flea = price(item.flea);
      $("price-flea").textContent = flea || "not on the flea market";
      $("price-flea").className = flea ? "" : "none";
      $("trader-name").textContent = item.trader;
      $("price-trader").textContent = price(item.traderPrice);
      const traderBetter = !item.flea || item.traderPrice >= item.flea;
      $("price-flea").classList.toggle("best", !traderBetter);
      $("price-trader").classList.toggle("best", traderBetter);
    } else {
      $("item-name").textContent = state.undecided ? "One of" : "No close match";
      $("item-category").textContent = "";
    }
    const alternatives = $("alternatives");
    alternatives.hidden = state.candidates.length < 2;
    if (state.undecided) {
      alternatives.textContent = "The reading fits these alike; cycle to pick one";
    } else if (state.candidates.length >= 2) {
      alternatives.textContent = `Match ${state.shown + 1} of ${state.candidates.length}; cycle for the next`;
    }
  }

  function renderReading() {
    const scan = state.scan;
    if (!scan) return;
    const bits = [`Read “${firstLine(scan.text)}”`];
    if (Number.isInteger(scan.confidence)) bits.push(`${scan.confidence}%`);
    if (scan.source) bits.push(scan.source);
    if (scan.fallback) bits.push("beside the cursor");
    $("reading").textContent = bits.join(" · ");
  }

  function renderTally() {
    const tally = $("tally");
    tally.hidden = state.tally.length === 0;
    if (!state.tally.length) return;
    let count = 0;
    let total = 0;
    for (const line of state.tally) {
      count += line.count;
      total += line.count * unitValue(line.item);
    }
    const last = state.tally[state.tally.length - 1];
    tally.textContent =
      `Tally: ${count} item${count === 1 ? "" : "s"}, ${price(total)}` +
      ` (last: ${last.item.name}${last.count > 1 ? " ×" + last.count : ""})`;
  }

  function status(text, isError) {
    const line = $("status");
    line.textContent = text;
    line.classList.toggle("error", !!isError);
    line.hidden = !text;
  }

  function render() {
    renderItem();
    renderReading();
    renderTally();
    fitWindow();
  }

  function firstLine(text) {
    const lines = String(text || "")
      .split(/\r\n|\r|\n/)
      .map((l) => l.trim())
      .filter(Boolean);
    return lines.length ? lines[0] : "";
  }

  // --- the window follows the card ------------------------------------------------

  // Measured at once (reading the box lays the page out): a hidden or freshly
  // shown window may get no animation frames for a while.
  function fitWindow() {
    if (card.hidden || !pellora.available()) return;
    const box = card.getBoundingClientRect();
    const width = Math.ceil(box.right + MARGIN);
    const height = Math.ceil(box.bottom + MARGIN);
    const last = state.lastSize;
    if (last && last.width === width && last.height === height) return;
    state.lastSize = { width, height };
    pellora
      .invoke("flea_overlay_resize", { width, height })
      .then(() => pellora.report("overlay:resized", { width, height }))
      .catch((error) => {
        state.lastSize = null;
        console.warn("overlay resize refused:", error.message);
      });
  }

  // --- events --------------------------------------------------------------------

  function onScan(scan) {
    state.scan = scan || {};
    const result = matcher.matchScan(state.scan, CANDIDATES);
    state.undecided = result.oneOf.length > 0;
    state.candidates = state.undecided ? result.oneOf.map((item) => ({ item })) : result.candidates;
    state.shown = 0;
    status("");
    card.hidden = false;
    render();
    const item = current();
    pellora.report("overlay:shown", {
      id: state.scan.id,
      item: item ? item.name : null,
      oneOf: result.oneOf.map((alike) => alike.name),
    });
  }

  function onHide() {
    card.hidden = true;
  }

  const TALLY = {
    add() {
      const item = current();
      if (!item) return "Tally: nothing to add";
      state.tally.push({ item, count: 1 });
      return `Tally: added ${item.name}`;
    },
    increment() {
      const last = state.tally[state.tally.length - 1];
      if (!last) return TALLY.add();
      last.count += 1;
      return `Tally: ${last.item.name} ×${last.count}`;
    },
    removeLast() {
      const last = state.tally.pop();
      return last ? `Tally: removed ${last.item.name}` : "Tally: empty";
    },
    removeCheapest() {
      if (!state.tally.length) return "Tally: empty";
      let cheapest = 0;
      state.tally.forEach((line, i) => {
        if (unitValue(line.item) < unitValue(state.tally[cheapest].item)) cheapest = i;
      });
      const [line] = state.tally.splice(cheapest, 1);
      return `Tally: removed ${line.item.name}`;
    },
  };

  function onTally(payload) {
    const action = payload && payload.action;
    const apply = Object.prototype.hasOwnProperty.call(TALLY, action) ? TALLY[action] : null;
    status(apply ? apply() : `Tally: unknown action ${JSON.stringify(action)}`);
    render();
  }

  function onCycle() {
    if (state.undecided) {
      state.undecided = false;
      status(`Cycle: match 1 of ${state.candidates.length}`);
    } else if (state.candidates.length >= 2) {
      state.shown = (state.shown + 1) % state.candidates.length;
      status(`Cycle: match ${state.shown + 1} of ${state.candidates.length}`);
    } else {
      status("Cycle: no other match");
    }
    render();
  }

  function onChord(chord) {
    if (!chord) return;
    let text;
    if (chord.kind === "floor") text = `floor ${chord.direction}`;
    else if (chord.kind === "toggle") text = `toggle ${chord.letter} ${chord.number}`;
    else text = `${chord.kind} ${chord.letter}`;
    status(`Chord: ${text}`);
    fitWindow();
  }

  function onError(error) {
    status(error && error.message ? error.message : "Error", true);
    fitWindow();
  }

  // --- start ------------------------------------------------------------------------

  function startDemo() {
    document.body.classList.add("demo-mode");
    $("demo").hidden = false;
    const input = $("demo-text");
    input.addEventListener("input", () => {
      if (input.value.trim()) onScan({ text: input.value, fallback: false, source: "typed" });
      else onHide();
    });
  }

  async function start() {
    if (!pellora.available()) {
      startDemo();
      return;
    }
    const events = {
      "flea:scan": onScan,
      "flea:hide": onHide,
      "flea:tally": onTally,
      "flea:cycle": onCycle,
      "hotkey:chord": onChord,
      "flea:error": onError,
    };
    for (const [name, handler] of Object.entries(events)) {
      try {
        await pellora.listen(name, handler);
      } catch (error) {
        console.error(`cannot listen to ${name}:`, error.message);
      }
    }
    pellora.report("page:listening", null);
  }

  start();
})();
