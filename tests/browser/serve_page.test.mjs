// The page of `irhost serve` in a real headless Chromium, against a copy of
// the example file and the simulated transceiver: what a user sees and does
// (a code's waveform, compare, play, learn, rename, delete, import by
// dropping a file, export, the file changed on disk), and what the server
// refuses (a wrong token, another site's Host or Origin, an upload over the
// limit). Screenshots of the main views go to $TARVEX_SCREENSHOTS, named by
// view and by the window's width, TARVEX_PAGE_WIDTH (1280 unless run.sh
// says otherwise: it runs these tests at 1280 and at 400 px).
//
// Run by run.sh, which gives IRHOST (the program), TARVEX_EXAMPLES (the
// example folder) and TARVEX_SCREENSHOTS.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const irhost = process.env.IRHOST;
const examples = process.env.TARVEX_EXAMPLES;
const shots = process.env.TARVEX_SCREENSHOTS || fs.mkdtempSync(path.join(os.tmpdir(), "irhost-shots-"));
const folder = fs.mkdtempSync(path.join(os.tmpdir(), "irhost-page-"));
const remoteFile = path.join(folder, "living-room.remotes");
const queue = path.join(folder, "learn-queue.txt");
const downloads = path.join(folder, "downloads");
const width = Number(process.env.TARVEX_PAGE_WIDTH || 1280);
// A NEC1 code (D=4 S=251 F=8), as a learn hands it out.
const learnedCode =
  "0000 006D 0022 0002 0155 00AA 0015 0015 0015 0015 0015 0040 0015 0015 0015 0015 0015 0015 0015 0015 " +
  "0015 0015 0015 0040 0015 0040 0015 0015 0015 0040 0015 0040 0015 0040 0015 0040 0015 0040 0015 0015 " +
  "0015 0015 0015 0015 0015 0040 0015 0015 0015 0015 0015 0015 0015 0015 0015 0040 0015 0040 0015 0040 " +
  "0015 0015 0015 0040 0015 0040 0015 0040 0015 0040 0015 05ED 0155 0055 0015 0E47";

let server;
let base;
let token;
let port;
let browser;
let page;

function fileText() {
  return fs.readFileSync(remoteFile, "latin1");
}

async function shot(name) {
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `${name}-${width}.png`) });
}

// A raw request, so that the Host and Origin headers are ours to set.
function request(method, pathAndQuery, headers, body) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, method, path: pathAndQuery, headers }, (res) => {
      let text = "";
      res.on("data", (chunk) => (text += chunk));
      res.on("end", () => resolve({ status: res.statusCode, text }));
    });
    req.on("error", (error) => (error.code === "ECONNRESET" || error.code === "EPIPE" ? resolve({ status: 0, text: error.code }) : reject(error)));
    if (body) req.end(body);
    else req.end();
  });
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

async function clickText(selector, text) {
  const handles = await page.$$(selector);
  for (const handle of handles) {
    if ((await handle.evaluate((n) => n.textContent.trim())) === text) {
      await handle.click();
      return;
    }
  }
  throw new Error(`no ${selector} saying ${text}`);
}

async function selectCommand(name) {
  await until(`the command ${name}`, () => page.$$eval(".row .name", (rows, n) => rows.some((r) => r.firstChild.textContent === n), name));
  await page.$$eval(
    ".row",
    (rows, n) => rows.find((r) => r.querySelector(".name").firstChild.textContent === n).click(),
    name,
  );
  await until(`the code of ${name}`, () => page.$eval("#detail h2", (h, n) => h.textContent.endsWith(n), name).catch(() => false));
}

before(async () => {
  for (const name of ["living-room.remotes", "Soundbar.ir"]) fs.copyFileSync(path.join(examples, name), path.join(folder, name));
  fs.writeFileSync(queue, "");
  const env = Object.fromEntries(Object.entries(process.env).filter(([key]) => !key.startsWith("TARVEX_")));
  Object.assign(env, {
    TARVEX_SIM_DEVICES: "Tarvex,Tarvex-2",
    TARVEX_SIM_LEARN_DELAY_MS: "300",
    TARVEX_SIM_LEARN_QUEUE: queue,
    TARVEX_SIM_LOG: path.join(folder, "sent.log"),
  });
  server = spawn(irhost, ["serve", remoteFile, "--no-browser"], { cwd: folder, env, stdio: ["ignore", "pipe", "inherit"] });
  let out = "";
  server.stdout.on("data", (chunk) => (out += chunk));
  base = await until("the address irhost serve prints", () => (out.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/) || [])[0], 20);
  token = base.match(/token=([0-9a-f]+)/)[1];
  port = Number(base.match(/:(\d+)\//)[1]);
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: path.join(folder, "profile"),
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  page = await browser.newPage();
  await page.setViewport({ width, height: 860 });
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  page.on("pageerror", (error) => console.error("page error:", error.message));
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(folder, { recursive: true, force: true });
});

test("the page shows the file's remotes and commands", async () => {
  await page.goto(base);
  await page.waitForSelector(".row");
  const remotes = await page.$$eval("#remote-list .name", (n) => n.map((x) => x.textContent));
  assert.deepEqual(remotes, ["Receiver", "Player", "TV"]);
  const commands = await page.$$eval(".row .name", (n) => n.map((x) => x.textContent));
  assert.deepEqual(commands, ["Power", "VolumeUp", "VolumeDown", "Mute", "WatchTV"]);
  assert.match(await page.$eval(".row .meta", (m) => m.textContent), /NEC1 D=122 S=133 F=29/);
  await shot("main");
});

test("a code shows its waveform with the decoded fields, its durations and its Pronto text", async () => {
  await selectCommand("Power");
  const labels = await page.$$eval("#detail .field-label", (n) => n.map((x) => x.textContent));
  assert.deepEqual(labels, ["D=122", "S=133", "F=29"]);
  assert.equal(await page.$$eval("#detail .wave .once", (n) => n.length), 1);
  assert.equal(await page.$$eval("#detail .wave .repeat", (n) => n.length), 1);
  const pronto = await page.$eval("#detail .pronto-text", (p) => p.textContent);
  assert.ok(fileText().includes(`Power ${pronto}`), "the Pronto text is the file's");
  assert.match(await page.$eval("#detail .durations", (d) => d.textContent), /^once: \+8993 -4497 /);
  await shot("waveform");
});

test("two codes are shown one above the other to compare", async () => {
  await clickText("#detail button", "Compare");
  await selectCommand("VolumeUp");
  const titles = await page.$$eval(".code-view h2", (n) => n.map((x) => x.textContent));
  assert.deepEqual(titles, ["Compared: Receiver \u203a Power", "Receiver \u203a VolumeUp"]);
  await shot("compare");
  await page.$eval("#compare", (c) => c.replaceChildren());
});

test("play sends the command and shows the send", async () => {
  await selectCommand("Power");
  await page.click("#play-button");
  const sent = await until("the send", () => page.$eval("#detail .sent", (s) => (s.textContent.includes("Sent") ? s.textContent : "")).catch(() => ""));
  assert.match(sent, /tarvexdrv: sent to Tarvex repeats=4 carrier=38029 Hz/);
  assert.match(sent, /Sent Receiver Power: 1 code through Tarvex \(device number 1\), repeat count 4/);
});

test("learn shows a countdown and what was caught before it is kept", async () => {
  await page.click("#learn-new");
  await page.waitForSelector("dialog[open] form");
  const inputs = await page.$$("dialog input[type=text]");
  await inputs[0].evaluate((input) => (input.value = ""));
  await inputs[0].type("Receiver");
  await inputs[1].type("Night");
  await clickText("dialog button", "Start learning");
  await page.waitForSelector("#learn-countdown");
  fs.writeFileSync(queue, learnedCode + "\n");
  await page.waitForSelector("#learn-keep", { timeout: 15000 });
  const caught = await page.$eval("dialog", (d) => d.textContent);
  assert.match(caught, /NEC1 D=4 S=251 F=8/);
  assert.ok(!fileText().includes("Night"), "nothing is saved before Keep");
  await shot("learn");
  await page.click("#learn-keep");
  await until("the learned command in the file", () => fileText().includes(`Night ${learnedCode}`));
  await until("the learned command in the page", () => page.$$eval(".row .name", (n) => n.some((x) => x.textContent === "Night")));
});

test("rename and delete a command", async () => {
  await selectCommand("Night");
  await clickText("#detail button", "Rename");
  await page.waitForSelector("dialog[open] input");
  await page.$eval("dialog input", (input) => (input.value = ""));
  await page.type("dialog input", "Sleep");
  await clickText("dialog button", "Rename");
  await until("the rename in the file", () => fileText().includes(`Sleep ${learnedCode}`) && !fileText().includes("Night"));
  await selectCommand("Sleep");
  await clickText("#detail button", "Delete");
  await clickText("dialog button", "Delete");
  await until("the delete in the file", () => !fileText().includes("Sleep"));
  // A name the file cannot hold is refused with the reason.
  await selectCommand("Mute");
  await clickText("#detail button", "Rename");
  await page.$eval("dialog input", (input) => (input.value = "Two words"));
  await clickText("dialog button", "Rename");
  await until("the refusal", () => page.$eval("#notice", (n) => n.textContent.includes("one word without blanks")));
  assert.ok(fileText().includes("Mute 0000"));
});

test("a dropped file is imported after its plan is shown", async () => {
  const bytes = fs.readFileSync(path.join(folder, "Soundbar.ir")).toString("base64");
  await page.evaluate((data) => {
    const binary = atob(data);
    const array = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([array], "Soundbar.ir"));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes);
  await page.waitForSelector("#import-apply");
  const plan = await page.$eval("#import-plan", (p) => p.textContent);
  assert.match(plan, /Soundbar\.ir: Flipper \.ir, 1 remote, 6 codes/);
  assert.ok(!fileText().includes("Soundbar"), "nothing is written before Import");
  await shot("import");
  await page.click("#import-apply");
  await until("the import in the file", () => fileText().includes("Soundbar 0 0"));
  await until("the new remote in the page", () => page.$$eval("#remote-list .name", (n) => n.some((x) => x.textContent === "Soundbar")));
});

test("export downloads the file in each format", async () => {
  const cases = [
    ["lirc", "", "living-room.lircd.conf", /begin remote/],
    ["flipper", "Soundbar", "Soundbar.ir", /^Filetype: IR signals file/],
    ["pronto", "TV", "TV.txt", /^Power 0000 006D/],
  ];
  for (const [format, remote, name, content] of cases) {
    await page.select("#export-format", format);
    const value = remote === "" ? "" : await page.$$eval("#export-what option", (o, r) => o.find((x) => x.textContent === r).value, remote);
    await page.select("#export-what", value);
    await page.click("#export-button");
    const file = path.join(downloads, name);
    await until(`the download ${name}`, () => fs.existsSync(file) && fs.statSync(file).size > 0);
    assert.match(fs.readFileSync(file, "utf8"), content, name);
  }
});

test("check shows the file's findings with their lines", async () => {
  await page.click("#check-button");
  await page.waitForSelector("#check-lines");
  assert.match(await page.$eval("dialog", (d) => d.textContent), /4 remotes; every line comes back as written/);
  await clickText("dialog button", "Close");
});

test("the page notices when the file changed on disk", async () => {
  fs.writeFileSync(remoteFile, fileText().replace("\nMute ", "\nSilence "), "latin1");
  await until("the notice", () => page.$eval("#notice", (n) => n.textContent.includes("changed on disk")), 8);
  await clickText("#remote-list .name", "Receiver");
  await until("the new name", () => page.$$eval(".row .name", (n) => n.some((x) => x.textContent === "Silence")));
});

test("the server refuses a wrong token, another site's Host or Origin, and an upload over the limit", async () => {
  const own = { Host: `127.0.0.1:${port}`, "X-Irhost-Token": token };
  assert.equal((await request("GET", "/api/file", own)).status, 200);
  const refusals = [
    ["no token", "GET", "/api/file", { Host: own.Host }],
    ["a wrong token", "GET", "/api/file", { ...own, "X-Irhost-Token": "0".repeat(token.length) }],
    ["the page without its token", "GET", "/", { Host: own.Host }],
    ["another site's name for this machine", "GET", "/api/file", { ...own, Host: `attacker.example:${port}` }],
    ["another site's page", "POST", "/api/delete", { ...own, Origin: "http://attacker.example", "Content-Type": "application/json" }],
  ];
  for (const [what, method, where, headers] of refusals) {
    const answer = await request(method, where, headers, method === "POST" ? '{"version":1,"remote":0}' : undefined);
    assert.equal(answer.status, 403, what);
  }
  const big = Buffer.alloc(25 * 1024 * 1024, 0x41);
  const upload = await request("POST", "/api/import", { ...own, "Content-Type": "application/json", "Content-Length": big.length }, big);
  assert.ok(upload.status === 413 || upload.status === 0, `an oversize upload: ${upload.status}`);
  // Through the page's own browser too: another token gets nothing.
  const status = await page.evaluate(async () => (await fetch("/api/file", { headers: { "X-Irhost-Token": "nope" } })).status);
  assert.equal(status, 403);
  assert.ok(fileText().includes("Receiver 0 0"), "nothing was deleted");
});
