// Main page: the flea settings form, the scan button and the live event log.
(function () {
  "use strict";

  const $ = (id) => document.getElementById(id);
  const form = $("settings");
  const U32_MAX = 4294967295;
  const I32_MIN = -2147483648;
  const I32_MAX = 2147483647;
  const LOG_LIMIT = 200;

  // The record's keys in their fixed order, with the checks the shell's decoder
  // makes, so a bad value is named here instead of failing the whole save.
  const FIELDS = [
    { key: "enabled", kind: "bool" },
    { key: "autoHover", kind: "bool" },
    { key: "hoverDelayMs", kind: "int", min: 0, max: U32_MAX },
    { key: "scanVk", kind: "int", min: 0, max: U32_MAX },
    { key: "anchor", kind: "anchor" },
    { key: "offsetX", kind: "int", min: I32_MIN, max: I32_MAX },
    { key: "offsetY", kind: "int", min: I32_MIN, max: I32_MAX },
  ];

  let saved = null; // the record as the app last reported it
  let dirty = false;
  let saving = false;
  let storedDuringSave = null; // flea:settings that came while a save was answered

  // --- errors and small states ---------------------------------------------

  function showError(context, error) {
    const message = error && error.message ? error.message : String(error);
    $("error-text").textContent = `${context}: ${message}`;
    $("error").hidden = false;
  }

  function clearError() {
    $("error").hidden = true;
  }

  function setFormState(text) {
    $("form-state").textContent = text;
  }

  // --- the form --------------------------------------------------------------

  function fill(record) {
    for (const field of FIELDS) {
      const input = form.elements[field.key];
      if (field.kind === "bool") input.checked = !!record[field.key];
      else input.value = String(record[field.key]);
      input.setCustomValidity("");
    }
    updateHints();
  }

  function updateHints() {
    const text = form.elements.scanVk.value;
    const code = Number(text);
    const name = text !== "" && Number.isInteger(code) ? PelloraKeys.keyName(code) : "";
    form.elements.scanVk.textContent = text === "" ? "Not set" : name || `Key code ${text}`;
    const byCursor = form.elements.anchor.value === "cursor";
    form.elements.offsetX.disabled = !byCursor;
    form.elements.offsetY.disabled = !byCursor;
    form.elements.hoverDelayMs.disabled = !form.elements.autoHover.checked;
  }

  // The record in the form, or null after marking the first bad field.
  function read() {
    const record = {};
    for (const field of FIELDS) {
      const input = form.elements[field.key];
      input.setCustomValidity("");
      if (field.kind === "bool") {
        record[field.key] = input.checked;
      } else if (field.kind === "anchor") {
        record[field.key] = input.value;
      } else {
        const text = input.value.trim();
        const value = /^[+-]?\d+$/.test(text) ? Number(text) : NaN;
        if (!Number.isSafeInteger(value) || value < field.min || value > field.max) {
          input.disabled = false;
          input.setCustomValidity(`Enter a whole number from ${field.min} to ${field.max}.`);
          input.reportValidity();
          input.focus();
          return null;
        }
        record[field.key] = value;
      }
    }
    return record;
  }

  async function load() {
    try {
      const record = await pellora.invoke("flea_get_settings");
      saved = record;
      dirty = false;
      fill(record);
      setFormState("");
    } catch (error) {
      showError("Could not read the settings", error);
    }
  }

  async function save(event) {
    event.preventDefault();
    const record = read();
    if (!record) return;
    clearError();
    $("save").disabled = true;
    setFormState("Saving…");
    // What was stored comes as flea:settings (a hover delay the helper cannot
    // use is stored as the nearest one it can), and the form shows that.
    storedDuringSave = null;
    saving = true;
    try {
      await pellora.invoke("flea_set_settings", { settings: record });
      saved = storedDuringSave || record;
      dirty = false;
      fill(saved);
      setFormState("Saved");
    } catch (error) {
      setFormState("Not saved");
      showError("Could not save the settings", error);
    } finally {
      saving = false;
      $("save").disabled = false;
    }
  }

  function onSettingsEvent(record) {
    saved = record;
    if (saving) {
      storedDuringSave = record;
    } else if (!dirty) {
      fill(record);
    } else {
      setFormState("Changed elsewhere: Revert to load the new settings");
    }
  }

  // --- the scan key: set by pressing it ------------------------------------------

  const KEY_HINT = "Click, then press a key";
  let capturing = false;

  function setKeyHint(text, refused) {
    $("scanVk-hint").textContent = text;
    $("scanVk-hint").classList.toggle("refused", !!refused);
  }

  function startCapture() {
    if (capturing) return;
    capturing = true;
    form.elements.scanVk.classList.add("capturing");
    setKeyHint("Press the scan key (Esc cancels)");
  }

  function stopCapture(hint) {
    capturing = false;
    form.elements.scanVk.classList.remove("capturing");
    setKeyHint(hint || KEY_HINT);
  }

  // While capturing, every key but Tab is the answer, so the field stays one a
  // keyboard can leave; Enter and Space only start a capture when none runs.
  function onScanKeyDown(event) {
    if (!capturing || event.key === "Tab" || PelloraKeys.isModifier(event)) return;
    event.preventDefault();
    event.stopPropagation();
    if (event.key === "Escape") {
      stopCapture("Unchanged");
      return;
    }
    const vk = PelloraKeys.virtualKey(event);
    if (vk === null) {
      setKeyHint(`${event.key || event.code || "That key"} cannot be the scan key: press another`, true);
      return;
    }
    const button = form.elements.scanVk;
    button.value = String(vk);
    stopCapture();
    button.dispatchEvent(new Event("input", { bubbles: true }));
  }

  // --- scan -------------------------------------------------------------------

  async function scanNow() {
    clearError();
    $("scan-state").textContent = "Requested…";
    try {
      await pellora.invoke("flea_scan_now");
      $("scan-state").textContent = `Requested at ${clock()}`;
    } catch (error) {
      $("scan-state").textContent = "";
      showError("Could not request a scan", error);
    }
  }

  // --- event log ------------------------------------------------------------------

  function clock() {
    return new Date().toLocaleTimeString([], { hour12: false });
  }

  function describe(name, payload) {
    if (name === "flea:error" && payload) return `${payload.kind}: ${payload.message}`;
    if (name === "hotkey:chord" && payload) {
      if (payload.kind === "floor") return `floor ${payload.direction}`;
      if (payload.kind === "toggle") return `toggle ${payload.letter} ${payload.number}`;
      return `${payload.kind} ${payload.letter}`;
    }
    if (name === "flea:settings" && payload) {
      return `${payload.enabled ? "on" : "off"}, hover ${payload.autoHover ? "on" : "off"}, ` +
        `${payload.anchor}`;
    }
    return "";
  }

  function log(name, payload) {
    const entry = document.createElement("li");
    entry.className = name === "flea:error" ? "error" : "";
    const time = document.createElement("time");
    time.textContent = clock();
    const tag = document.createElement("code");
    tag.className = "tag";
    tag.textContent = name;
    const text = document.createElement("span");
    text.textContent = describe(name, payload);
    const raw = document.createElement("code");
    raw.className = "raw";
    raw.textContent = JSON.stringify(payload);
    entry.append(time, tag, text, raw);
    const list = $("log");
    list.prepend(entry);
    while (list.children.length > LOG_LIMIT) list.lastElementChild.remove();
    $("log-empty").hidden = true;
  }

  // --- start ------------------------------------------------------------------

  async function start() {
    form.addEventListener("submit", save);
    form.addEventListener("input", () => {
      dirty = true;
      setFormState("Unsaved changes");
      updateHints();
    });
    $("revert").addEventListener("click", () => {
      clearError();
      load();
    });
    const keyButton = form.elements.scanVk;
    keyButton.addEventListener("focus", startCapture);
    keyButton.addEventListener("click", startCapture);
    keyButton.addEventListener("blur", () => stopCapture());
    keyButton.addEventListener("keydown", onScanKeyDown);
    $("scan-now").addEventListener("click", scanNow);
    $("error-close").addEventListener("click", clearError);
    $("log-clear").addEventListener("click", () => {
      $("log").replaceChildren();
      $("log-empty").hidden = false;
    });
    $("open-external").addEventListener("click", () => window.open("https://www.debian.org/", "_blank"));

    if (!pellora.available()) {
      $("bridge-state").textContent = "Not connected";
      $("bridge-state").classList.add("off");
      $("no-bridge").hidden = false;
      for (const id of ["save", "revert", "scan-now"]) $(id).disabled = true;
      updateHints();
      return;
    }
    $("bridge-state").textContent = "Connected";
    $("bridge-state").classList.add("on");

    const events = {
      "flea:error": (payload) => log("flea:error", payload),
      "flea:settings": (payload) => {
        log("flea:settings", payload);
        onSettingsEvent(payload);
      },
      "hotkey:chord": (payload) => log("hotkey:chord", payload),
    };
    for (const [name, handler] of Object.entries(events)) {
      try {
        await pellora.listen(name, handler);
      } catch (error) {
        showError(`Could not listen to ${name}`, error);
      }
    }
    await load();
    pellora.report("page:listening", null);
  }

  start();
})();
