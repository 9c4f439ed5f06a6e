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

test("a day clicked and Enter return that day, Enter typed during the answer too; Escape cancels", async () => {
  const server = await startServer("", uiTestExe);
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  try {
    await page.goto(server.url);
    await page.waitForSelector('[data-name="UiTestForm"]');
    const dialog = page.locator('[data-name="TUniFormCalendar"]');
    const dayBox = '[data-name="edtDay"] input';
    const dayButton = (day) => dialog.locator('[data-name^="W"] button', { hasText: new RegExp(`^${day}$`) });
    await page.click('[data-name="btnDate"] button');
    await dialog.waitFor();
    // Saturday heads the first column. The dialog opens on today: the day picked is another
    // one (the 15th or 16th, in every month), so the box showing it proves the click's answer.
    assert.equal(await dialog.locator('[data-name="lblDay1"]').textContent(), "Sat");
    const day = (await page.inputValue(dayBox)) === "15" ? "16" : "15";
    await dayButton(day).click();
    await page.waitForFunction(([sel, d]) => document.querySelector(sel)?.value === d, [dayBox, day]);
    if (process.env.TALLYRA_SHOTS) await page.screenshot({ path: process.env.TALLYRA_SHOTS + "/calendar.png" });
    await page.keyboard.press("Enter");
    await labelIs(page, "lblDate", new RegExp(`^\\d{6}${day}$`));
    await dialog.waitFor({ state: "detached" });

    // Enter pressed while the click's answer is held on its way: it waits for the answer,
    // which gives OK the focus, and then confirms, as it does after a quick answer.
    await page.click('[data-name="btnDate"] button');
    await dialog.waitFor();
    const other = (await page.inputValue(dayBox)) === "14" ? "13" : "14";
    let answer;
    const held = new Promise((resolve) => { answer = resolve; });
    await page.route("**/ui/event", async (route) => { await held; await route.continue(); }, { times: 1 });
    await dayButton(other).click();
    await page.keyboard.press("Enter");
    answer();
    await labelIs(page, "lblDate", new RegExp(`^\\d{6}${other}$`));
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
