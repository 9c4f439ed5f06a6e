// The date picker in the real client: the month grid, Enter and Escape.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, launchBrowser, uiTestExe } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const labelIs = (page, name, pattern) =>
  page.waitForFunction(([n, src]) => new RegExp(src).test(document.querySelector(`[data-name="${n}"]`)?.textContent ?? ""),
    [name, pattern.source]);

test("a day clicked and Enter return that day; Escape cancels", async () => {
  const server = await startServer("", uiTestExe);
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  try {
    await page.goto(server.url);
    await page.waitForSelector('[data-name="UiTestForm"]');
    const dialog = page.locator('[data-name="TUniFormCalendar"]');
    await page.click('[data-name="btnDate"] button');
    await dialog.waitFor();
    // Saturday heads the first column; the 15th always falls in row 3 or 4.
    assert.equal(await dialog.locator('[data-name="lblDay1"]').textContent(), "Sat");
    const fifteenth = dialog.locator('[data-name^="W"] button', { hasText: /^15$/ });
    await fifteenth.click();
    await page.waitForFunction(() => document.querySelector('[data-name="edtDay"] input')?.value === "15");
    if (process.env.TALLYRA_SHOTS) await page.screenshot({ path: process.env.TALLYRA_SHOTS + "/calendar.png" });
    await page.keyboard.press("Enter");
    await labelIs(page, "lblDate", /^\d{6}15$/);
    await dialog.waitFor({ state: "detached" });

    await page.click('[data-name="btnDate"] button');
    await dialog.waitFor();
    await page.keyboard.press("Escape");
    await labelIs(page, "lblDate", /^cancelled$/);
  } finally {
    await page.close();
    await server.stop();
  }
});
