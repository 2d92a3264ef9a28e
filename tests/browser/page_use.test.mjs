// The page of `irhost serve` as a user works it, at a desktop's width and
// at a phone's: the panes on the screen at every width, the lists by
// keyboard alone, and no serious or critical finding of axe-core.
// Screenshots go to $TARVEX_SCREENSHOTS, named by view and width.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { axeFindings, clickText, focused, noticeAfter, rowNames, selectCommand, servePage, until } from "./harness.mjs";

// The example file with a remote of RC5 codes (whose T, D and F fields lie
// close together) before its last block, so the last block stays as it is.
function withRc5(folder) {
  const file = path.join(folder, "living-room.remotes");
  const code = execFileSync(process.env.IRHOST, ["encode", "RC5", "5", "12"], { encoding: "latin1" }).trim();
  const text = fs.readFileSync(file, "latin1").replace("\r\n\r\nTV 0 0\r\n", `\r\n\r\nAmp 0 0\r\nDeviceNumber 1\r\nPower ${code}\r\n\r\nTV 0 0\r\n`);
  fs.writeFileSync(file, text, "latin1");
}

// The time the waveform reads out under the pointer at `clientX`, in µs.
async function timeUnder(page, clientX, wave = "#detail .wave") {
  const box = await (await page.$(wave)).boundingBox();
  await page.mouse.move(clientX, box.y + 70);
  const text = await page.$eval("#detail .wave-readout", (r) => r.textContent);
  const [, number, unit] = text.match(/^([\d.]+) (ms|\u00b5s)/) || [];
  assert.ok(number, `no time read out: ${text}`);
  return Number(number) * (unit === "ms" ? 1000 : 1);
}

// The labels of the waveforms on the page that overlap another: none.
function overlappingLabels(page) {
  return page.$$eval(".wave svg", (images) => {
    const found = [];
    for (const image of images) {
      const boxes = [...image.querySelectorAll("text")].map((t) => [t.textContent, t.getBBox()]);
      for (let i = 0; i < boxes.length; ++i) {
        for (let j = i + 1; j < boxes.length; ++j) {
          const [a, p] = boxes[i];
          const [b, q] = boxes[j];
          if (p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height) found.push(`${a} over ${b}`);
        }
      }
    }
    return found;
  });
}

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
      served = await servePage({ width, make: withRc5 });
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
      await selectCommand(page, "Power");
      await clickText(page, "#detail button", "Stop comparing");
      await page.click("#check-button");
      await page.waitForSelector("#check-lines");
      assert.deepEqual(await axeFindings(page), [], "the check dialog");
      await clickText(page, "dialog button", "Close");
    });

    test("the waveform zooms around the pointer, to a dragged stretch, and reads out what is under the pointer", async () => {
      await clickText(page, "#remote-list .name", "Receiver");
      await selectCommand(page, "Power");
      await clickText(page, "#detail .wave-tools button", "Fit");
      const box = await (await page.$("#detail .wave")).boundingBox();
      // The lead-in mark of NEC is 9 ms long.
      await timeUnder(page, box.x + 10 + 2);
      assert.match(await page.$eval("#detail .wave-readout", (r) => r.textContent), /: mark of 8\.993 ms \(once part, 1 of 68\)$/);
      // Zooming keeps the time under the pointer where it was.
      const at = box.x + box.width * 0.6;
      const before = await timeUnder(page, at);
      for (const key of ["Control"]) await page.keyboard.down(key);
      await page.mouse.wheel({ deltaY: -100 });
      await page.mouse.wheel({ deltaY: -100 });
      await page.keyboard.up("Control");
      const scale = await page.evaluate(() => document.querySelector("#detail .wave svg").getAttribute("width"));
      assert.ok(Number(scale) > box.width * 1.4, "zoomed in");
      const after = await timeUnder(page, at);
      assert.ok(Math.abs(after - before) < 400, `${before} µs under the pointer before the zoom, ${after} after`);
      assert.ok((await page.$eval("#detail .wave", (w) => w.scrollLeft)) > 0);
      // A drag across it zooms to that stretch.
      await clickText(page, "#detail .wave-tools button", "Fit");
      const from = await timeUnder(page, box.x + box.width * 0.2);
      const to = await timeUnder(page, box.x + box.width * 0.3);
      await page.mouse.move(box.x + box.width * 0.2, box.y + 70);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width * 0.25, box.y + 70);
      await page.mouse.move(box.x + box.width * 0.3, box.y + 70);
      await page.mouse.up();
      const left = await timeUnder(page, box.x + 11);
      const right = await timeUnder(page, box.x + box.width - 11);
      const slack = (to - from) * 0.06;
      assert.ok(Math.abs(left - from) < slack && Math.abs(right - to) < slack, `${from}..${to} µs dragged, ${left}..${right} shown`);
      await served.shot("zoomed");
    });

    test("labels never overlap; the bits and the payload in hex stand over the frame", async () => {
      for (const [remote, command] of [["Amp", "Power"], ["Receiver", "Power"]]) {
        await clickText(page, "#remote-list .name", remote);
        await selectCommand(page, command);
        await clickText(page, "#detail .wave-tools button", "Fit");
        assert.deepEqual(await overlappingLabels(page), [], `${remote} ${command} at Fit`);
        for (let i = 0; i < 6; ++i) {
          await clickText(page, "#detail .wave-tools button", "+");
          assert.deepEqual(await overlappingLabels(page), [], `${remote} ${command} zoomed ${i + 1} times`);
        }
      }
      // Zoomed in on NEC's first 30 ms: D's bits as sent, lowest first.
      await clickText(page, "#detail .wave-tools button", "Fit");
      const box = await (await page.$("#detail .wave")).boundingBox();
      const width = Number(await page.$eval("#detail .wave svg", (s) => s.getAttribute("width")));
      const scale = (width - 20) / 215500;
      await page.mouse.move(box.x + 10 + 13000 * scale, box.y + 70);
      await page.mouse.down();
      await page.mouse.move(box.x + 10 + 32000 * scale, box.y + 70);
      await page.mouse.up();
      const bits = await page.$$eval("#detail .wave .bit", (n) => n.map((b) => [b.getBBox().x, b.textContent]).sort((a, b) => a[0] - b[0]).map((b) => b[1]).join(""));
      assert.ok(bits.startsWith("01011110"), `D=122's bits: ${bits}`);
      assert.deepEqual(await page.$$eval("#detail .wave .payload", (n) => n.map((p) => p.textContent)), ["0x5EA1B8"]);
      assert.deepEqual(await overlappingLabels(page), []);
      await served.shot("bits");
    });

    test("two codes compared: the durations that differ are marked, and the fields that differ", async () => {
      await clickText(page, "#remote-list .name", "Receiver");
      await selectCommand(page, "Power");
      await clickText(page, "#detail button", "Compare");
      await selectCommand(page, "VolumeUp");
      await clickText(page, "#detail .wave-tools button", "Fit");
      // F=29 against F=26: three bits of F, and three of its complement.
      assert.equal(await page.$$eval("#detail .wave .diff", (n) => n.length), 6);
      assert.equal(await page.$$eval("#compare .wave .diff", (n) => n.length), 6);
      // At a narrow width a label may be its name alone.
      const changed = (where) => page.$$eval(`${where} .wave .field.changed title`, (n) => n.map((x) => x.textContent));
      assert.deepEqual(await changed("#detail"), ["F=26"]);
      assert.deepEqual(await changed("#compare"), ["F=29"]);
      assert.deepEqual(await page.$$eval("#detail .wave .field-label.changed", (n) => n.map((x) => x.textContent[0])), ["F"]);
      await served.shot("compare-marked");
      await selectCommand(page, "Power");
      await clickText(page, "#detail button", "Stop comparing");
    });

    test("the page's words: the tab names the file, durations by part, Pronto text whole words, counts, sizes", async () => {
      assert.equal(await page.title(), "living-room.remotes \u2013 Remote manager");
      await clickText(page, "#remote-list .name", "Receiver");
      await selectCommand(page, "WatchTV");
      await page.$eval("#detail details", (d) => (d.open = true));
      const parts = await page.$$eval("#detail .durations-part", (n) => n.map((p) => [p.textContent, p.getBoundingClientRect().top, p.getBoundingClientRect().bottom]));
      assert.equal(parts.length, 2);
      assert.match(parts[0][0], /^once: \+8993 -4497 /);
      assert.match(parts[1][0], /^repeat: \+8993 -2261 \+552 -96190$/);
      assert.ok(parts[1][1] >= parts[0][2], "the repeat part starts on a line of its own");
      // No hex word of the Pronto text is broken over two lines.
      const broken = await page.$eval("#detail .pronto-text", (pre) => {
        const text = pre.firstChild;
        const words = [];
        for (const m of text.data.matchAll(/[0-9A-F]{4}/g)) {
          const range = document.createRange();
          range.setStart(text, m.index);
          range.setEnd(text, m.index + 4);
          const tops = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
          if (tops.size > 1) words.push(m[0]);
        }
        return words;
      });
      assert.deepEqual(broken, []);
      await clickText(page, "#detail button", "Delete");
      assert.match(await page.$eval("dialog", (d) => d.textContent), /with its 2 codes\./);
      await clickText(page, "dialog button", "Cancel");
      // A one-remote format asks for a remote in the page's own words.
      await page.select("#export-format", "flipper");
      await page.select("#export-what", "");
      const refusal = await noticeAfter(page, () => page.click("#export-button"));
      assert.match(refusal, /holds one remote.*: choose one in the list beside Download$/);
      assert.doesNotMatch(refusal, /--/);
      // A drop too large for one request is refused at once, with the limit
      // and the command that takes it.
      await page.evaluate(() => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(19 * 1024 * 1024)], "big.lircd.conf"));
        document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      });
      const big = await until("the size refusal", () => page.$eval("#notice", (n) => (n.textContent.includes("big.lircd.conf") ? n.textContent : "")));
      assert.match(big, /^big\.lircd\.conf is 19\.0 MiB: the page takes up to 1\d\.\d MiB at a time\. Import it in a command prompt instead: irhost import "big\.lircd\.conf" --into ".*living-room\.remotes"$/);
      assert.equal(await page.$("dialog[open]"), null);
      await served.shot("words");
    });

    test("the choice stands in the address, and a reload shows it again", async () => {
      await clickText(page, "#remote-list .name", "Player");
      await selectCommand(page, "Pause");
      assert.equal(new URL(page.url()).hash, "#remote=Player&command=Pause");
      await page.reload();
      await until("Pause shown again", () => page.$eval("#detail h2", (h) => h.textContent === "Player \u203a Pause").catch(() => false));
      assert.equal(await page.$eval("#remote-list li[aria-selected=true] .name", (n) => n.textContent), "Player");
      assert.equal(await page.$eval(".row[aria-selected=true] .name", (n) => n.firstChild.textContent), "Pause");
      // A second code, and a name the file does not hold.
      await served.open("#remote=Receiver&command=WatchTV&code=2");
      await until("WatchTV's second code", () => page.$eval("#detail .code-tabs button.selected", (b) => b.textContent === "code 2").catch(() => false));
      await served.open("#remote=Receiver&command=Nothing");
      await until("the notice", () => page.$eval("#notice", (n) => n.textContent.includes("Nothing of Receiver, which the file does not hold")));
    });

    test("a file changed under the page keeps the user's choice", async () => {
      await served.open("#remote=Receiver&command=WatchTV&code=2");
      await until("WatchTV shown", () => page.$eval("#detail h2", (h) => h.textContent.endsWith("WatchTV")).catch(() => false));
      // Another program takes out VolumeDown (before WatchTV) and WatchTV's second code.
      const lines = served.fileText().split("\r\n");
      const watch = lines.findIndex((l) => l.startsWith("WatchTV "));
      const edited = lines.filter((l, i) => !l.startsWith("VolumeDown ") && i !== watch + 1).join("\r\n");
      await noticeAfter(page, async () => fs.writeFileSync(served.remoteFile, edited, "latin1"));
      await until("WatchTV at its new place", () => page.$eval(".row[aria-selected=true] .name", (n) => n.firstChild.textContent === "WatchTV").catch(() => false));
      assert.equal(await page.$eval("#detail h2", (h) => h.textContent), "Receiver \u203a WatchTV");
      assert.equal(await page.$("#detail .code-tabs"), null, "one code left, and it is shown");
      assert.equal(new URL(page.url()).hash, "#remote=Receiver&command=WatchTV");
    });

    test("a server that stopped is said so in words, not the browser's", async () => {
      await served.stop();
      const said = await noticeAfter(page, () => page.click("#check-button"), 5);
      assert.match(said, /^irhost serve does not answer: it was stopped/);
      assert.doesNotMatch(said, /Failed to fetch/);
    });
  });
}
