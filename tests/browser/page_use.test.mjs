// The page of `irhost serve` as a user works it, at a desktop's width and
// at a phone's: the panes on the screen at every width, the lists by
// keyboard alone, and no serious or critical finding of axe-core.
// Screenshots go to $TARVEX_SCREENSHOTS, named by view and width.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { axeFindings, clickText, focused, rowNames, selectCommand, servePage, until } from "./harness.mjs";

test("the three panes stay on the screen from 400 px up, the code pane wide enough to read", async () => {
  const served = await servePage({ width: 1280 });
  try {
    const { page } = served;
    await served.open();
    await selectCommand(page, "Power");
    for (const width of [1280, 1024, 780, 600, 400]) {
      await page.setViewport({ width, height: 800 });
      const box = await page.evaluate(() => {
        const of = (id) => document.getElementById(id).getBoundingClientRect();
        return {
          scroll: document.documentElement.scrollWidth,
          panes: ["remotes-pane", "commands-pane", "detail-pane"].map((id) => [id, of(id).left, of(id).right]),
          detail: of("detail-pane").width,
          play: of("play-button").right,
        };
      });
      assert.ok(box.scroll <= width, `${width} px: the page is ${box.scroll} px wide`);
      for (const [id, left, right] of box.panes) assert.ok(left >= 0 && right <= width + 0.5, `${width} px: ${id} at ${left}..${right}`);
      assert.ok(box.detail >= Math.min(width, 440) - 1, `${width} px: the code pane is ${box.detail} px wide`);
      assert.ok(box.play <= width, `${width} px: Play is off the screen`);
    }
  } finally {
    await served.close();
  }
});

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

    test("the remotes and the commands are worked by keyboard alone", async () => {
      await page.focus("#remote-list li[tabindex='0']");
      assert.equal(await focused(page), "Receiver");
      await page.keyboard.press("ArrowDown");
      assert.equal(await focused(page), "Player");
      await until("Player's commands", async () => (await rowNames(page))[0] === "Power" && (await page.$eval("#commands-head .title", (t) => t.textContent)) === "Player");
      await page.keyboard.press("ArrowUp");
      await until("Receiver's commands", async () => (await page.$eval("#commands-head .title", (t) => t.textContent)) === "Receiver");
      // Enter goes to the commands; the arrows choose one and show its code.
      await page.keyboard.press("Enter");
      await until("the first command focused", async () => (await focused(page)) === "Power");
      await page.keyboard.press("ArrowDown");
      await until("VolumeUp chosen", () => page.$eval("#detail h2", (h) => h.textContent === "Receiver \u203a VolumeUp").catch(() => false));
      assert.equal(await focused(page), "VolumeUp");
      assert.equal(await page.$eval(".row[aria-selected=true] .name", (n) => n.firstChild.textContent), "VolumeUp");
      await page.keyboard.press("End");
      await until("WatchTV chosen", () => page.$eval("#detail h2", (h) => h.textContent.endsWith("WatchTV")).catch(() => false));
      await page.keyboard.press("Home");
      await until("Power chosen", () => page.$eval("#detail h2", (h) => h.textContent.endsWith("Power")).catch(() => false));
      // Enter plays the chosen command.
      await page.keyboard.press("Enter");
      await until("the send", () => page.$eval("#sent", (s) => s.textContent.includes("Sent Receiver Power")).catch(() => false));
      assert.match(served.sent(), /sent to Tarvex/);
      await served.shot("keyboard");
      // Delete asks first; Escape keeps the command and the focus.
      for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowDown");
      await until("Mute focused", async () => (await focused(page)) === "Mute");
      await page.keyboard.press("Delete");
      await page.waitForSelector("dialog[open]");
      assert.equal(await page.$eval("dialog h2", (h) => h.textContent), "Delete Mute?");
      assert.equal(await focused(page), "Cancel", "the safe answer has the focus");
      assert.deepEqual(await axeFindings(page), [], "the dialog");
      await page.keyboard.press("Escape");
      await until("the dialog closed", async () => !(await page.$("dialog[open]")));
      assert.equal(await focused(page), "Mute");
      assert.ok(served.fileText().includes("\nMute "), "nothing deleted");
      // Confirmed, the command goes and the focus stays in the list.
      await page.keyboard.press("Delete");
      await page.waitForSelector("dialog[open]");
      await page.keyboard.press("Tab");
      assert.equal(await focused(page), "Delete");
      await page.keyboard.press("Enter");
      await until("Mute deleted", () => !served.fileText().includes("\nMute "));
      await until("the list without Mute", async () => !(await rowNames(page)).includes("Mute"));
      await until("the focus in the list", async () => (await focused(page)) === "WatchTV");
      // From the rows, Tab reaches the chosen code's actions.
      await page.keyboard.press("Enter");
      await until("WatchTV shown", () => page.$eval("#detail h2", (h) => h.textContent.endsWith("WatchTV")).catch(() => false));
      await page.keyboard.press("Tab");
      assert.notEqual(await page.evaluate(() => document.activeElement.closest("#detail-pane")), null);
    });

    test("axe-core finds nothing serious in the page, a code shown and compared", async () => {
      await selectCommand(page, "Power");
      await clickText(page, "#detail button", "Compare");
      await selectCommand(page, "VolumeUp");
      assert.deepEqual(await axeFindings(page), []);
      await page.click("#check-button");
      await page.waitForSelector("#check-lines");
      assert.deepEqual(await axeFindings(page), [], "the check dialog");
      await clickText(page, "dialog button", "Close");
    });
  });
}
