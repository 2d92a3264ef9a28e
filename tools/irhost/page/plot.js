// The waveform of a code: marks high, spaces low, to scale, with the once
// and repeat parts shaded and the decoded fields over their bits; its zoom.

import { renderDetail } from "./code.js";
import { el, sum, svg } from "./dom.js";
import { state } from "./state.js";

export function waveform(view) {
  const wrap = el("div", {});
  const holder = el("div", { class: "wave", tabindex: 0, "aria-label": "Waveform" });
  const tools = el(
    "div",
    { class: "wave-tools" },
    "Zoom",
    el("button", { title: "Zoom out", onclick: () => zoom(0.5) }, "\u2212"),
    el("button", { title: "Zoom in", onclick: () => zoom(2) }, "+"),
    el("button", { title: "Whole code in view", onclick: () => fit(view) }, "Fit"),
  );
  holder.addEventListener("wheel", (event) => {
    if (!event.ctrlKey) return;
    event.preventDefault();
    zoom(event.deltaY < 0 ? 1.25 : 0.8);
  });
  holder.append(drawWave(view));
  wrap.append(tools, holder);
  return wrap;
}

function zoom(factor) {
  state.scale = Math.min(2, Math.max(0.0005, state.scale * factor));
  renderDetail();
}

// The scale at which the whole of `view` fills the code pane's width.
export function fitScale(view) {
  const total = sum(view.once) + sum(view.repeat);
  const width = document.getElementById("detail-pane").clientWidth - 60;
  return total > 0 ? Math.min(2, Math.max(0.0005, width / total)) : 0.01;
}

function fit(view) {
  state.scale = fitScale(view);
  renderDetail();
}

export function drawWave(view) {
  const scale = state.scale === null ? fitScale(view) : state.scale;
  const onceUs = sum(view.once);
  const totalUs = onceUs + sum(view.repeat);
  const width = Math.max(200, Math.ceil(totalUs * scale) + 20);
  const height = 120;
  const top = 38; // the mark level
  const bottom = 84; // the space level
  const x = (us) => 10 + us * scale;
  const image = svg("svg", { width, height, viewBox: `0 0 ${width} ${height}`, role: "img" });
  image.append(svg("title", {}, `Waveform: ${view.timing}`));
  // The parts.
  if (onceUs > 0) {
    image.append(svg("rect", { class: "once", x: x(0), y: 20, width: onceUs * scale, height: 70 }));
    image.append(svg("text", { class: "part-label", x: x(0) + 2, y: 101 }, "once"));
  }
  if (view.repeat.length > 0) {
    image.append(svg("rect", { class: "repeat", x: x(onceUs), y: 20, width: (totalUs - onceUs) * scale, height: 70 }));
    image.append(svg("text", { class: "part-label", x: x(onceUs) + 2, y: 101 }, "repeat (sent again while the key is held)"));
  }
  // The time axis: a tick every 1, 2, 5, 10... ms, at least 60 px apart.
  let step = 100;
  for (const s of [100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000]) {
    step = s;
    if (s * scale >= 60) break;
  }
  for (let t = 0; t <= totalUs; t += step) {
    image.append(svg("line", { class: "tick", x1: x(t), x2: x(t), y1: 90, y2: 106 }));
    image.append(svg("text", { class: "tick-label", x: x(t) + 2, y: 116 }, t >= 1000 ? `${t / 1000} ms` : `${t} \u00b5s`));
  }
  // The trace.
  const points = [`${x(0)},${bottom}`];
  let at = 0;
  const starts = { once: [], repeat: [] };
  const walk = (values, name) => {
    values.forEach((duration, i) => {
      starts[name].push(at);
      const level = i % 2 === 0 ? top : bottom;
      points.push(`${x(at)},${level}`, `${x(at + duration)},${level}`);
      at += duration;
    });
    starts[name].push(at);
  };
  walk(view.once, "once");
  walk(view.repeat, "repeat");
  points.push(`${x(at)},${bottom}`);
  image.append(svg("polyline", { class: "trace", points: points.join(" ") }));
  // The fields, over their bits; a label that would run into the one
  // before goes a line higher.
  const lineEnds = [-Infinity, -Infinity];
  for (const field of view.fields || []) {
    const marks = starts[field.part];
    const from = marks[field.first];
    const to = marks[field.last + 1];
    if (from === undefined || to === undefined) continue;
    const left = x(from) + 1;
    const line = left >= lineEnds[0] ? 0 : 1;
    lineEnds[line] = left + field.label.length * 8 + 6;
    image.append(svg("path", { class: "field", d: `M${x(from)},30 v-6 H${x(to)} v6` }));
    image.append(svg("text", { class: "field-label", x: left, y: line === 0 ? 20 : 9 }, field.label));
  }
  return image;
}
