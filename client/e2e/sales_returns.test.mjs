// The sales returns and the unpaid sales invoices in the real client, in Arabic, from the
// main menu of the seeded database: an invoice of منى sold first, then Sales → الفواتير
// المرتجعة, its number typed, Fill and print; then Sales → الفواتير الغير مدفوعة, the
// customer picked with Space, and OK opens the receipt of what her oldest invoice still owes.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, clientIdle, gridCell as cell, input, named, seedWithLayouts, shownPdfText,
  typeGridCell as typeCell, withSeededStaff, openFromMenu } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const inputOf = (form, name) => `${named(form)} ${input(name)}`;
const valueIs = (page, form, name, value) =>
  page.waitForFunction(([f, n, v]) =>
    document.querySelector(`[data-name="${f}"] [data-name="${n}"] input`)?.value === v, [form, name, value]);

test("Arabic: a return filled from its invoice and printed; an unpaid invoice paid from the list", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    // Invoice 4 of منى (1 to 3 are seeded, unpaid): 5 candies at 10 (item no., name, batch, expiry, unit no., unit, qty, bonus, price ...).
    await openFromMenu(page, "mSales", "mSales_Salesinvoices", "SalesInvoice");
    await page.fill(inputOf("SalesInvoice", "xCust_Code"), "15");
    await page.press(inputOf("SalesInvoice", "xCust_Code"), "Tab");
    await clientIdle(page);
    await page.click(`${named("SalesInvoice")} ${button("btnSave")}`);
    await valueIs(page, "SalesInvoice", "xTrans_ID", "4");
    await page.click(`${named("SalesInvoice")} ${button("btnAdd2")}`);
    await page.waitForSelector(cell("SalesInvoice", 0, 0));
    await typeCell(page, "SalesInvoice", 0, 0, "A2");
    await typeCell(page, "SalesInvoice", 0, 6, "5");
    await typeCell(page, "SalesInvoice", 0, 8, "10");
    await page.click(`${named("SalesInvoice")} ${button("btnSave2")}`);
    await valueIs(page, "SalesInvoice", "xNet_cost", "50");
    await page.click(`${named("SalesInvoice")} ${button("btnClose")}`);
    await page.locator(named("SalesInvoice")).waitFor({ state: "detached" });

    await openFromMenu(page, "mSales", "mSales_Rejectedsales", "SalesReject");
    assert.equal((await page.locator(`${named("SalesReject")} .t-caption`).first().textContent()).trim(),
      "مرتجع مبيعات");
    await page.fill(inputOf("SalesReject", "xSerial_id"), "4");
    await page.press(inputOf("SalesReject", "xSerial_id"), "Tab");
    await valueIs(page, "SalesReject", "xCust_Code", "15");
    await page.click(`${named("SalesReject")} ${button("btnSave")}`);
    await valueIs(page, "SalesReject", "xTrans_ID", "1");
    await page.click(`${named("SalesReject")} ${button("btnFill")}`);
    await valueIs(page, "SalesReject", "xNet_cost", "50");
    await page.waitForSelector(cell("SalesReject", 0, 1) + ':has-text("حلوى")');
    await clientIdle(page);
    await page.click(`${named("SalesReject")} ${button("btnPrint")}`);
    const printed = await shownPdfText(page, server);
    for (const shown of ["مرتجع مبيعات", "منى", "حلوى", "50.00"]) assert.ok(printed.includes(shown), `${shown}\n${printed}`);
    await page.click(`${named("FormUrlView")} .t-close`);
    await page.click(`${named("SalesReject")} ${button("btnClose")}`);
    await page.locator(named("SalesReject")).waitFor({ state: "detached" });

    // Invoice 4 is settled by its return; 2 (February), 1 and 3 still owe, 2 first.
    await openFromMenu(page, "mSales", "mSales_NotpaiedsalesInvoices", "NotPaiedSalesForm");
    await page.click(inputOf("NotPaiedSalesForm", "xCust_Code"));
    await page.keyboard.press(" ");
    await page.locator(named("FormSelectCust")).waitFor();
    await page.dblclick(`${named("FormSelectCust")} :text("منى")`);
    await page.locator(named("FormSelectCust")).waitFor({ state: "detached" });
    await valueIs(page, "NotPaiedSalesForm", "xCust_Code", "15");
    await page.waitForSelector(cell("NotPaiedSalesForm", 2, 2) + ':has-text("3")');
    assert.equal((await page.locator(cell("NotPaiedSalesForm", 0, 2)).textContent()).trim(), "2");
    assert.equal(await page.locator(cell("NotPaiedSalesForm", 3, 2)).count(), 0);
    await page.click(`${named("NotPaiedSalesForm")} ${button("btnOk")}`);
    await page.locator(named("CustPay")).waitFor();
    await page.locator(named("NotPaiedSalesForm")).waitFor({ state: "detached" });
    await valueIs(page, "CustPay", "xAmount", "500");
  }, undefined, seedWithLayouts);
});
