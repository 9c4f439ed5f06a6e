// The custody cash desk from the main menu of an Arabic session, in the real client: a
// deposit into the box, an outlay to an employee and part of it collected back, the day's
// balances, then the vouchers preview, where an adjustment is deleted and shows again,
// grey, among the deleted ones.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, withSeededStaff, seedWithLayouts, exe, input, button, named } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const click = (page, form, name) => page.click(`${named(form)} ${button(name)}`);
const text = async (page, form, name) => ((await page.textContent(`${named(form)} ${named(name)}`)) ?? "").trim();
const rows = (form) => `${named(form)} [data-name="G"] [data-r]`;

// A voucher form opened from the cash book, filled and saved; the voucher prints and the
// report window is closed again.
async function voucher(page, buttonName, form, amount, custodian) {
  await click(page, "CashBook", buttonName);
  await page.locator(named(form)).waitFor();
  if (custodian) {
    await click(page, form, "xCust_Id");
    const search = named("CLGeneralSearch");
    await page.locator(search).waitFor();
    await page.fill(`${search} ${input("xName")}`, custodian);
    await page.press(`${search} ${input("xName")}`, "Tab");
    await page.dblclick(`${search} [data-name="G"] :text("${custodian}")`);
    await page.locator(search).waitFor({ state: "detached" });
    await page.waitForFunction(([f, name]) =>
      document.querySelector(`[data-name="${f}"] [data-name="xCustName"] input`)?.value === name, [form, custodian]);
  }
  await page.fill(`${named(form)} ${input("xAmount")}`, amount);
  await click(page, form, "btnSave_db");
  await page.locator(named(form)).waitFor({ state: "detached" });
  await page.locator(`${named("FormUrlView")} iframe[src]`).waitFor();
  await click(page, "FormUrlView", "btnClose");
  await page.locator(named("FormUrlView")).waitFor({ state: "detached" });
}

test("Arabic: the cash desk's vouchers, the day's balances and an adjustment deleted in the preview", async () => {
  const prepare = (root) => seedWithLayouts(root, ["--custody"]);
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page) => {
    // العهدة ← عهدة مالية
    await page.click(button("btnoperation"));
    await page.click(row("mCustody"));
    assert.equal((await page.locator(row("mCustody_Financialcustody")).textContent()).trim(), "عهدة مالية");
    await page.click(row("mCustody_Financialcustody"));
    await page.locator(named("CashBook")).waitFor();
    assert.equal(await page.locator(named("CashBook")).getAttribute("dir"), "rtl");

    await voucher(page, "BtnDeposit", "CustodyCashDeposit", "1000");
    await voucher(page, "BtnEmpDraw", "VoucherOutlay", "250.75", "سالم أحمد");
    await voucher(page, "BtnEmpDeposit", "VoucherCollect", "100", "سالم أحمد");
    await voucher(page, "btnEmpAdjust", "VoucherAdjust", "10", "سالم أحمد");

    // Three of the day's vouchers are the box's; the adjustment is not.
    await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 3, rows("CashBook"));
    assert.equal(await text(page, "CashBook", "CashPrevBalance"), "");
    assert.equal(await text(page, "CashBook", "CashSumCredits"), "1,100");
    assert.equal(await text(page, "CashBook", "CashSumDebits"), "251");
    assert.equal(await text(page, "CashBook", "CurrCash"), "849");
    assert.equal(await text(page, "CashBook", "CurrTotal"), "849");

    // The preview finds all four; the adjustment deleted there leaves the list.
    await click(page, "CashBook", "btnFind");
    await page.locator(named("VouchersPreview")).waitFor();
    await click(page, "VouchersPreview", "btnFind");
    await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 4, rows("VouchersPreview"));
    await page.click(`${rows("VouchersPreview")}:has-text("تسوية عهدة") [data-c="3"]`);
    await page.waitForFunction(() => !document.querySelector('[data-name="VouchersPreview"] [data-name="btnDelete"] button')?.disabled);
    await click(page, "VouchersPreview", "btnDelete");
    const box = page.locator(named("MessageDlg"));
    await box.waitFor();
    assert.equal((await box.locator(named("lblText")).textContent()).trim(), "سيتم حذف هذا السند رقم 1");
    await box.locator('[data-name="btn6"] button').click();
    await box.waitFor({ state: "detached" });
    await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 3, rows("VouchersPreview"));
    assert.equal(await page.locator(`${rows("VouchersPreview")}:has-text("تسوية عهدة")`).count(), 0);

    // Among the deleted vouchers it shows grey.
    await page.click(`${named("VouchersPreview")} ${named("chDeleted")} input`);
    await click(page, "VouchersPreview", "btnFind");
    await page.waitForFunction((sel) => document.querySelectorAll(sel).length === 1, rows("VouchersPreview"));
    const deleted = page.locator(rows("VouchersPreview")).first();
    assert.match(await deleted.textContent(), /تسوية عهدة/);
    assert.match(await deleted.getAttribute("class"), /t-rs-grey/);
    assert.equal(await page.locator(named("MessageDlg")).count(), 0);
  }, exe, prepare);
});
