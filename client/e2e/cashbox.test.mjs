// The cash box in the real client, in Arabic: Accounting → ايداع فى الصندوق, a deposit
// saved and the cash on hand shown; then the day book from its own leaf lists it, and a
// withdrawal entered through the day book's dialog joins the day's totals.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, clientIdle, input, named, seedWithLayouts, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const inForm = (form, name) => `${named(form)} ${name}`;
const textOf = async (page, selector) => (await page.locator(selector).textContent()).trim();

// The day book's grid draws a row holding the text.
async function gridShows(page, text) {
  await page.waitForFunction((t) =>
    document.querySelector('[data-name="DailyTrans"] [data-name="G"]')?.textContent.includes(t), text);
}

// The amount typed into the voucher form, saved, and the number it took shown.
async function saveAmount(page, form, amount, number) {
  await page.fill(inForm(form, input("xAmount")), amount);
  await page.press(inForm(form, input("xAmount")), "Tab");
  await page.click(inForm(form, button("btnSave")));
  await page.waitForFunction(([f, n]) =>
    document.querySelector(`[data-name="${f}"] [data-name="xTrans_id"] input`)?.value === n, [form, number]);
}

test("Arabic: a deposit from the Accounting menu, then the day book and its withdrawal dialog", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page) => {
    await page.click(button("btnoperation"));
    await page.click(row("mAccounting"));
    assert.equal(await textOf(page, row("mAccounting_Cashdeposit")), "ايداع فى الصندوق");
    await page.click(row("mAccounting_Cashdeposit"));
    await page.locator(named("CashDeposit")).waitFor();
    await saveAmount(page, "CashDeposit", "250", "2");
    // The seeded 10,000 and this deposit, both dated up to today.
    assert.equal(await page.inputValue(inForm("CashDeposit", input("xBalance"))), "10,250");
    await page.click(inForm("CashDeposit", button("btnClose")));
    await page.locator(named("CashDeposit")).waitFor({ state: "detached" });

    await page.click(button("btnoperation"));
    await page.click(row("mAccounting"));
    assert.equal(await textOf(page, row("mAccounting_Dailyvouchers")), "الحركات المالية");
    await page.click(row("mAccounting_Dailyvouchers"));
    await page.locator(named("DailyTrans")).waitFor();
    await clientIdle(page);
    await page.waitForFunction(() =>
      document.querySelector('[data-name="DailyTrans"] [data-name="lblCredits"]')?.textContent.trim() === "250");
    await gridShows(page, "إيداع");

    await page.click(inForm("DailyTrans", button("btnAdd")));
    await page.click(row("mDraw"));
    await page.locator(named("VoucherDraw")).waitFor();
    await saveAmount(page, "VoucherDraw", "100", "1");
    assert.equal(await page.inputValue(inForm("VoucherDraw", input("xBalance"))), "10,150");
    await page.click(inForm("VoucherDraw", button("btnClose")));
    await page.locator(named("VoucherDraw")).waitFor({ state: "detached" });
    await page.waitForFunction(() =>
      document.querySelector('[data-name="DailyTrans"] [data-name="lblDebits"]')?.textContent.trim() === "100");
    await gridShows(page, "سحب");
  }, undefined, (root) => seedWithLayouts(root, ["--payments"]));
});
