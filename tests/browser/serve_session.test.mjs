// The page of `irhost serve` and its server across time, in a real headless
// Chromium: how the browser is let in without the token standing on any
// command line, the page's own save never taken for a change on disk, and
// a learn that is cancelled, survives a reload and belongs to the tab that
// asked for it.
//
// Run by run.sh, which gives IRHOST (the program) and TARVEX_EXAMPLES (the
// example folder).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const irhost = process.env.IRHOST;
const examples = process.env.TARVEX_EXAMPLES;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), "irhost-session-"));
const remoteFile = path.join(folder, "living-room.remotes");
const queue = path.join(folder, "learn-queue.txt");
// NEC1 D=4 S=251 F=8, and a code of no protocol: two codes told apart.
const firstCode =
  "0000 006D 0022 0002 0155 00AA 0015 0015 0015 0015 0015 0040 0015 0015 0015 0015 0015 0015 0015 0015 " +
  "0015 0015 0015 0040 0015 0040 0015 0015 0015 0040 0015 0040 0015 0040 0015 0040 0015 0040 0015 0015 " +
  "0015 0015 0015 0015 0015 0040 0015 0015 0015 0015 0015 0015 0015 0015 0015 0040 0015 0040 0015 0040 " +
  "0015 0015 0015 0040 0015 0040 0015 0040 0015 0040 0015 05ED 0155 0055 0015 0E47";
const secondCode = "0000 006D 0000 0002 0010 0020 0030 0040";

const servers = [];
let browser;
let page;
let base;

function fileText() {
  return fs.readFileSync(remoteFile, "latin1");
}

async function until(what, check, seconds = 10) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts irhost serve on the example file with `args` and `env` added;
// resolves to the printed address and the server's process.
async function serve(args, env = {}) {
  const environment = Object.fromEntries(Object.entries(process.env).filter(([key]) => !key.startsWith("TARVEX_")));
  Object.assign(environment, {
    TARVEX_SIM_DEVICES: "Tarvex,Tarvex-2",
    TARVEX_SIM_LEARN_DELAY_MS: "300",
    TARVEX_SIM_LEARN_QUEUE: queue,
    TARVEX_SIM_LOG: path.join(folder, "sent.log"),
    ...env,
  });
  const server = spawn(irhost, ["serve", remoteFile, ...args], { cwd: folder, env: environment, stdio: ["ignore", "pipe", "inherit"] });
  servers.push(server);
  let out = "";
  server.stdout.on("data", (chunk) => (out += chunk));
  const address = await until("the address irhost serve prints", () => (out.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/) || [])[0], 20);
  return { address, token: address.match(/token=([0-9a-f]+)/)[1] };
}

async function clickText(on, selector, text) {
  for (const handle of await on.$$(selector)) {
    if ((await handle.evaluate((n) => n.textContent.trim())) === text) return handle.click();
  }
  throw new Error(`no ${selector} saying ${text}`);
}

async function selectCommand(on, name) {
  await until(`the command ${name}`, () => on.$$eval(".row .name", (rows, n) => rows.some((r) => r.firstChild.textContent === n), name));
  await on.$$eval(".row", (rows, n) => rows.find((r) => r.querySelector(".name").firstChild.textContent === n).click(), name);
  await until(`the code of ${name}`, () => on.$eval("#detail h2", (h, n) => h.textContent.endsWith(n), name).catch(() => false));
}

// Starts a learn of Receiver `command` from the page `on`, and waits for
// its countdown.
async function learnFrom(on, command) {
  await on.click("#learn-new");
  await on.waitForSelector("dialog[open] form");
  const inputs = await on.$$("dialog input[type=text]");
  await inputs[0].evaluate((input) => (input.value = "Receiver"));
  await inputs[1].type(command);
  await clickText(on, "dialog button", "Start learning");
  await on.waitForSelector("#learn-countdown");
}

const dialogOpen = (on) => on.$eval("dialog", (d) => d.open);
const dialogText = (on) => on.$eval("dialog", (d) => d.textContent);

before(async () => {
  for (const name of ["living-room.remotes"]) fs.copyFileSync(path.join(examples, name), path.join(folder, name));
  fs.writeFileSync(queue, "");
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: path.join(folder, "profile"),
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 860 });
  page.on("pageerror", (error) => console.error("page error:", error.message));
});

after(async () => {
  if (browser) await browser.close();
  for (const server of servers) server.kill();
  fs.rmSync(folder, { recursive: true, force: true });
});

test("the browser is handed a file only this user can read, never the token on a command line", async () => {
  // A stand-in for xdg-open that writes down what it was given.
  const bin = path.join(folder, "bin");
  const runtime = path.join(folder, "runtime");
  const record = path.join(folder, "opened.txt");
  fs.mkdirSync(bin);
  fs.mkdirSync(runtime, { mode: 0o700 });
  fs.writeFileSync(path.join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$@" > '${record}'\n`, { mode: 0o755 });
  const { address, token } = await serve(["--port", "0"], { PATH: `${bin}:${process.env.PATH}`, XDG_RUNTIME_DIR: runtime });
  const opened = (await until("the browser opened", () => fs.existsSync(record) && fs.readFileSync(record, "utf8"))).trim();
  assert.ok(!opened.includes(token), `the opener's command line holds the token: ${opened}`);
  assert.equal(path.dirname(opened), path.join(runtime, "irhost"));
  assert.equal(fs.statSync(opened).mode & 0o777, 0o600);
  assert.equal(fs.statSync(path.dirname(opened)).mode & 0o777, 0o700);
  assert.ok(fs.readFileSync(opened, "utf8").includes(address));
  // The file leads the browser to the page, and is gone once it is there.
  const tab = await browser.newPage();
  await tab.goto(pathToFileURL(opened).href);
  await tab.waitForSelector(".row");
  assert.ok(tab.url().startsWith(address.replace(/\?.*/, "")), tab.url());
  await until("the opening file removed", () => !fs.existsSync(opened));
  await tab.close();
});

test("a save of this page is not announced as a change on disk, however late its answer comes", async () => {
  ({ address: base } = await serve(["--no-browser"]));
  await page.goto(base);
  await page.waitForSelector(".row");
  await page.evaluate(() => {
    window.notices = [];
    new MutationObserver(() => window.notices.push(document.getElementById("notice").textContent)).observe(document.getElementById("notice"), { childList: true, characterData: true, subtree: true });
  });
  // The answer to the rename is held back past the page's 2 s poll.
  const cdp = await page.createCDPSession();
  await cdp.send("Fetch.enable", { patterns: [{ urlPattern: "*/api/rename*", requestStage: "Response" }] });
  cdp.on("Fetch.requestPaused", async ({ requestId }) => {
    await sleep(2600);
    await cdp.send("Fetch.continueRequest", { requestId });
  });
  await selectCommand(page, "Mute");
  await clickText(page, "#detail button", "Rename");
  await page.waitForSelector("dialog[open] input");
  await page.$eval("dialog input", (input) => (input.value = "Quiet"));
  await clickText(page, "dialog button", "Rename");
  await until("the rename in the file", () => fileText().includes("\nQuiet "));
  await until("the rename told", () => page.evaluate(() => window.notices.some((n) => n.startsWith("Renamed the command Mute of Receiver to Quiet"))), 8);
  await sleep(2500); // a poll after the answer
  const notices = await page.evaluate(() => window.notices);
  assert.ok(!notices.some((n) => n.includes("changed on disk")), notices.join(" | "));
  await cdp.send("Fetch.disable");
});

test("Cancel in the countdown stops the learn: what the transceiver catches then is never offered", async () => {
  await page.goto(base);
  await page.waitForSelector(".row");
  await learnFrom(page, "Night");
  await page.click("#learn-cancel");
  await until("the dialog closed", async () => !(await dialogOpen(page)));
  await until("the cancel told", () => page.$eval("#notice", (n) => n.textContent.includes("cancelled")));
  // The button is pressed after all: the learn still under way in the
  // plug-in takes the code, which the page must not offer.
  fs.writeFileSync(queue, firstCode + "\n");
  await until("the code taken", () => fs.readFileSync(queue, "utf8").trim() === "");
  await sleep(1000);
  assert.equal(await dialogOpen(page), false);
  assert.ok(!fileText().includes("Night"));
  // Esc in the countdown cancels too.
  await until("the transceiver free again", async () => {
    await learnFrom(page, "Night").catch(() => {});
    return page.$("#learn-countdown");
  });
  await page.keyboard.press("Escape");
  await until("the dialog closed by Esc", async () => !(await dialogOpen(page)));
  fs.writeFileSync(queue, firstCode + "\n");
  await until("the code taken", () => fs.readFileSync(queue, "utf8").trim() === "");
  await sleep(1000);
  assert.equal(await dialogOpen(page), false);
  assert.ok(!fileText().includes("Night"));
});

test("a caught code survives a reload and belongs to the tab that asked for it", async () => {
  await page.goto(base);
  await page.waitForSelector(".row");
  await until("the transceiver free again", async () => {
    await learnFrom(page, "Night").catch(() => {});
    return page.$("#learn-countdown");
  });
  fs.writeFileSync(queue, firstCode + "\n");
  await page.waitForSelector("#learn-keep", { timeout: 15000 });
  await page.reload();
  await page.waitForSelector("#learn-keep", { timeout: 5000 });
  assert.match(await dialogText(page), /Caught a code for Night[\s\S]*NEC1 D=4 S=251 F=8/);
  // A second tab sees none of it, and learns a code of its own.
  const other = await browser.newPage();
  await other.setViewport({ width: 1280, height: 860 });
  await other.goto(base);
  await other.waitForSelector(".row");
  await sleep(500);
  assert.equal(await dialogOpen(other), false);
  await learnFrom(other, "Day");
  fs.writeFileSync(queue, secondCode + "\n");
  await other.waitForSelector("#learn-keep", { timeout: 15000 });
  assert.match(await dialogText(other), /Caught a code for Day/);
  // The first tab's code is still its own to keep.
  await page.bringToFront();
  await page.reload();
  await page.waitForSelector("#learn-keep", { timeout: 5000 });
  assert.match(await dialogText(page), /Caught a code for Night/);
  await page.click("#learn-keep");
  await until("Night in the file", () => fileText().includes(`Night ${firstCode}`));
  await other.bringToFront();
  await other.click("#learn-keep");
  await until("Day in the file", () => fileText().includes(`Day ${secondCode}`));
  await other.close();
});
