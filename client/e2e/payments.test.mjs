// A customer receipt in the real client, in Arabic: Sales → سندات القبض, the customer
// typed, Space in the invoice box opens the customer's invoices, one is chosen, the
// receipt is saved and printed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, input, named, seedWithLayouts, shownPdfText, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const receipt = (name) => `${named("CustPay")} ${name}`;

test("Arabic: Sales → receipts, an invoice picked with Space, saved and printed", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    await page.click(button("btnoperation"));
    await page.click(row("mSales"));
    assert.equal((await page.locator(row("mSales_Payments")).textContent()).trim(), "سندات القبض");
    await page.click(row("mSales_Payments"));
    await page.locator(named("CustPay")).waitFor();

    await page.fill(receipt(input("xParty_id")), "15");
    await page.press(receipt(input("xParty_id")), "Tab");
    await page.waitForFunction(() => document.querySelector('[data-name="lblPartyName"]')?.textContent === "منى");
    await page.click(receipt(input("xSource_id")));
    await page.keyboard.press(" ");
    await page.locator(named("FormCustInvoice")).waitFor();
    await page.dblclick(`${named("FormCustInvoice")} :text("31")`);
    await page.locator(named("FormCustInvoice")).waitFor({ state: "detached" });
    assert.equal(await page.inputValue(receipt(input("xSource_id"))), "31");
    await page.fill(receipt(input("xAmount")), "500");
    await page.press(receipt(input("xAmount")), "Tab");
    await page.click(receipt(button("btnSave")));
    await page.waitForFunction(() => document.querySelector('[data-name="CustPay"] [data-name="xTrans_id"] input')?.value === "1");

    await page.click(receipt(button("btnPrint")));
    const text = await shownPdfText(page, server);
    for (const shown of ["منى", "500.00", "فقط خمسمائة"]) assert.ok(text.includes(shown), `${shown}\n${text}`);
  }, undefined, (root) => seedWithLayouts(root, ["--payments"]));
});
