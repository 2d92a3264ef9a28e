// The page of irhost serve in a real headless Chromium on a file of 109 000
// commands (about the size of the largest real collections): how long from
// asking for the page until its first rows are drawn (the first time, when
// the server reads the file, and after), and until a command
// named in the address (deep in the file) is shown with its code. Each
// figure is the median of the runs; the run ends with the ratios to the
// target of 2 s.
//
// Usage: node bench/serve_page_bench.mjs IRHOST [RUNS]
// Uses the browser tests' npm packages (tests/browser) and Debian's chromium.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(new URL("../tests/browser/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");
const irhost = path.resolve(process.argv[2]);
const runs = Number(process.argv[3] || 5);
const targetMs = 2000;
const remotes = 109;
const perRemote = 1000;

// NEC1 D=4 S=251 F=8, as a learn hands it out.
const code =
  "0000 006D 0022 0002 0155 00AA 0015 0015 0015 0015 0015 0040 0015 0015 0015 0015 0015 0015 0015 0015 " +
  "0015 0015 0015 0040 0015 0040 0015 0015 0015 0040 0015 0040 0015 0040 0015 0040 0015 0040 0015 0015 " +
  "0015 0015 0015 0015 0015 0040 0015 0015 0015 0015 0015 0015 0015 0015 0015 0040 0015 0040 0015 0040 " +
  "0015 0015 0015 0040 0015 0040 0015 0040 0015 0040 0015 05ED 0155 0055 0015 0E47";

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), "serve-page-bench-"));
const file = path.join(folder, "large.remotes");
const out = fs.openSync(file, "w");
for (let r = 0; r < remotes; ++r) {
  const lines = [`Remote${r} 0 0`, r === 0 ? "DeviceNumber 1" : null];
  for (let c = 0; c < perRemote; ++c) lines.push(`Key${c} ${code}`);
  fs.writeSync(out, lines.filter(Boolean).join("\r\n") + "\r\n\r\n", null, "latin1");
}
fs.closeSync(out);
const megabytes = fs.statSync(file).size / 1048576;

const env = Object.fromEntries(Object.entries(process.env).filter(([key]) => !key.startsWith("TARVEX_")));
env.TARVEX_SIM_LOG = "off";
const server = spawn(irhost, ["serve", file, "--no-browser"], { env, stdio: ["ignore", "pipe", "inherit"] });
let printed = "";
server.stdout.on("data", (chunk) => (printed += chunk));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: path.join(folder, "profile"),
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
try {
  while (!/http:\/\/127\.0\.0\.1:\d+\/\S*/.test(printed)) await new Promise((resolve) => setTimeout(resolve, 20));
  const base = printed.match(/http:\/\/127\.0\.0\.1:\d+\/\S*/)[0];
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 860 });
  const firstRows = [];
  const deepCode = [];
  for (let i = 0; i < runs; ++i) {
    let start = Date.now();
    await page.goto(base);
    await page.waitForSelector("#command-rows .row", { timeout: 60000 });
    firstRows.push(Date.now() - start);
    await page.goto("about:blank");
    start = Date.now();
    await page.goto(`${base}#remote=Remote${remotes - 1}&command=Key${perRemote - 1}`);
    await page.waitForFunction(() => (document.querySelector("#detail h2") || {}).textContent?.endsWith("Key999") && document.querySelector("#detail .wave svg"), { timeout: 60000 });
    deepCode.push(Date.now() - start);
    await page.goto("about:blank");
  }
  const rows = median(firstRows);
  const deep = median(deepCode);
  console.log(`serve_page_bench: ${remotes * perRemote} commands in ${remotes} remotes (${megabytes.toFixed(1)} MiB), ${runs} runs in Chromium`);
  console.log(`the first rows drawn after ${rows} ms: ${(rows / targetMs).toFixed(3)} of the 2 s target`);
  console.log(`the first time, with the server reading the file: ${firstRows[0]} ms: ${(firstRows[0] / targetMs).toFixed(3)} of the 2 s target`);
  console.log(`the last command of the last remote, named in the address, shown with its code after ${deep} ms: ${(deep / targetMs).toFixed(3)} of the 2 s target`);
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(folder, { recursive: true, force: true });
}
