// The page's changes as a user makes them, at a desktop's width and at a
// phone's: a change acts on what the page showed even when another tab
// changed the file under an open dialog, Learn again and Delete for one
// code of several, a command made from a protocol or a pasted code, copy,
// duplicate and reorder (by keyboard too), the import that would change a
// remote's device number, and Undo for each. axe-core checks the new
// dialogs. Screenshots go to $TARVEX_SCREENSHOTS, named by view and width.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { axeFindings, clickText, focused, noticeAfter, rowNames, selectCommand, servePage, until } from "./harness.mjs";

// NEC1 D=4 S=251 F=8, as a learn hands it out.
const learnedCode =
  "0000 006D 0022 0002 0155 00AA 0015 0015 0015 0015 0015 0040 0015 0015 0015 0015 0015 0015 0015 0015 " +
  "0015 0015 0015 0040 0015 0040 0015 0015 0015 0040 0015 0040 0015 0040 0015 0040 0015 0040 0015 0015 " +
  "0015 0015 0015 0015 0015 0040 0015 0015 0015 0015 0015 0015 0015 0015 0015 0040 0015 0040 0015 0040 " +
  "0015 0015 0015 0040 0015 0040 0015 0040 0015 0040 0015 05ED 0155 0055 0015 0E47";

// The codes of `command` of the first block of `remote` in the file's text.
function codesOf(text, remote, command) {
  const lines = text.split("\r\n");
  let i = lines.indexOf(`${remote} 0 0`);
  while (i >= 0 && ++i < lines.length && lines[i] !== "") {
    if (!lines[i].startsWith(`${command} `)) continue;
    const codes = [lines[i].slice(command.length + 1)];
    while (lines[i + 1] && lines[i + 1].startsWith(" 0 0 ")) codes.push(lines[++i].slice(5));
    return codes;
  }
  return null;
}

function commandsOf(text, remote) {
  const lines = text.split("\r\n");
  const names = [];
  let i = lines.indexOf(`${remote} 0 0`);
  while (i >= 0 && ++i < lines.length && lines[i] !== "") {
    const name = lines[i].split(" ")[0];
    if (name && !name.startsWith("DeviceNumber") && !name.startsWith("RepeatCount")) names.push(name);
  }
  return names;
}

const shownTitle = (page) => page.$eval("#detail h2", (h) => h.textContent).catch(() => "");

for (const width of [1280, 400]) {
  describe(`changes at ${width} px`, () => {
    let served;
    let page;
    let original;
    before(async () => {
      served = await servePage({ width, files: ["living-room.remotes", "Soundbar.ir"] });
      page = served.page;
      original = served.fileText();
      await served.open();
    });
    after(async () => {
      assert.deepEqual(served.errors, [], "the page threw");
      await served.close();
    });

    // Undo until the file is the example again; each step through the page.
    async function undoAll(steps) {
      for (let i = 0; i < steps; ++i) {
        await until("Undo offered", () => page.$eval("#undo-button", (b) => !b.disabled));
        const said = await noticeAfter(page, () => page.click("#undo-button"));
        assert.match(said, /^Undone: /);
      }
      await until("the example again", () => served.fileText() === original);
    }

    test("Learn again on a command of two codes replaces the code chosen, or all, and says which", async () => {
      await served.open("#remote=Receiver&command=WatchTV&code=2");
      await until("WatchTV's code 2", () => page.$eval("#detail .code-tabs button.selected", (b) => b.textContent === "code 2").catch(() => false));
      const [first, second] = codesOf(original, "Receiver", "WatchTV");
      await clickText(page, "#detail button", "Learn again");
      await page.waitForSelector("#learn-replace");
      assert.equal(await page.$eval("#learn-replace", (s) => s.value), "1", "the code shown is the one offered");
      assert.match(await page.$eval("#learn-replaces", (p) => p.textContent), /^The code you learn replaces code 2 of WatchTV \(NEC1 D=122 S=133 F=88\) once you keep it; the others stay\.$/);
      assert.deepEqual(await axeFindings(page), [], "the Learn again dialog");
      await served.shot("learn-again");
      await clickText(page, "dialog button", "Start learning");
      await page.waitForSelector("#learn-countdown");
      fs.writeFileSync(served.queue, learnedCode + "\n");
      await page.waitForSelector("#learn-keep", { timeout: 15000 });
      assert.match(await page.$eval("dialog", (d) => d.textContent), /save it as code 2 of Receiver WatchTV, in the place of the code it had/);
      await page.click("#learn-keep");
      await until("code 2 replaced", () => JSON.stringify(codesOf(served.fileText(), "Receiver", "WatchTV")) === JSON.stringify([first, learnedCode]));
      await until("code 2 shown", () => page.$eval("#detail .code-tabs button.selected", (b) => b.textContent === "code 2").catch(() => false));
      // All codes: the command keeps one, and the page no code that is gone.
      await clickText(page, "#detail button", "Learn again");
      await page.waitForSelector("#learn-replace");
      await page.select("#learn-replace", "all");
      assert.match(await page.$eval("#learn-replaces", (p) => p.textContent), /replaces all 2 codes of WatchTV, once you keep it: the command then has this one code\./);
      await clickText(page, "dialog button", "Start learning");
      await page.waitForSelector("#learn-countdown");
      fs.writeFileSync(served.queue, second + "\n");
      await page.waitForSelector("#learn-keep", { timeout: 15000 });
      await page.click("#learn-keep");
      await until("one code left", () => JSON.stringify(codesOf(served.fileText(), "Receiver", "WatchTV")) === JSON.stringify([second]));
      await until("no code tabs", async () => (await page.$("#detail .code-tabs")) === null && (await shownTitle(page)) === "Receiver \u203a WatchTV");
      assert.equal(new URL(page.url()).hash, "#remote=Receiver&command=WatchTV");
      await undoAll(2);
    });

    test("one code of several is deleted alone, and Undo brings it back", async () => {
      await served.open("#remote=Receiver&command=WatchTV&code=2");
      await until("WatchTV's code 2", () => page.$eval("#detail .code-tabs button.selected", (b) => b.textContent === "code 2").catch(() => false));
      await clickText(page, "#detail .code-tabs button", "Delete code 2");
      assert.match(await page.$eval("dialog", (d) => d.textContent), /Code 2 of 2 codes \(NEC1 D=122 S=133 F=88\) is taken out of WatchTV; the others stay\./);
      await clickText(page, "dialog button", "Delete the code");
      await until("one code left", () => codesOf(served.fileText(), "Receiver", "WatchTV").length === 1);
      assert.equal(codesOf(served.fileText(), "Receiver", "WatchTV")[0], codesOf(original, "Receiver", "WatchTV")[0]);
      await until("no code tabs", async () => (await page.$("#detail .code-tabs")) === null);
      await served.shot("undo");
      await undoAll(1);
    });

    test("a dialog opened before another tab's change acts on what it was opened for, or is refused with the choice kept", async () => {
      await served.open("#remote=Receiver&command=Mute");
      await until("Mute shown", async () => (await shownTitle(page)) === "Receiver \u203a Mute");
      await clickText(page, "#detail button", "Delete");
      await page.waitForSelector("dialog[open]");
      // Tab A deletes VolumeUp, before Mute in the same remote.
      const other = await served.browser.newPage();
      await other.setViewport({ width, height: 860 });
      await other.goto(`${served.base}#remote=Receiver&command=VolumeUp`);
      await other.waitForSelector("#remote-list li");
      await until("VolumeUp shown in A", async () => (await shownTitle(other)) === "Receiver \u203a VolumeUp");
      await clickText(other, "#detail button", "Delete");
      await clickText(other, "dialog button", "Delete");
      await until("VolumeUp deleted", () => !commandsOf(served.fileText(), "Receiver").includes("VolumeUp"));
      // B's poll shows the file anew under its open dialog; B confirms.
      await until("B told of the other tab", () => page.$eval("#notice", (n) => n.textContent.includes("another tab")), 8);
      assert.equal(await page.$eval("dialog h2", (h) => h.textContent), "Delete Mute?");
      const said = await noticeAfter(page, () => clickText(page, "dialog button", "Delete"));
      assert.match(said, /^Deleted the command Mute of Receiver/);
      assert.deepEqual(commandsOf(served.fileText(), "Receiver"), ["Power", "VolumeDown", "WatchTV"]);
      // WatchTV changed in A (its second code deleted) while B asks to
      // delete it: refused, and B keeps WatchTV chosen, shown as it is now.
      await selectCommand(page, "WatchTV");
      await clickText(page, "#detail button", "Delete");
      await page.waitForSelector("dialog[open]");
      await other.goto(`${served.base}#remote=Receiver&command=WatchTV&code=2`);
      await until("WatchTV's code 2 in A", () => other.$eval("#detail .code-tabs button.selected", (b) => b.textContent === "code 2").catch(() => false));
      await clickText(other, "#detail .code-tabs button", "Delete code 2");
      await clickText(other, "dialog button", "Delete the code");
      await until("the code deleted", () => codesOf(served.fileText(), "Receiver", "WatchTV").length === 1);
      await other.close();
      const refused = await noticeAfter(page, () => clickText(page, "dialog button", "Delete"));
      assert.match(refused, /WatchTV of Receiver changed since the page showed it/);
      assert.deepEqual(commandsOf(served.fileText(), "Receiver"), ["Power", "VolumeDown", "WatchTV"]);
      await until("WatchTV still chosen, with one code", async () => (await shownTitle(page)) === "Receiver \u203a WatchTV" && (await page.$("#detail .code-tabs")) === null);
      assert.equal(await page.$eval(".row[aria-selected=true] .name", (n) => n.firstChild.textContent), "WatchTV");
      await undoAll(3);
      // A file changed on disk since the last change is not undone.
      await selectCommand(page, "Power");
      await clickText(page, "#detail button", "Rename");
      await page.$eval("dialog input", (input) => (input.value = "On"));
      await clickText(page, "dialog button", "Rename");
      await until("renamed", () => commandsOf(served.fileText(), "Receiver").includes("On"));
      await until("Undo offered", () => page.$eval("#undo-button", (b) => !b.disabled));
      await noticeAfter(page, async () => fs.writeFileSync(served.remoteFile, original, "latin1"));
      await until("Undo withheld", () => page.$eval("#undo-button", (b) => b.disabled && b.title.includes("changed since")));
    });

    test("a command is made from a protocol's numbers or a pasted code, drawn, played and saved", async () => {
      await clickText(page, "#remote-list .name", "Receiver");
      await page.click("#make-new");
      await page.waitForSelector("#make-parameters input");
      await page.$eval("#make-remote", (i) => (i.value = "Kitchen"));
      await page.type("#make-command", "Light");
      await page.type('#make-parameters input[data-parameter="D"]', "4");
      await page.type('#make-parameters input[data-parameter="F"]', "8");
      await until("the code drawn", () => page.$eval("#make-result", (r) => r.textContent.startsWith("NEC1 D=4 S=251 F=8") && r.querySelector("svg") !== null).catch(() => false));
      assert.deepEqual(await axeFindings(page), [], "the Make a command dialog");
      await served.shot("make");
      await page.click("#make-play");
      await until("the send", () => page.$eval("#make-sent", (s) => s.textContent.includes("Sent Kitchen Light: 1 code through Tarvex")));
      assert.ok(!served.fileText().includes("Kitchen"), "playing saves nothing");
      // A value out of range says so; a pasted code is drawn as well.
      await page.type('#make-parameters input[data-parameter="F"]', "00");
      await until("the range", () => page.$eval("#make-result", (r) => r.textContent.includes("F=800 is out of NEC1's range")));
      assert.equal(await page.$eval("#make-save", (b) => b.disabled), true);
      await page.click("#make-from-pronto");
      await page.type("#make-pronto", learnedCode.toLowerCase());
      await until("the pasted code drawn", () => page.$eval("#make-result", (r) => r.textContent.startsWith("NEC1 D=4 S=251 F=8")).catch(() => false));
      const said = await noticeAfter(page, () => page.click("#make-save"));
      assert.match(said, /^Made Kitchen Light \(38\d+ Hz.*\) as a new remote and saved it in living-room\.remotes\. Kitchen went before the file's last remote, TV/);
      const text = served.fileText();
      assert.ok(text.includes(`\r\nKitchen 0 0\r\nLight ${learnedCode}\r\n\r\nTV 0 0\r\n`), "before the last block, the code in capitals");
      await until("the new command shown", async () => (await shownTitle(page)) === "Kitchen \u203a Light");
    });

    test("commands are copied, duplicated and moved up and down, by keyboard too", async () => {
      await clickText(page, "#remote-list .name", "TV");
      await selectCommand(page, "ChannelUp");
      await clickText(page, "#detail button", "Copy to\u2026");
      await page.waitForSelector("dialog[open] form");
      assert.deepEqual(await axeFindings(page), [], "the Copy dialog");
      const target = await page.$eval("dialog select", (s) => [...s.options].find((o) => o.textContent === "Player").value);
      await page.select("dialog select", target);
      assert.equal(await page.$eval('dialog input[aria-label="Name of the copy"]', (i) => i.value), "ChannelUp");
      await clickText(page, "dialog button", "Copy");
      await until("the copy in Player", () => commandsOf(served.fileText(), "Player").includes("ChannelUp"));
      assert.deepEqual(codesOf(served.fileText(), "Player", "ChannelUp"), codesOf(original, "TV", "ChannelUp"));
      // Within its own remote the copy takes another name.
      await selectCommand(page, "Power");
      await clickText(page, "#detail button", "Copy to\u2026");
      await page.waitForSelector("dialog[open] form");
      const own = await page.$eval("dialog select", (s) => [...s.options].find((o) => o.textContent === "TV").value);
      await page.select("dialog select", own);
      assert.equal(await page.$eval('dialog input[aria-label="Name of the copy"]', (i) => i.value), "Power2");
      await clickText(page, "dialog button", "Copy");
      await until("the duplicate", () => commandsOf(served.fileText(), "TV").join() === "Power,ChannelUp,ChannelDown,InputHDMI1,Power2");
      // Up by its button, then by Alt+Up on its row; the choice and the
      // focus go with it.
      await selectCommand(page, "Power2");
      await clickText(page, "#detail .actions button", "\u25b2");
      await until("moved up", () => commandsOf(served.fileText(), "TV").join() === "Power,ChannelUp,ChannelDown,Power2,InputHDMI1");
      // The rows drawn anew in the new order, the choice on Power2, before
      // a row takes the focus (a row focused while the old rows still stand
      // gives its place's focus to the command that took that place).
      await until("the rows drawn anew", async () => (await rowNames(page)).slice(0, 5).join() === "Power,ChannelUp,ChannelDown,Power2,InputHDMI1");
      await until("Power2 still chosen", () => page.$eval(".row[aria-selected=true] .name", (n) => n.firstChild.textContent === "Power2").catch(() => false));
      await page.$eval(".row[aria-selected=true]", (r) => r.focus());
      await page.keyboard.down("Alt");
      await page.keyboard.press("ArrowUp");
      await page.keyboard.up("Alt");
      await until("moved up by keyboard", () => commandsOf(served.fileText(), "TV").join() === "Power,ChannelUp,Power2,ChannelDown,InputHDMI1");
      await until("the rows in the new order", async () => (await rowNames(page)).slice(0, 5).join() === "Power,ChannelUp,Power2,ChannelDown,InputHDMI1");
      await until("the focus on Power2 at its new place", async () => (await focused(page)) === "Power2" && (await page.evaluate(() => document.activeElement.dataset.place)) === "2");
    });

    test("an import into a remote of the file with a device number says it changes that remote's number, and asks", async () => {
      const bytes = fs.readFileSync(path.join(served.folder, "Soundbar.ir")).toString("base64");
      await page.evaluate((data) => {
        const array = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([array], "Soundbar.ir"));
        document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, bytes);
      await page.waitForSelector("#import-apply");
      await page.$eval('dialog input[aria-label="Into one remote"]', (i) => (i.value = "Receiver"));
      await page.select("dialog select", "3");
      await clickText(page, "dialog button", "Plan again");
      await page.waitForSelector("#import-device-change");
      assert.match(await page.$eval("#import-device-change", (p) => p.textContent), /^This import changes the device number of Receiver, which the file has already/);
      assert.equal(await page.$eval("#import-apply", (b) => b.textContent), "Import, and change the device number of Receiver");
      assert.match(await page.$eval("#import-plan", (p) => p.textContent), /device number changes from 1 \(Tarvex\) to 3 \(Tarvex-3\)/);
      await served.shot("import-device");
      const before = served.fileText();
      await clickText(page, "dialog button", "Cancel");
      assert.equal(served.fileText(), before);
    });
  });
}
