// The sales invoices in the real client, in Arabic, from the main menu of the seeded
// database: Sales → فواتير المبيعات, the customer and two items picked with Space, 100 paid
// at once (the invoice's own receipt) and the invoice printed; then Sales → المبيعات
// النقدية, two lines, and Pay, which prints the receipt of the whole net cost.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, pickGridItem, gridCell as cell, input, named, seedWithLayouts,
  shownPdfText, typeGridCell as typeCell, withSeededStaff, saveLine, openFromMenu } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const inputOf = (form, name) => `${named(form)} ${input(name)}`;

test("Arabic: a credit invoice by Space, paid in part and printed; a cash invoice paid", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    // The seeded firm keeps batches: item no., name, batch, expiry, unit no., unit, qty,
    // bonus, price ...
    await openFromMenu(page, "mSales", "mSales_Salesinvoices", "SalesInvoice");
    assert.equal((await page.locator(`${named("SalesInvoice")} .t-caption`).first().textContent()).trim(),
      "فواتير المبيعات");
    await page.click(inputOf("SalesInvoice", "xCust_Code"));
    await page.keyboard.press(" ");
    await page.locator(named("FormSelectCust")).waitFor();
    await page.dblclick(`${named("FormSelectCust")} :text("منى")`);
    await page.locator(named("FormSelectCust")).waitFor({ state: "detached" });
    await page.waitForFunction(() =>
      document.querySelector('[data-name="SalesInvoice"] [data-name="xCust_Code"] input')?.value === "15");
    await page.click(`${named("SalesInvoice")} ${button("btnSave")}`);
    await page.waitForFunction(() =>
      document.querySelector('[data-name="SalesInvoice"] [data-name="xTrans_ID"] input')?.value === "4");

    await pickGridItem(page, "SalesInvoice", 0, "حلو", "حلوى");
    await typeCell(page, "SalesInvoice", 0, 6, "5");
    await typeCell(page, "SalesInvoice", 0, 8, "10");
    await saveLine(page, "SalesInvoice");
    await pickGridItem(page, "SalesInvoice", 1, "سك", "سكر");
    await typeCell(page, "SalesInvoice", 1, 6, "20");
    await typeCell(page, "SalesInvoice", 1, 8, "4");
    await saveLine(page, "SalesInvoice");
    await page.waitForFunction(() =>
      document.querySelector('[data-name="SalesInvoice"] [data-name="xNet_cost"] input')?.value === "130");

    await page.fill(inputOf("SalesInvoice", "xAmount"), "100");
    await page.press(inputOf("SalesInvoice", "xAmount"), "Tab");
    await page.click(`${named("SalesInvoice")} ${button("btnSave")}`);
    await page.waitForFunction(() =>
      document.querySelector('[data-name="SalesInvoice"] [data-name="xRemainder"]')?.textContent === "30.00");
    await page.locator(`${named("SalesInvoice")} ${button("btnPayVoucher")}`).waitFor();

    await page.click(`${named("SalesInvoice")} ${button("btnPrint")}`);
    const invoice = await shownPdfText(page, server);
    for (const shown of ["منى", "حلوى", "سكر", "130.00"]) assert.ok(invoice.includes(shown), `${shown}\n${invoice}`);
    await page.click(`${named("FormUrlView")} .t-close`);
    await page.click(`${named("SalesInvoice")} ${button("btnClose")}`);
    await page.locator(named("SalesInvoice")).waitFor({ state: "detached" });

    // The cash invoice: item no., name, batch, expiry, unit, qty, price ...
    await openFromMenu(page, "mSales", "mSales_Cashsales", "SalesCashInvoice");
    await page.click(`${named("SalesCashInvoice")} ${button("btnSave")}`);
    await page.waitForFunction(() =>
      document.querySelector('[data-name="SalesCashInvoice"] [data-name="xTrans_ID"] input')?.value === "5");
    for (const [r, item, qty, price] of [[0, "A2", "1", "10"], [1, "A3", "2", "4"]]) {
      await page.click(`${named("SalesCashInvoice")} ${button("btnAdd2")}`);
      await page.waitForSelector(cell("SalesCashInvoice", r, 0));
      await typeCell(page, "SalesCashInvoice", r, 0, item);
      await typeCell(page, "SalesCashInvoice", r, 5, qty);
      await typeCell(page, "SalesCashInvoice", r, 6, price);
      await saveLine(page, "SalesCashInvoice");
    }
    await page.waitForFunction(() =>
      document.querySelector('[data-name="SalesCashInvoice"] [data-name="xNet_cost"] input')?.value === "18");
    await page.click(`${named("SalesCashInvoice")} ${button("btnPay")}`);
    const receipt = await shownPdfText(page, server);
    assert.ok(receipt.includes("18.00"), receipt);
  }, undefined, seedWithLayouts);
});
