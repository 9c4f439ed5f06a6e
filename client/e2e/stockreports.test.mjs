// The stock movement reports from the report catalogue on the seeded database (store 1:
// salt received in two batches of 20 and 16 on 3 March 2024), in both languages: the stock
// vouchers with their values and with their remarks, and the items' monthly ledger, each
// printed from its criteria form; one item's movements with its dates chosen in the
// calendar, whose PDF holds the running balance.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, input, named, seedWithLayouts, shownPdfText, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;

// Reports → the leaf: its criteria form.
async function openReport(page, leaf, form) {
  await page.click(button("btnoperation"));
  await page.click(row("mReports"));
  await page.locator(`${named("tv1")} .t-node`).first().waitFor();
  // The leaf of exactly that text ("Transactions" is not "Item transactions"); the first
  // such leaf, the items' group coming before the accounting one ("Transactions" again).
  await page.locator(`${named("tv1")} .t-node > span:not(.t-toggle)`, { hasText: new RegExp(`^\\s*${leaf}\\s*$`) })
    .first().click();
  await page.locator(named(form)).waitFor();
}

// OK: the PDF's text; then the report window and the form are closed again.
async function printed(page, server, form) {
  await page.click(`${named(form)} ${button("btnOk")}`);
  const text = await shownPdfText(page, server);
  await page.click(`${named("FormUrlView")} ${button("btnClose")}`);
  await page.locator(named("FormUrlView")).waitFor({ state: "detached" });
  await page.click(`${named(form)} ${button("btnCancel")}`);
  await page.locator(named(form)).waitFor({ state: "detached" });
  return text;
}

// The calendar of a date button: the day typed into its boxes, each box's change answered
// before the next is typed, then OK.
async function chooseDate(page, form, buttonName, edit, day, shown) {
  await page.click(`${named(form)} ${button(buttonName)}`);
  const calendar = named("TUniFormCalendar");
  await page.locator(calendar).waitFor();
  for (const [box, value] of [["edtDay", day], ["edtMonth", "03"], ["edtYear", "2024"]]) {
    await page.fill(`${calendar} ${input(box)}`, value);
    await page.press(`${calendar} ${input(box)}`, "Tab");
    await page.waitForFunction(() => !document.body.classList.contains("t-busy"));
  }
  for (const [box, value] of [["edtDay", day], ["edtMonth", "03"], ["edtYear", "2024"]])
    assert.equal(await page.inputValue(`${calendar} ${input(box)}`), value);
  await page.click(`${calendar} ${button("btnOk")}`);
  await page.locator(calendar).waitFor({ state: "detached" });
  await page.waitForFunction(([sel, value]) => document.querySelector(sel)?.value === value,
    [`${named(form)} ${input(edit)}`, shown]);
}

for (const { language, ini, names, addition, month, item, from, to, day } of [
  { language: "Arabic", ini: "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n",
    names: { vouchers: "تقرير السندات", transactions: "حركات الأصناف", ledger: "أستاذ الأصناف الشهري",
      item: "حركة صنف" },
    addition: "إضافة", month: "3: مارس", item: "ملح", from: "01-03-2024", to: "31-03-2024", day: "2024/03/03" },
  { language: "English", ini: "",
    names: { vouchers: "Additions & Outlays", transactions: "Transactions", ledger: "Items' monthly ledger",
      item: "Item transactions" },
    addition: "Addition", month: "3: March", item: "Salt", from: "01-03-2024", to: "31-03-2024", day: "03/03/2024" },
]) {
  test(`${language}: the stock vouchers and the monthly ledger print from the catalogue`, async () => {
    await withSeededStaff(browser, ini, async (page, server) => {
      for (const [leaf, form] of [[names.vouchers, "Rep404"], [names.transactions, "Rep411"]]) {
        await openReport(page, leaf, form);
        const text = await printed(page, server, form);
        assert.ok(text.includes(addition) && text.includes("ali"), text);
      }
      await openReport(page, names.ledger, "Rep407");
      await page.selectOption(`${named("Rep407")} ${named("F6")} select`, { label: month });
      await page.fill(`${named("Rep407")} ${input("F7")}`, "2024");
      const text = await printed(page, server, "Rep407");
      assert.ok(text.includes(item) && text.includes("36"), text);
    }, undefined, seedWithLayouts);
  });

  test(`${language}: one item's movements over dates chosen in the calendar`, async () => {
    await withSeededStaff(browser, ini, async (page, server) => {
      await openReport(page, names.item, "Rep408");
      await page.fill(`${named("Rep408")} ${input("F2")}`, "A1");
      await page.press(`${named("Rep408")} ${input("F2")}`, "Tab");
      await page.waitForFunction(([sel, value]) => document.querySelector(sel)?.value === value,
        [`${named("Rep408")} ${input("ItemName")}`, item]);
      await chooseDate(page, "Rep408", "btnPickDate_a", "DateRange_a", "01", from);
      await chooseDate(page, "Rep408", "btnPickDate_b", "DateRange_b", "31", to);
      const text = await printed(page, server, "Rep408");
      // Two batches received: the balance runs 20, then 36.
      for (const expected of [item, day, "20", "36"]) assert.ok(text.includes(expected), `${expected}\n${text}`);
    }, undefined, seedWithLayouts);
  });
}
