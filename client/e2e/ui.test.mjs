// The real client against the server's widgets, on a form of the tests' own server.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, launchBrowser, uiTestExe, input, button } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function withPage(extraIni, body) {
  const server = await startServer(extraIni, uiTestExe);
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  try {
    await page.goto(server.url);
    await page.waitForSelector('[data-name="UiTestForm"]');
    await body(page);
  } finally {
    await page.close();
    await server.stop();
  }
}

const label = (name) => `[data-name="${name}"]`;
const waitText = (page, name, text) =>
  page.waitForFunction(([sel, t]) => document.querySelector(sel)?.textContent === t, [label(name), text]);

test("typing and clicking: the answer changes the label", async () => {
  await withPage("", async (page) => {
    await page.fill(input("edtName"), "<b>Ann</b>");
    await page.click(button("btnGreet"));
    await waitText(page, "lblGreeting", "Hello, <b>Ann</b>!");
    // Server texts are text, never markup.
    assert.equal(await page.locator(label("lblGreeting") + " b").count(), 0);
  });
});

test("a message box calls back with the button chosen", async () => {
  await withPage("", async (page) => {
    await page.click(button("btnAsk"));
    const box = page.locator('[data-name="MessageDlg"]');
    await box.waitFor();
    assert.equal(await box.locator('[data-name="lblText"]').textContent(), "Delete the line?");
    await page.click('[data-name="btn6"] button');
    await waitText(page, "lblAnswer", "Yes");
    await box.waitFor({ state: "detached" });
    await page.click(button("btnAsk"));
    await box.waitFor();
    await page.keyboard.press("Escape");  // the box's cancelling button: No
    await waitText(page, "lblAnswer", "No");
  });
});

test("a grid of 5,000 rows scrolls to its end and edits a cell", async () => {
  await withPage("", async (page) => {
    const view = page.locator('[data-name="grid"] .t-gview');
    await page.waitForFunction(() => document.querySelector('[data-name="grid"] .t-glayer')?.textContent.includes("Item 1"));
    await view.evaluate((el) => { el.scrollTop = el.scrollHeight; });
    await page.waitForFunction(() => document.querySelector('[data-name="grid"] .t-glayer')?.textContent.includes("Item 5000"));
    const built = await page.locator('[data-name="grid"] .t-glayer .t-grow').count();
    assert.ok(built < 100, `only the rows in view are built (${built})`);
    // Moving to this row answers slowly and makes the browser's rows stale: the second
    // click waits for the answer, and the editor for the row's new data.
    const cell = page.locator('[data-name="grid"] [data-r="4994"] [data-c="1"]');
    await cell.dblclick();
    await page.fill('[data-name="grid"] .t-geditor', "Renamed");
    await page.keyboard.press("Enter");
    await waitText(page, "lblEdited", "row 4994 col 1: Renamed");
    await page.waitForFunction(() => document.querySelector('[data-name="grid"] [data-r="4994"] [data-c="1"]')?.textContent === "Renamed");
    // The quantity column takes numbers only: a letter is refused with a word, which Enter
    // answers, and the cell's editor, still holding the 7, takes the keyboard back.
    const qty = page.locator('[data-name="grid"] [data-r="4994"] [data-c="2"]');
    await qty.click();
    await page.keyboard.type("7x");
    await page.locator('[data-name="MessageDlg"]').waitFor();
    assert.match(await page.textContent('[data-name="MessageDlg"] [data-name="lblText"]'), /"x" cannot be typed here/);
    await page.keyboard.press("Enter");
    await page.locator('[data-name="MessageDlg"]').waitFor({ state: "detached" });
    await page.waitForFunction(() => document.activeElement?.matches('[data-name="grid"] .t-geditor'));
    await page.keyboard.press("Enter");
    await waitText(page, "lblEdited", "row 4994 col 2: 7");

    // The rows are redrawn between the press and the release of the second click.
    const other = await page.locator('[data-name="grid"] [data-r="4996"] [data-c="1"]').boundingBox();
    await page.mouse.click(other.x + 20, other.y + other.height / 2);
    await page.waitForFunction(() => document.querySelector('[data-name="grid"] [data-r="4996"]')?.classList.contains("t-cur"));
    await page.mouse.down({ clickCount: 2 });
    await view.evaluate((el) => new Promise((done) => {
      el.scrollTop -= 1;
      requestAnimationFrame(() => requestAnimationFrame(done));
    }));
    await page.mouse.up({ clickCount: 2 });
    await page.fill('[data-name="grid"] .t-geditor', "Again");
    await page.keyboard.press("Enter");
    await waitText(page, "lblEdited", "row 4996 col 1: Again");
  });
});

test("an Arabic session is laid out right to left", async () => {
  await withPage("[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page) => {
    const form = page.locator('[data-name="UiTestForm"]');
    assert.equal(await form.getAttribute("dir"), "rtl");
    assert.equal(await page.evaluate(() => document.documentElement.dir), "rtl");
    const side = await page.locator('[data-name="pnlSide"]').boundingBox();
    const grid = await page.locator('[data-name="grid"]').boundingBox();
    const name = await page.locator('[data-name="edtName"]').boundingBox();
    const greet = await page.locator('[data-name="btnGreet"]').boundingBox();
    assert.ok(side.x < grid.x, "the right-docked panel is on the left");
    assert.ok(name.x > greet.x, "controls placed from the left are placed from the right");
  });
});

test("what the user does during a slow answer arrives in order", async () => {
  await withPage("", async (page) => {
    await page.click(button("btnSlow"));  // the server takes 800 ms
    await page.click(input("edtScan"));
    await page.keyboard.type("A1");
    await page.keyboard.press("Enter");   // the first scan's answer is slow too
    await page.keyboard.type("B2");
    await page.keyboard.press("Enter");
    await page.keyboard.type("C3");
    await page.keyboard.press("Enter");
    await waitText(page, "lblScans", "A1,B2,C3");
    assert.equal(await page.locator(label("lblSlow")).textContent(), "slow done after ");
    assert.equal(await page.inputValue(input("edtScan")), "");
  });
});

test("keys typed during a slow answer act on the control they land on: Space ticks a check box", async () => {
  await withPage("", async (page) => {
    await page.click(button("btnSlow"));  // the server takes 800 ms; the button keeps the focus
    await page.keyboard.press("Tab");     // to the check box beside it
    await page.keyboard.press(" ");
    await waitText(page, "chkKeep", "Kept");
    assert.ok(await page.isChecked('[data-name="chkKeep"] input'));
    assert.equal(await page.locator(label("lblSlow")).textContent(), "slow done after ");
  });
});
