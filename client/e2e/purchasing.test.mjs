// The purchase invoice in the real client, in Arabic, from the main menu of the seeded
// database with a vendor: Purchases → الفواتير, the vendor by its code, two items picked with
// Space, the stock label of the line, 100 paid at once (the invoice's own outlay voucher)
// and the invoice printed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, pickGridItem, input, named, seedWithLayouts, shownPdfText,
  typeGridCell as typeCell, withSeededStaff, saveLine } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const form = "PurchaseInvoice";
const inputOf = (name) => `${named(form)} ${input(name)}`;
// Waits until the header box shows the value.
const boxShows = (page, name, value) => page.waitForFunction(([f, n, v]) =>
  document.querySelector(`[data-name="${f}"] [data-name="${n}"] input`)?.value === v, [form, name, value]);

test("Arabic: a purchase invoice from the menu, its vendor by code, two lines by Space, paid and printed", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    await page.click(button("btnoperation"));
    await page.click(row("mPurchases"));
    await page.click(row("mPurchases_Purchaseinvoices"));
    await page.locator(named(form)).waitFor();
    assert.equal((await page.locator(`${named(form)} .t-caption`).first().textContent()).trim(), "فاتورة مشتريات");

    await page.fill(inputOf("xVendor_code"), "V7");
    await page.press(inputOf("xVendor_code"), "Tab");
    await page.waitForSelector(`${named(form)} ${named("xVendorName")}:has-text("مورد الشرق")`);
    await page.click(`${named(form)} ${button("btnSave")}`);
    // The seeded purchase invoice 41 is the last: this one is 42.
    await boxShows(page, "xTrans_id", "42");

    // The seeded firm keeps batches: item no., name, batch, expiry, unit no., unit, qty,
    // bonus, cost ...
    await pickGridItem(page, form, 0, "حلو", "حلوى");
    await typeCell(page, form, 0, 6, "5");
    await typeCell(page, form, 0, 8, "10");
    await saveLine(page, form);
    await pickGridItem(page, form, 1, "سك", "سكر");
    await typeCell(page, form, 1, 6, "20");
    await typeCell(page, form, 1, 8, "4");
    await saveLine(page, form);
    await boxShows(page, "xNet_cost", "130");
    // The store held 25 of sugar; 20 were bought.
    await page.waitForSelector(`${named(form)} ${named("lblCurItemLedger")}:has-text("45")`);

    await page.fill(inputOf("xAmount"), "100");
    await page.press(inputOf("xAmount"), "Tab");
    await page.click(`${named(form)} ${button("btnSave")}`);
    await page.waitForSelector(`${named(form)} ${named("xRemainder")}:has-text("30.00")`);
    await page.locator(`${named(form)} ${button("btnPay")}`).waitFor();

    await page.click(`${named(form)} ${button("btnPrint")}`);
    const invoice = await shownPdfText(page, server);
    for (const shown of ["مورد الشرق", "حلوى", "سكر", "130.00", "30.00"])
      assert.ok(invoice.includes(shown), `${shown}\n${invoice}`);
  }, undefined, (root) => seedWithLayouts(root, ["--payments"]));
});
