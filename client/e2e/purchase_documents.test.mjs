// The purchasing chain in the real client, in Arabic, from the main menu of the seeded
// database with a vendor and unit costs: an order of two lines (the vendor from its picker,
// the items picked with Space), its conversion into invoice 42 (41 is the seeded one), three
// of its ten pieces of candy returned, and the unpaid invoices showing what 42 still owes.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, pickGridItem, clientIdle, input, named, seedWithLayouts,
  typeGridCell as typeCell, withSeededStaff, openFromMenu, saveLine, closeForm, answerMessage } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test("Arabic: an order converted into an invoice, part of it returned, and the unpaid invoices", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page) => {
    // The order: the vendor from its picker, two items picked with Space.
    const order = "PurchaseOrder";
    await openFromMenu(page, "mPurchases", "mPurchases_Purchaseorders", order);
    await page.click(`${named(order)} ${button("btnVendor")}`);
    await page.locator(named("FormSelectVendor")).waitFor();
    await page.dblclick(`${named("FormSelectVendor")} :text("مورد الشرق")`);
    await page.locator(named("FormSelectVendor")).waitFor({ state: "detached" });
    await page.waitForSelector(`${named(order)} ${named("xVendorName")}:has-text("مورد الشرق")`);
    await page.click(`${named(order)} ${button("btnSave")}`);
    await page.waitForFunction((f) =>
      document.querySelector(`[data-name="${f}"] [data-name="xTrans_id"] input`)?.value === "1", order);
    // Item no., item name, unit, quantity, cost ...
    await pickGridItem(page, order, 0, "حلو", "حلوى");
    await typeCell(page, order, 0, 3, "10");
    await saveLine(page, order);
    await pickGridItem(page, order, 1, "سك", "سكر");
    await typeCell(page, order, 1, 3, "4");
    await saveLine(page, order);
    await closeForm(page, order);

    // Its conversion: the question, no book number, invoice 42 at today's unit costs.
    const post = "PurchasePost";
    await openFromMenu(page, "mPurchases", "mPurchases_Ordertoinvoice", post);
    await page.click(`${named(post)} [data-name="G"] [data-r="0"]`);
    await page.click(`${named(post)} ${button("btnPost")}`);
    assert.equal(await answerMessage(page, "btn6"), "سيتم تحويل طلب الشراء رقم (1) إلى فاتورة");
    await page.waitForSelector(named("TextPrompt"));
    await page.click(`${named("TextPrompt")} ${button("btnOk")}`);
    assert.equal(await answerMessage(page, "btn1"), "تم تحويل طلب الشراء إلى الفاتورة رقم (42)");
    await page.waitForFunction((f) =>
      document.querySelectorAll(`[data-name="${f}"] [data-name="G"] [data-r]`).length === 0, post);
    await closeForm(page, post);

    // Three pieces of candy back: the invoice by its number, the line from its picker.
    const reject = "PurchaseReject";
    await openFromMenu(page, "mPurchases", "mPurchases_Rejectedpurchases", reject);
    await page.fill(`${named(reject)} ${input("xSerial_id")}`, "42");
    await page.press(`${named(reject)} ${input("xSerial_id")}`, "Tab");
    await page.waitForSelector(`${named(reject)} ${named("xVendorName")}:has-text("مورد الشرق")`);
    await page.click(`${named(reject)} ${button("btnSave")}`);
    await clientIdle(page);
    await page.click(`${named(reject)} ${button("btnAdd2")}`);
    await page.locator(named("PurchaseSelectItem")).waitFor();
    await page.dblclick(`${named("PurchaseSelectItem")} :text("حلوى")`);
    await page.locator(named("PurchaseSelectItem")).waitFor({ state: "detached" });
    await page.waitForSelector(`${named(reject)} [data-name="G"] [data-r="0"]:has-text("حلوى")`);
    // Item no., item name, batch, expiry, unit, quantity ...
    await typeCell(page, reject, 0, 5, "3");
    await saveLine(page, reject);
    await page.waitForFunction((f) =>
      document.querySelector(`[data-name="${f}"] [data-name="xNet_cost"] input`)?.value === "15", reject);
    await closeForm(page, reject);

    // What invoice 42 still owes: 10 x 5 + 4 x 2.5 less the 15 returned.
    const unpaid = "NotPaiedPurchaseForm";
    await openFromMenu(page, "mPurchases", "mPurchases_Notpaiedpurchaseinvoices", unpaid);
    const invoice = `${named(unpaid)} [data-name="G"] [data-r]:has-text("42")`;
    await page.waitForSelector(invoice);
    assert.ok((await page.textContent(invoice)).includes("45.00"), await page.textContent(invoice));
    assert.ok((await page.textContent(`${named(unpaid)} [data-name="G"]`)).includes("300.00"));
  }, undefined, (root) => seedWithLayouts(root, ["--payments", "--purchasing"]));
});
