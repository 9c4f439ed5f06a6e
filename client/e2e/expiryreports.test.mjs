// The transfer and expiry reports from the report catalogue on the seeded database, in
// Arabic: the items transfers' summary of store 1 prints, and the expired items of store 1
// with its last date typed year first (as an Arabic session writes dates) list the salt's
// two batches; a date that is no day is refused and nothing is shown.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, clientIdle, input, named, reportsTestExe, seedWithLayouts, shownPdfText, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const arabic = "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n";
const row = (name) => `${named(name)} > .t-mrow`;
const okBox = '[data-name="MessageDlg"] [data-name="btn1"] button';
const withStaff = (body) => withSeededStaff(browser, arabic, body, reportsTestExe, seedWithLayouts);

// Reports → the leaf of exactly that text: its criteria form, right to left.
async function openReport(page, leaf, form) {
  await page.click(button("btnoperation"));
  await page.click(row("mReports"));
  await page.locator(`${named("tv1")} .t-node`).first().waitFor();
  await page.locator(`${named("tv1")} .t-node > span:not(.t-toggle)`, { hasText: new RegExp(`^\\s*${leaf}\\s*$`) })
    .click();
  await page.locator(named(form)).waitFor();
  assert.equal(await page.locator(named(form)).getAttribute("dir"), "rtl");
}

// The report window over the form is closed again.
async function closeReport(page) {
  await page.click(`${named("FormUrlView")} ${button("btnClose")}`);
  await page.locator(named("FormUrlView")).waitFor({ state: "detached" });
}

test("Arabic: Reports, items transfers, Summary, OK shows the summary of store 1", async () => {
  await withStaff(async (page, server) => {
    await openReport(page, "تحويلات الاصناف", "Rep472");
    const form = named("Rep472");
    assert.equal(await page.inputValue(`${form} ${input("F1")}`), "1");
    // "Show only Expired Items" is cleared by the summary.
    await page.click(`${form} ${named("cbShowOnlyExpired")} input`);
    await page.click(`${form} ${named("Type")} label:has-text("ملخص")`);
    await clientIdle(page);
    assert.equal(await page.isChecked(`${form} ${named("cbShowOnlyExpired")} input`), false);
    await page.click(`${form} ${button("btnOk")}`);
    const text = await shownPdfText(page, server);
    for (const expected of ["ملخص", "0.00"]) assert.ok(text.includes(expected), `${expected}\n${text}`);
    await closeReport(page);
  });
});

test("Arabic: Reports, expired items with a date typed year first prints the store's batches", async () => {
  await withStaff(async (page, server) => {
    await openReport(page, "الاصناف منتهية الصلاحية", "Rep459");
    const form = named("Rep459");
    // Not a day: refused with the date and the format, nothing shown.
    await page.fill(`${form} ${input("DateRange")}`, "2031-02-30");
    await page.click(`${form} ${button("btnOk")}`);
    await page.locator(okBox).waitFor();
    const refusal = await page.locator(named("MessageDlg")).textContent();
    assert.ok(refusal.includes("التاريخ غير صحيح: "), refusal);
    // The date keeps its order inside the right-to-left text: it is drawn isolated.
    assert.ok(refusal.includes("\u20662031-02-30\u2069"), refusal);
    await page.click(okBox);
    await page.locator(named("MessageDlg")).waitFor({ state: "detached" });
    assert.equal(await page.locator(named("FormUrlView")).count(), 0);

    await page.fill(`${form} ${input("DateRange")}`, "2031-12-31");
    await page.click(`${form} ${button("btnOk")}`);
    const text = await shownPdfText(page, server);
    // Salt's batches 1 and 2 of store 1, expiring at the end of 2030 and of 2031.
    for (const expected of ["ملح", "2030/12/31", "2031/12/31", "المخزن الرئيسي"])
      assert.ok(text.includes(expected), `${expected}\n${text}`);
    await closeReport(page);
  });
});
