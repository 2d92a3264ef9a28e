// The air conditioner on the page, at a desktop's width and at a phone's:
// one press learned shows its family and settings; the form opened on it
// makes another setting, draws it, sends it through the remote's
// transceiver in the place of the press and saves it as a command; the
// form opened afresh makes a command of a family chosen from the list.
// Nothing serious or critical for axe-core in the form, and the form on
// the screen at 400 px. Screenshots go to $TARVEX_SCREENSHOTS.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { axeFindings, clickText, noticeAfter, selectCommand, servePage, until } from "./harness.mjs";

const encode = (...words) => execFileSync(process.env.IRHOST, ["encode", ...words], { encoding: "latin1" }).trim();
// The press the remote sends, as a learn hands it out.
const press = encode("Gree", "power=on", "mode=cool", "temp=22", "fan=auto");

// The settings the code's pane lists, name to value.
function settingsShown(page) {
  return page.$$eval("#detail .aircon-settings div", (pairs) => Object.fromEntries(pairs.map((p) => [p.querySelector("dt").textContent, p.querySelector("dd").textContent])));
}

// Picks `value` in the form's field of the setting `name`.
async function setField(page, name, value) {
  await page.$eval(`dialog [data-setting="${name}"]`, (input, v) => {
    input.value = v;
    input.dispatchEvent(new Event("change"));
  }, value);
}

// The form's drawn code says `text`.
function drawnSays(page, text) {
  return until(`the form's code saying ${text}`, () => page.$eval("dialog .aircon-made .message", (m, t) => m.textContent.includes(t), text).catch(() => false));
}

for (const width of [1280, 400]) {
  describe(`at ${width} px`, () => {
    let served;
    let page;
    before(async () => {
      served = await servePage({ width });
      page = served.page;
      await served.open();
    });
    after(async () => {
      assert.deepEqual(served.errors, [], "the page threw");
      await served.close();
    });

    test("one press learned finds the family; any other setting is then drawn, sent and saved", async () => {
      await page.click("#learn-new");
      const inputs = await page.$$("dialog input");
      await inputs[0].evaluate((input) => (input.value = ""));
      await inputs[0].type("Bedroom");
      await inputs[1].type("Cool22");
      await clickText(page, "dialog button", "Start learning");
      await page.waitForSelector("#learn-countdown");
      fs.writeFileSync(served.queue, press + "\n");
      await page.waitForSelector("#learn-keep", { timeout: 15000 });
      assert.match(await page.$eval("dialog", (d) => d.textContent), /Gree power=on mode=cool temp=22/);
      await page.click("#learn-keep");
      await until("the press in the file", () => served.fileText().includes(`Cool22 ${press}`));
      await clickText(page, "#remote-list .name", "Bedroom");
      await selectCommand(page, "Cool22");
      const shown = await settingsShown(page);
      assert.equal(shown.mode, "cool");
      assert.equal(shown.temp, "22");

      await clickText(page, "#detail button", "Other setting\u2026");
      await page.waitForSelector("dialog[open] [data-setting=temp]");
      await drawnSays(page, "temp=22");
      assert.equal(await page.$eval("#aircon-family", (s) => s.value), "Gree");
      await setField(page, "mode", "heat");
      await setField(page, "temp", "26");
      await drawnSays(page, "mode=heat temp=26");
      assert.ok(await page.$("dialog .aircon-made .wave svg"), "the code is drawn");
      assert.deepEqual(await axeFindings(page), [], "the form");
      const box = await page.$eval("dialog", (d) => d.getBoundingClientRect().right);
      assert.ok(box <= width, `the form runs off the screen (${box} px)`);
      await served.shot("aircon-form");

      // Sent in the press's place, alone, through the remote's transceiver.
      const before = served.sent().split("\n").filter(Boolean).length;
      await page.click("#aircon-play");
      await until("the send", () => page.$eval("dialog [role=status]", (s) => s.textContent.includes("Sent the setting Gree power=on mode=heat temp=26")).catch(() => false));
      const lines = served.sent().split("\n").filter(Boolean);
      assert.equal(lines.length, before + 1);
      assert.match(lines[lines.length - 1], /sent to Tarvex repeats=\d+ carrier=38029 Hz duration=165\.6 ms/);
      assert.ok(!served.fileText().includes("Heat26"), "a send saves nothing");

      await page.$eval("#aircon-name", (input) => (input.value = "Heat26"));
      const said = await noticeAfter(page, () => page.click("#aircon-save"));
      assert.match(said, /Made Bedroom Heat26 of the setting Gree power=on mode=heat temp=26/);
      await until("the setting in the file", () => served.fileText().includes("Heat26 0000 006D"));
      await selectCommand(page, "Heat26");
      const saved = await settingsShown(page);
      assert.equal(saved.mode, "heat");
      assert.equal(saved.temp, "26");
      assert.equal(saved.fan, "auto", "what was not changed stays as the press had it");
    });

    test("the form opened afresh makes a command of the family chosen, its extras under More settings", async () => {
      await page.$eval("#aircon-new", (button) => button.scrollIntoView());
      await page.click("#aircon-new");
      await page.waitForSelector("dialog[open] #aircon-family");
      await page.$eval("#aircon-family", (select) => {
        select.value = "Daikin";
        select.dispatchEvent(new Event("change"));
      });
      await page.waitForSelector("dialog [data-setting=powerful]");
      assert.ok(await page.$eval("dialog [data-setting=powerful]", (input) => input.closest("details") !== null), "an extra is under More settings");
      await drawnSays(page, "Daikin");
      await setField(page, "power", "on");
      await setField(page, "temp", "24");
      await drawnSays(page, "temp=24");
      await page.$eval("dialog details", (d) => (d.open = true));
      assert.deepEqual(await axeFindings(page), [], "the form afresh");
      await page.$eval("#aircon-remote", (input) => (input.value = "Bedroom"));
      await page.$eval("#aircon-name", (input) => (input.value = "Daikin24"));
      await noticeAfter(page, () => page.click("#aircon-save"));
      await until("the command in the file", () => served.fileText().includes("Daikin24 0000 006D"));
      await clickText(page, "#remote-list .name", "Bedroom");
      await selectCommand(page, "Daikin24");
      assert.equal((await settingsShown(page)).temp, "24");
    });
  });
}
