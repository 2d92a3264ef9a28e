// Making the page's elements: HTML and SVG nodes from a tag, attributes and
// children, and a name from the file shown as text. Every module builds its
// part of the page with these, so no name ever becomes markup.

export function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (key === "class") node.className = value;
    else if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
    else if (value !== false && value !== undefined && value !== null) node.setAttribute(key, value);
  }
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

const svgNs = "http://www.w3.org/2000/svg";
export function svg(tag, attributes, text) {
  const node = document.createElementNS(svgNs, tag);
  for (const [key, value] of Object.entries(attributes || {})) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

// A name as the page shows it: control characters as their visible
// pictures, so that two names that differ only in them look different.
export function shown(name) {
  return String(name).replace(/[\u0000-\u001f\u007f]/g, (c) =>
    c === "\u007f" ? "\u2421" : String.fromCharCode(0x2400 + c.charCodeAt(0)),
  );
}

// `n` and the word for it: "1 note", "2 notes".
export function counted(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}

export function sum(values) {
  return values.reduce((a, b) => a + b, 0);
}
