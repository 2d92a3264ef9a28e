// A whole remote learned through the page, in a real headless Chromium, at
// a desktop's width and at a phone's: the 40 keys of the TV list pressed on
// the simulated transceiver's learn queue as the page asks for them, with
// the slips a user makes (a key that toggles and its second press, the same
// key pressed twice, a wrong key gone back to, a garbled capture, a key
// skipped, two captures no protocol names, a key of another remote), a Play
// that pauses the session, a reload and a stop in the middle, and the rest
// learned from a new tab, which goes on from the first key the remote
// lacks. Afterwards the file holds every key once, in order, and irhost
// check finds nothing. Then "which key is this?" on a key of it. The page's
// session is shot to $TARVEX_SCREENSHOTS (learn-remote-WIDTH.png).
//
// Run by run.sh, which gives IRHOST, TARVEX_EXAMPLES and TARVEX_SCREENSHOTS;
// harness.mjs serves the page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { axeFindings, clickText, servePage, until } from "./harness.mjs";

const irhost = process.env.IRHOST;

const tvKeys = [
  "Power", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "ChannelUp", "ChannelDown", "LastChannel",
  "VolumeUp", "VolumeDown", "Mute", "Input", "Menu", "Up", "Down", "Left", "Right", "OK", "Back", "Exit",
  "Info", "Guide", "Text", "Subtitle", "Red", "Green", "Yellow", "Blue", "Play", "Pause", "Stop", "Rewind",
  "FastForward", "Record",
];

// The remote's press of the key with function `f`: RC5, its toggle
// flipping with each press as on a real remote.
let toggle = 0;
function press(f, device = 0) {
  toggle ^= 1;
  return execFileSync(irhost, ["encode", "RC5", String(device), String(f), "-T", String(toggle)], { encoding: "utf8" }).trim();
}

// A press with a stray pulse after its frame, as a noisy room gives one.
function garbled(f) {
  const words = press(f).split(" ");
  const pairs = parseInt(words[2], 16);
  const once = words.slice(4, 4 + pairs * 2);
  const header = [words[0], words[1], (pairs + 1).toString(16).padStart(4, "0").toUpperCase(), words[3]];
  return [...header, ...once, "0001", "02E0", ...words.slice(4 + pairs * 2)].join(" ");
}

// A capture no protocol names, each duration stretched by `stretch` percent.
function unnamed(stretch) {
  const us = [3000, 1000, 700, 700, 700, 1600, 1600, 700, 700, 40000];
  const cycles = us.map((d) => Math.round((d * (100 + stretch)) / 100 / 26.296));
  return ["0000", "006D", "0005", "0000", ...cycles.map((c) => c.toString(16).padStart(4, "0").toUpperCase())].join(" ");
}

// What the page shows of the session, as a test reads it.
function prompt(page) {
  return page.evaluate(() => {
    const text = (selector) => {
      const node = document.querySelector(selector);
      return node ? node.textContent : null;
    };
    return { key: text("#session-key"), prompt: text("#session-prompt"), clock: text("#session-countdown"), question: text("#session-question"), where: text("#session-where") };
  });
}

// Waits until the page asks for `name` (its second press with `second`)
// with the transceiver listening.
async function askedFor(page, name, second = false) {
  await until(`the page to ask for ${name}${second ? " again" : ""}`, async () => {
    const shown = await prompt(page);
    return shown.key === name && shown.clock !== "" && shown.clock !== null && shown.prompt.startsWith(second ? "Let go" : "Press");
  });
}

// Presses `code` on the remote when the page asks for `name`.
async function pressWhenAsked(served, page, name, code, second = false) {
  await askedFor(page, name, second);
  fs.appendFileSync(served.queue, code + "\n");
}

function keyText(page, index, selector = "") {
  return page.$eval(`#session li[data-key="${index}"] ${selector}`, (n) => n.textContent).catch(() => "");
}

async function startSession(page, remote) {
  await page.click("#learn-remote");
  await page.waitForSelector("#session[open] #session-keys");
  await page.$eval("#session-remote", (input) => (input.value = ""));
  await page.type("#session-remote", remote);
  await page.select("#session-list", "tv");
  const listed = await page.$eval("#session-keys", (t) => t.value.split("\n"));
  assert.deepEqual(listed, tvKeys, "the named list fills the keys, to edit or keep");
  assert.deepEqual(await axeFindings(page), [], "axe-core in the list of keys");
  await page.click("#session-start");
}

function namesIn(file, remote) {
  const lines = fs.readFileSync(file, "latin1").split("\r\n");
  const at = lines.findIndex((line) => line === `${remote} 0 0`);
  const names = [];
  for (let i = at + 1; i < lines.length && lines[i] !== ""; ++i) {
    const name = lines[i].split(" ")[0];
    if (name !== "DeviceNumber" && name !== "RepeatCount") names.push(name);
  }
  return names;
}

for (const width of [1280, 400]) {
  test(`a whole remote learned through the page at ${width} px`, async () => {
    const s = await servePage({ width, height: 900, env: { TARVEX_SIM_LEARN_DELAY_MS: "100" } });
    toggle = 0;
    try {
      await s.open();
      let page = s.page;
      await startSession(page, "Television");

      // 1 Power toggles: asked twice, and told so.
      await pressWhenAsked(s, page, "Power", press(12));
      await pressWhenAsked(s, page, "Power", press(12), true);
      await until("Power saved", async () => (await keyText(page, 0, ".saved")).includes("as a new remote"));
      assert.match(await keyText(page, 0), /Power is RC5, which toggles/);
      assert.match(await keyText(page, 0), /Power toggles: RC5 D=0 F=12 T=1, then RC5 D=0 F=12 T=0/);

      // Played to check the device: the session pauses at "1" for it, and
      // the learn it gave up throws away what it catches.
      await askedFor(page, "1");
      await page.click('#session [data-action="play-0"]');
      await until("the pause", () => page.$("#session .session-prompt.ready"));
      fs.appendFileSync(s.queue, press(61) + "\n");
      await until("the Play", async () => (await keyText(page, 0, ".sent")).includes("Sent Television Power"));
      await page.click('#session [data-action="play-0"]');
      await until("the second Play", async () => (await keyText(page, 0, ".sent")).includes("as a new press of the key: RC5 D=0 F=12 T=0"));
      await clickText(page, "#session button", "Learn 1");

      for (let f = 1; f <= 3; ++f) await pressWhenAsked(s, page, String(f), press(f));
      // 5 "4": "2" pressed again is asked about, and learned again.
      await pressWhenAsked(s, page, "4", press(2));
      await until("the duplicate's question", async () => (await prompt(page)).question);
      assert.match((await prompt(page)).question, /4 sends what 2 sends \(RC5 D=0 F=2 T=\d\), learned already \(line \d+\): the wrong key pressed\?/);
      await page.evaluate(() => document.querySelector("#session .session-keys").scrollTo(0, 0));
      await s.shot("learn-remote");
      assert.deepEqual(await axeFindings(page), [], "axe-core in the session");
      await clickText(page, "#session button", "Learn it again");
      await pressWhenAsked(s, page, "4", press(4));
      for (let f = 5; f <= 7; ++f) await pressWhenAsked(s, page, String(f), press(f));
      // 9 "8": a wrong key, gone back to from "9".
      await pressWhenAsked(s, page, "8", press(50));
      await until("9 asked for", async () => (await prompt(page)).key === "9");
      await clickText(page, "#session button", "Back to 8");
      await pressWhenAsked(s, page, "8", press(8));
      await pressWhenAsked(s, page, "9", press(9));
      await pressWhenAsked(s, page, "0", press(10));
      // 12 ChannelUp: garbled, and said so.
      await pressWhenAsked(s, page, "ChannelUp", garbled(11));
      await until("the garbled note", async () => (await keyText(page, 11, ".note.garbled")).includes("The capture looks garbled (a stray pulse set aside)"));
      await pressWhenAsked(s, page, "ChannelDown", press(13));
      await pressWhenAsked(s, page, "LastChannel", press(14));
      // 15 VolumeUp: skipped.
      await until("VolumeUp asked for", async () => (await prompt(page)).key === "VolumeUp");
      await clickText(page, "#session button", "Skip");
      // 16 VolumeDown: no protocol names it; pressed twice, averaged.
      await pressWhenAsked(s, page, "VolumeDown", unnamed(0));
      await pressWhenAsked(s, page, "VolumeDown", unnamed(6), true);
      await pressWhenAsked(s, page, "Mute", press(16));
      assert.match(await keyText(page, 15), /No protocol names it: press it once more/);
      assert.match(await keyText(page, 15), /The two presses agree: their average is stored\./);
      // 18 Input: of another remote.
      await pressWhenAsked(s, page, "Input", press(17, 3));
      await pressWhenAsked(s, page, "Menu", press(18));
      assert.match(await keyText(page, 17, ".note.device"), /Input is RC5 D=3, where the keys before are RC5 D=0: another remote in your hand\?/);

      // A reload finds the session where it was.
      await until("Up asked for", async () => (await prompt(page)).key === "Up");
      await page.reload();
      await until("the session again", async () => (await prompt(page)).where === "Key 20 of 40");
      await pressWhenAsked(s, page, "Up", press(19));
      // Stopped at 21, and the tab closed: every key caught is in the file.
      await askedFor(page, "Down");
      await clickText(page, "#session button", "Stop");
      await until("the summary", () => page.$("#session-summary"));
      // The learn the stop gave up catches a press, which is thrown away.
      fs.appendFileSync(s.queue, press(60) + "\n");
      await until("the press taken", () => fs.readFileSync(s.queue, "utf8") === "");
      assert.match(await page.$eval("#session-summary", (n) => n.textContent), /^19 of 40 keys of Television learned and saved to living-room\.remotes; skipped: VolumeUp\. Stopped at key 21 of 40 \(Down\): every key caught so far is saved/);
      await page.close();
      const first = tvKeys.slice(0, 20).filter((k) => k !== "VolumeUp");
      assert.deepEqual(namesIn(s.remoteFile, "Television"), first);

      // A new tab: the same keys go on from the first one the remote lacks.
      page = await s.browser.newPage();
      await page.setViewport({ width, height: 900 });
      page.on("pageerror", (error) => s.errors.push(error.message));
      await page.goto(s.base);
      await page.waitForSelector("#remote-list li");
      assert.equal(await page.$("#session[open]"), null, "the other tab's session is not this one's");
      await startSession(page, "Television");
      await until("the session", () => page.$("#session .session-prompt"));
      assert.match(await page.$eval("#session", (n) => n.textContent), /Television has 19 of them already: going on from key 15, VolumeUp/);
      await pressWhenAsked(s, page, "VolumeUp", press(15));
      await pressWhenAsked(s, page, "VolumeUp", press(15), true);
      for (let k = 20; k < 40; ++k) await pressWhenAsked(s, page, tvKeys[k], press(k + 1));
      await until("the end", () => page.$("#session-summary"));
      assert.match(await page.$eval("#session-summary", (n) => n.textContent), /^21 of 40 keys of Television learned and saved/);
      await clickText(page, "#session button", "Close");
      await until("the remote in the page", () => page.$$eval("#remote-list .name", (n) => n.some((x) => x.textContent === "Television")));

      assert.deepEqual(namesIn(s.remoteFile, "Television"), tvKeys);
      const check = execFileSync(irhost, ["check", s.remoteFile], { encoding: "utf8" });
      assert.match(check, /every line comes back as written/);

      // Which key is this: Mute, pressed again.
      await page.click("#identify-button");
      await page.waitForSelector("#identify-countdown");
      fs.appendFileSync(s.queue, press(16) + "\n");
      await until("the answer", () => page.$("#identify-lines"));
      assert.match(await page.$eval("#identify-lines", (n) => n.textContent), /It is Television Mute \(line \d+ of living-room\.remotes\)/);
      await clickText(page, "dialog button", "Show Mute");
      await until("Mute shown", () => page.$eval("#detail h2", (h) => h.textContent.endsWith("Mute")).catch(() => false));
      assert.deepEqual(s.errors, []);
    } finally {
      await s.close();
    }
  });
}
