// The waveform of a code: marks high, spaces low, to scale, with the once
// and repeat parts shaded, the decoded fields over their bits (each bit's
// value where there is room, and the payload in hex), and where it differs
// from the code it is compared with. Zoom keeps the time under the pointer
// in place; dragging across it zooms to that stretch; the time and the
// duration under the pointer are read out beside the zoom buttons. Every
// waveform on the page shares one scale, so compared codes line up.

import { el, sum, svg } from "./dom.js";
import { state } from "./state.js";

const minScale = 0.0005; // pixels per microsecond
const maxScale = 2;
const margin = 10; // pixels before the code starts

// The rows of the drawing, top down (y in pixels).
const rows = {
  payload: 13,
  fields: [30, 45],
  bracket: 50,
  band: 58,
  bits: 69,
  mark: 78,
  space: 120,
  bandEnd: 128,
  parts: 142,
  tick: 148,
  tickLabel: 166,
  height: 172,
};

// The waveforms now on the page, redrawn together when the scale changes.
const live = new Set();

function clampScale(scale) {
  return Math.min(maxScale, Math.max(minScale, scale));
}

// The width of `text` in the given CSS font, measured as the browser will
// draw it.
const measurer = document.createElement("canvas").getContext("2d");
function textWidth(text, font) {
  measurer.font = font;
  return measurer.measureText(text).width;
}
const fonts = {
  field: "600 11px system-ui, 'Segoe UI', sans-serif",
  small: "11px system-ui, 'Segoe UI', sans-serif",
  bit: "10px ui-monospace, Consolas, monospace",
  tick: "10px system-ui, 'Segoe UI', sans-serif",
};

// Places labels so that none overlaps another: each goes on the first of
// its rows where it fits after the labels already there, at its `x` or
// further right up to `maxX`, in the first of its texts (a long one first,
// shorter ones after) that fits before `limit`; one that fits nowhere is
// left out. Returns the placed labels as {text, x, y, item}.
function placeLabels(items, lineYs, font, gap = 6) {
  const ends = lineYs.map(() => -Infinity);
  const placed = [];
  for (const item of [...items].sort((a, b) => a.x - b.x)) {
    search: for (const text of item.texts) {
      const width = textWidth(text, font);
      for (let line = 0; line < lineYs.length; ++line) {
        const at = Math.max(item.x, ends[line] + gap);
        if (at > (item.maxX === undefined ? item.x : item.maxX)) continue;
        if (item.limit !== undefined && at + width > item.limit) continue;
        ends[line] = at + width;
        placed.push({ text, x: at, y: lineYs[line], item });
        break search;
      }
    }
  }
  return placed;
}

// Where each duration of a code starts, in µs from the code's start:
// {once: [...], repeat: [...]}, each with one more entry (the part's end).
function startsOf(view) {
  const starts = { once: [], repeat: [] };
  let at = 0;
  for (const name of ["once", "repeat"]) {
    for (const duration of view[name]) {
      starts[name].push(at);
      at += duration;
    }
    starts[name].push(at);
  }
  return starts;
}

// The durations of `view` that differ from those of `other` at the same
// place: {once: Set, repeat: Set} of indices. Two durations differ when
// they are apart by more than a learned code's usual spread (a fifth of
// the longer, and at least 120 µs); a duration the other code lacks
// differs too.
export function differences(view, other) {
  const out = { once: new Set(), repeat: new Set() };
  if (!other || !other.pronto) return out;
  for (const name of ["once", "repeat"]) {
    const a = view[name];
    const b = other[name];
    for (let i = 0; i < a.length; ++i) {
      if (i >= b.length || Math.abs(a[i] - b[i]) > Math.max(120, 0.2 * Math.max(a[i], b[i]))) out[name].add(i);
    }
  }
  return out;
}

// The bits of a part's fields as hex, first bit sent highest, four bits a
// digit (the last digit padded with zeros after the last bit).
export function payloadHex(fields) {
  const bits = fields.flatMap((f) => (f.bits || []).map((b) => b[1])).join("");
  let hex = "";
  for (let i = 0; i < bits.length; i += 4) hex += parseInt(bits.slice(i, i + 4).padEnd(4, "0"), 2).toString(16).toUpperCase();
  return hex;
}

function formatTime(us) {
  if (us >= 1000) return `${Number((us / 1000).toFixed(us >= 100000 ? 1 : 3))} ms`;
  return `${Math.round(us)} \u00b5s`;
}

// Draws `view` at `scale` as an SVG element; `other` is the code it is
// compared with (or null); labels stand in the stretch from `shownFrom`
// pixels on (what the box scrolled to), so that a field, part or payload
// partly in view keeps its label in view. Never fails; a code without
// durations gives an empty drawing.
export function drawWave(view, scale = state.scale === null ? fitScale(view) : state.scale, other = null, shownFrom = 0) {
  const inView = (px) => Math.max(px, shownFrom + 2);
  const starts = startsOf(view);
  const onceUs = sum(view.once);
  const totalUs = onceUs + sum(view.repeat);
  const width = Math.max(200, Math.ceil(totalUs * scale) + 2 * margin);
  const x = (us) => margin + us * scale;
  const image = svg("svg", { width, height: rows.height, viewBox: `0 0 ${width} ${rows.height}`, role: "img", class: "wave-image" });
  image.append(svg("title", {}, `Waveform: ${view.timing}`));
  // The parts, and their labels under them.
  const partLabels = [];
  if (onceUs > 0) {
    image.append(svg("rect", { class: "once", x: x(0), y: rows.band, width: onceUs * scale, height: rows.bandEnd - rows.band }));
    partLabels.push({ x: inView(x(0) + 2), texts: ["once"], limit: x(onceUs) });
  }
  if (view.repeat.length > 0) {
    image.append(svg("rect", { class: "repeat", x: x(onceUs), y: rows.band, width: (totalUs - onceUs) * scale, height: rows.bandEnd - rows.band }));
    partLabels.push({ x: inView(x(onceUs) + 2), texts: ["repeat (sent again while the key is held)", "repeat"], limit: x(totalUs) + margin });
  }
  for (const label of placeLabels(partLabels, [rows.parts], fonts.small)) {
    image.append(svg("text", { class: "part-label", x: label.x, y: label.y }, label.text));
  }
  // Where it differs from the code compared.
  const differ = differences(view, other);
  for (const name of ["once", "repeat"]) {
    for (const i of differ[name]) {
      const from = starts[name][i];
      const to = starts[name][i + 1];
      image.append(svg("rect", { class: "diff", x: x(from), y: rows.band, width: Math.max(1, (to - from) * scale), height: rows.bandEnd - rows.band }));
    }
  }
  // The time axis: a tick every 1, 2, 5, 10... ms, at least 60 px apart.
  let step = 10;
  for (const s of [10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000]) {
    step = s;
    if (s * scale >= 60) break;
  }
  for (let t = 0; t <= totalUs; t += step) {
    image.append(svg("line", { class: "tick", x1: x(t), x2: x(t), y1: rows.tick, y2: rows.tick + 6 }));
    image.append(svg("text", { class: "tick-label", x: x(t) + 2, y: rows.tickLabel }, t >= 1000 ? `${t / 1000} ms` : `${t} \u00b5s`));
  }
  // The trace.
  const points = [`${x(0)},${rows.space}`];
  let at = 0;
  for (const name of ["once", "repeat"]) {
    view[name].forEach((duration, i) => {
      const level = i % 2 === 0 ? rows.mark : rows.space;
      points.push(`${x(at)},${level}`, `${x(at + duration)},${level}`);
      at += duration;
    });
  }
  points.push(`${x(at)},${rows.space}`);
  image.append(svg("polyline", { class: "trace", points: points.join(" ") }));
  // The fields over their bits: a bracket each, its label where it fits
  // (else its name alone, else none: the bracket's tooltip has it), each
  // bit's value where a bit is wide enough for it, and each part's payload.
  const fieldItems = [];
  const bitItems = [];
  const payloads = [];
  for (const name of ["once", "repeat"]) {
    const fields = (view.fields || []).filter((f) => f.part === name);
    if (fields.length === 0) continue;
    const marks = starts[name];
    const otherFields = other && other.fields ? other.fields.filter((f) => f.part === name).map((f) => f.label) : null;
    for (const field of fields) {
      const from = marks[field.first];
      const to = marks[field.last + 1];
      if (from === undefined || to === undefined) continue;
      const changed = otherFields !== null && !otherFields.includes(field.label);
      const bracket = svg("path", { class: changed ? "field changed" : "field", d: `M${x(from)},${rows.bracket + 6} v-6 H${x(to)} v6` });
      bracket.append(svg("title", {}, field.label));
      image.append(bracket);
      fieldItems.push({ x: inView(x(from) + 1), maxX: x(to) - 6, texts: [field.label, field.label.split("=")[0]], changed });
      // Each bit between its start and the next one's; where two bits of a
      // bi-phase code first differ at one duration, the field's bits are
      // taken as equally long, as such codes send them.
      const bits = field.bits || [];
      const lefts = bits.map(([start]) => marks[start]);
      const even = lefts.some((left, k) => left === undefined || (k > 0 && left <= lefts[k - 1]));
      bits.forEach(([, value], k) => {
        const left = even ? from + ((to - from) * k) / bits.length : lefts[k];
        const right = even ? from + ((to - from) * (k + 1)) / bits.length : k + 1 < bits.length ? lefts[k + 1] : to;
        if ((right - left) * scale >= 9) bitItems.push({ x: x((left + right) / 2) - 3, texts: [String(value)] });
      });
    }
    const hex = payloadHex(fields);
    const first = marks[fields[0].first];
    if (hex && first !== undefined) payloads.push({ x: inView(x(first) + 1), texts: [`0x${hex}`], limit: x(marks[marks.length - 1]) + margin });
  }
  for (const label of placeLabels(fieldItems, rows.fields, fonts.field)) {
    image.append(svg("text", { class: label.item.changed ? "field-label changed" : "field-label", x: label.x, y: label.y }, label.text));
  }
  for (const label of placeLabels(bitItems, [rows.bits], fonts.bit, 1)) {
    image.append(svg("text", { class: "bit", x: label.x, y: label.y }, label.text));
  }
  for (const label of placeLabels(payloads, [rows.payload], fonts.small)) {
    image.append(svg("text", { class: "payload", x: label.x, y: label.y }, label.text));
  }
  return image;
}

// What lies under the pointer at `us` µs from the code's start: the
// duration there and its place, as a sentence.
export function readout(view, us) {
  const starts = startsOf(view);
  for (const name of ["once", "repeat"]) {
    const s = starts[name];
    for (let i = 0; i + 1 < s.length; ++i) {
      if (us >= s[i] && us < s[i + 1]) {
        const kind = i % 2 === 0 ? "mark" : "space";
        return `${formatTime(us)}: ${kind} of ${formatTime(view[name][i])} (${name} part, ${i + 1} of ${view[name].length})`;
      }
    }
  }
  return us < 0 ? "" : `${formatTime(us)}: after the code`;
}

// The scale at which the whole of `view` fills the code pane's width.
export function fitScale(view) {
  const total = sum(view.once) + sum(view.repeat);
  const width = document.getElementById("detail-pane").clientWidth - 60;
  return total > 0 ? clampScale(width / total) : 0.01;
}

// Sets the scale of every waveform on the page, keeping the time at `at`
// µs where it stands on the screen in the waveform `anchor` (the pointer's
// time, or the middle of what is in view).
function setScale(scale, anchor, at) {
  const before = state.scale;
  state.scale = clampScale(scale);
  let screenX = 0;
  if (anchor) screenX = margin + at * before - anchor.holder.scrollLeft;
  for (const plot of [...live]) {
    if (!plot.holder.isConnected) {
      live.delete(plot);
      continue;
    }
    plot.draw();
  }
  if (anchor) {
    const left = margin + at * state.scale - screenX;
    for (const plot of live) plot.holder.scrollLeft = left;
  }
}

// The interactive waveform of `view` (compared with `other`, or null): its
// zoom buttons and readout, and the drawing in a box that scrolls.
export function waveform(view, other = null) {
  for (const plot of [...live]) if (!plot.holder.isConnected) live.delete(plot);
  const wrap = el("div", { class: "wave-box" });
  const holder = el("div", { class: "wave", tabindex: 0, "aria-label": "Waveform: drag across it to zoom to a stretch; + and - zoom, 0 fits" });
  const said = el("span", { class: "wave-readout", "aria-hidden": "true" });
  const middle = () => (holder.scrollLeft + holder.clientWidth / 2 - margin) / state.scale;
  const zoomBy = (factor, at = middle()) => setScale(state.scale * factor, plot, at);
  const fit = () => {
    setScale(fitScale(view), null, 0);
    for (const p of live) p.holder.scrollLeft = 0;
  };
  const tools = el(
    "div",
    { class: "wave-tools" },
    "Zoom",
    el("button", { title: "Zoom out", "aria-label": "Zoom out", onclick: () => zoomBy(0.5) }, "\u2212"),
    el("button", { title: "Zoom in", "aria-label": "Zoom in", onclick: () => zoomBy(2) }, "+"),
    el("button", { title: "Whole code in view", onclick: fit }, "Fit"),
  );
  const cursor = svg("line", { class: "cursor", y1: rows.band, y2: rows.bandEnd, x1: -10, x2: -10 });
  const region = svg("rect", { class: "region", y: rows.band, height: rows.bandEnd - rows.band, x: -10, width: 0 });
  const plot = {
    holder,
    draw() {
      const image = drawWave(view, state.scale, other, holder.scrollLeft);
      image.append(region, cursor);
      holder.replaceChildren(image);
    },
  };
  // The time under the pointer, in µs from the code's start.
  const timeAt = (event) => (event.clientX - holder.getBoundingClientRect().left + holder.scrollLeft - margin) / state.scale;
  holder.addEventListener("wheel", (event) => {
    if (!event.ctrlKey) return;
    event.preventDefault();
    zoomBy(event.deltaY < 0 ? 1.25 : 0.8, timeAt(event));
  });
  let dragFrom = null;
  holder.addEventListener("pointerdown", (event) => {
    if (event.button !== 0 || event.target === holder) return;
    dragFrom = timeAt(event);
    holder.setPointerCapture(event.pointerId);
    event.preventDefault();
  });
  holder.addEventListener("pointermove", (event) => {
    const us = timeAt(event);
    said.textContent = readout(view, us);
    cursor.setAttribute("x1", margin + us * state.scale);
    cursor.setAttribute("x2", margin + us * state.scale);
    if (dragFrom !== null) {
      const a = Math.min(dragFrom, us);
      region.setAttribute("x", margin + a * state.scale);
      region.setAttribute("width", Math.abs(us - dragFrom) * state.scale);
    }
  });
  holder.addEventListener("pointerleave", () => {
    cursor.setAttribute("x1", -10);
    cursor.setAttribute("x2", -10);
  });
  holder.addEventListener("pointerup", (event) => {
    if (dragFrom === null) return;
    const from = Math.max(0, Math.min(dragFrom, timeAt(event)));
    const to = Math.max(dragFrom, timeAt(event));
    dragFrom = null;
    region.setAttribute("width", 0);
    // A drag of a few pixels is a click, not a stretch to zoom to.
    if ((to - from) * state.scale < 5) return;
    setScale((holder.clientWidth - 2 * margin) / (to - from), null, 0);
    for (const p of live) p.holder.scrollLeft = from * state.scale;
  });
  holder.addEventListener("keydown", (event) => {
    const keys = { "+": () => zoomBy(2), "=": () => zoomBy(2), "-": () => zoomBy(0.5), 0: fit };
    if (keys[event.key]) {
      event.preventDefault();
      keys[event.key]();
    }
  });
  // Compared codes scroll together, and the labels follow what is in view.
  let redraw = 0;
  holder.addEventListener("scroll", () => {
    for (const p of live) if (p !== plot && p.holder.isConnected && p.holder.scrollLeft !== holder.scrollLeft) p.holder.scrollLeft = holder.scrollLeft;
    if (redraw) return;
    redraw = requestAnimationFrame(() => {
      redraw = 0;
      plot.draw();
    });
  });
  live.add(plot);
  plot.draw();
  wrap.append(tools, holder, said);
  return wrap;
}

// Once a waveform is on the page, it shows the stretch the page showed
// before (the scale and the scroll are kept from one code to the next).
export function keepScroll(left) {
  for (const plot of live) if (plot.holder.isConnected) plot.holder.scrollLeft = left;
}

// The scroll of the waveforms on the page, for keepScroll.
export function currentScroll() {
  for (const plot of live) if (plot.holder.isConnected) return plot.holder.scrollLeft;
  return 0;
}
