// What the page's browser tests share: a copy of the example files in a
// folder of the test's own, `irhost serve` on it with the simulated
// transceiver, a headless Chromium on the page at a given width, and the
// small waits and clicks the tests are written in.
//
// IRHOST (the program), TARVEX_EXAMPLES (the example folder) and
// TARVEX_SCREENSHOTS come from run.sh.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import puppeteer from "puppeteer-core";

const require = createRequire(import.meta.url);
const irhost = process.env.IRHOST;
const examples = process.env.TARVEX_EXAMPLES;
const shots = process.env.TARVEX_SCREENSHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "irhost-shots-"));

export async function until(what, check, seconds = 10) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A served copy of the examples, and a browser on its page: `open()` the
// page, `close()` it all. `files` are copied from the example folder; a
// `make(folder)` writes any others.
export async function servePage({ width, height = 860, files = ["living-room.remotes"], make, env: extra = {} }) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "irhost-page-"));
  for (const name of files) fs.copyFileSync(path.join(examples, name), path.join(folder, name));
  if (make) make(folder);
  const remoteFile = path.join(folder, "living-room.remotes");
  const queue = path.join(folder, "learn-queue.txt");
  fs.writeFileSync(queue, "");
  const env = Object.fromEntries(Object.entries(process.env).filter(([key]) => !key.startsWith("TARVEX_")));
  Object.assign(env, {
    TARVEX_SIM_DEVICES: "Tarvex,Tarvex-2",
    TARVEX_SIM_LEARN_DELAY_MS: "300",
    TARVEX_SIM_LEARN_QUEUE: queue,
    TARVEX_SIM_LOG: path.join(folder, "sent.log"),
    ...extra,
  });
  const server = spawn(irhost, ["serve", remoteFile, "--no-browser"], { cwd: folder, env, stdio: ["ignore", "pipe", "inherit"] });
  let out = "";
  server.stdout.on("data", (chunk) => (out += chunk));
  const base = await until("the address irhost serve prints", () => (out.match(/http:\/\/127\.0\.0\.1:\d+\/\S*/) || [])[0], 20);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: path.join(folder, "profile"),
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  const served = {
    folder,
    remoteFile,
    queue,
    base,
    browser,
    page,
    errors,
    width,
    fileText: () => fs.readFileSync(remoteFile, "latin1"),
    sent: () => (fs.existsSync(path.join(folder, "sent.log")) ? fs.readFileSync(path.join(folder, "sent.log"), "latin1") : ""),
    async open(hash = "") {
      await page.goto(base + hash);
      await page.waitForSelector("#remote-list li");
    },
    async shot(name) {
      fs.mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, `${name}-${width}.png`) });
    },
    // Stops irhost serve, as a user closing its window does.
    async stop() {
      const exited = new Promise((resolve) => server.once("exit", resolve));
      server.kill();
      await exited;
    },
    async close() {
      await browser.close();
      if (server.exitCode === null && server.signalCode === null) server.kill();
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
  return served;
}

// The names of the commands pane's rows as drawn.
export function rowNames(page) {
  return page.$$eval("#command-rows .row .name", (rows) => rows.map((r) => r.firstChild.textContent));
}

export async function clickText(page, selector, text) {
  await until(`a ${selector} saying ${text}`, () =>
    page.$$eval(selector, (nodes, t) => nodes.some((n) => n.textContent.trim() === t), text),
  );
  await page.$$eval(selector, (nodes, t) => nodes.find((n) => n.textContent.trim() === t).click(), text);
}

export async function selectCommand(page, name) {
  await until(`the command ${name}`, async () => (await rowNames(page)).includes(name));
  await page.$$eval("#command-rows .row", (rows, n) => rows.find((r) => r.querySelector(".name").firstChild.textContent === n).click(), name);
  await until(`the code of ${name}`, () => page.$eval("#detail h2", (h, n) => h.textContent.endsWith(n), name).catch(() => false));
}

// The page's notice that `action` brings (the one shown before is cleared
// first, so that it is never taken for the new one).
export async function noticeAfter(page, action, seconds = 10) {
  await page.$eval("#notice", (n) => (n.textContent = ""));
  await action();
  return until("the notice", () => page.$eval("#notice", (n) => n.textContent), seconds);
}

// The name of the element that has focus, as a test reads it.
export function focused(page) {
  return page.evaluate(() => {
    const node = document.activeElement;
    if (!node || node === document.body) return "";
    const name = node.querySelector && node.querySelector(".name");
    return (name ? name.firstChild.textContent : node.textContent).trim();
  });
}

// axe-core run in the page: the serious and critical findings, each as
// "rule: the elements it names".
export async function axeFindings(page) {
  const source = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
  await page.evaluate(source);
  const result = await page.evaluate(async () => {
    const answer = await globalThis.axe.run(document, { resultTypes: ["violations"] });
    return answer.violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
  return result;
}
