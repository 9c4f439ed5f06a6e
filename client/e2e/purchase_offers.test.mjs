// Prices asked, quoted, compared and ordered in the real client, in Arabic, from the main
// menu of the seeded database: a price request for candy and sugar sent to two vendors, an
// offer of each vendor importing it, a collection of both offers, "Delete highest cost"
// keeping the cheaper vendor of each item, "Create Order" making one order per vendor, and
// the two orders on the purchase order screen.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, pickGridItem, clientIdle, input, named, seedWithLayouts, pickDate,
  typeGridCell as typeCell, withSeededStaff, openFromMenu, saveLine, closeForm, answerMessage } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// A picker's row of that text chosen with a double click, the picker gone.
async function choose(page, picker, text) {
  await page.locator(named(picker)).waitFor();
  await page.dblclick(`${named(picker)} [data-name="G"] [data-r]:has-text("${text}")`);
  await page.locator(named(picker)).waitFor({ state: "detached" });
}

async function headerNumber(page, form, number) {
  await page.waitForFunction(([f, n]) =>
    document.querySelector(`[data-name="${f}"] [data-name="xTrans_id"] input`)?.value === n, [form, number]);
}

const now = new Date();
const today = [String(now.getFullYear()), String(now.getMonth() + 1), String(now.getDate())];

// An offer of the vendor: saved, the request imported, each line's quantity and price typed.
async function offer(page, form, vendor, number, prices) {
  await page.click(`${named(form)} ${button("btnVendor")}`);
  await choose(page, "FormSelectVendor", vendor);
  await page.waitForSelector(`${named(form)} ${named("xVendorName")}:has-text("${vendor}")`);
  await page.click(`${named(form)} ${button("btnSave")}`);
  await headerNumber(page, form, number);
  await page.click(`${named(form)} ${button("btnImport")}`);
  await choose(page, "SearchPurchaseOffersRequest", "1");
  assert.equal(await answerMessage(page, "btn1"), "تمت عملية الاستيراد بنجاح.1");
  // Item code, item name, unit no, unit, quantity, bonus, price ...
  for (const [row, qty, price] of prices) {
    await typeCell(page, form, row, 4, qty);
    await typeCell(page, form, row, 6, price);
    await saveLine(page, form);
  }
}

test("Arabic: a price request, two offers, their comparison and one order per vendor", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page) => {
    // The request: candy and sugar, asked of two vendors (Space in the vendor list).
    const request = "PurchaseOrderPriceRequest";
    await openFromMenu(page, "mPurchases", "mPurchases_Requestpurchasepriceoffer", request);
    await page.click(`${named(request)} ${button("btnSave")}`);
    await headerNumber(page, request, "1");
    // Item no., item name, unit, quantity ...
    await pickGridItem(page, request, 0, "حلو", "حلوى");
    await typeCell(page, request, 0, 3, "10");
    await saveLine(page, request);
    await pickGridItem(page, request, 1, "سك", "سكر");
    await typeCell(page, request, 1, 3, "4");
    await saveLine(page, request);
    for (const vendor of ["مورد الشرق", "شركة النخيل"]) {
      await page.click(`${named(request)} ${button("btnAdd3")}`);
      await clientIdle(page);
      await page.click(`${named(request)} [data-name="G3"]`);
      await page.keyboard.press(" ");
      await choose(page, "FormSelectVendor", vendor);
      await page.click(`${named(request)} ${button("btnSave3")}`);
      await page.waitForSelector(`${named(request)} [data-name="G3"] [data-r]:has-text("${vendor}")`);
      await clientIdle(page);
    }
    await closeForm(page, request);

    // Each vendor's offer: East dearer on candy, Palm dearer on sugar.
    const edit = "OfferPurchaseEdit";
    await openFromMenu(page, "mPurchases", "mPurchases_PurchaseOffers", edit);
    await offer(page, edit, "مورد الشرق", "1", [[0, "10", "5"], [1, "4", "2.5"]]);
    await page.click(`${named(edit)} ${button("btnAdd")}`);
    await clientIdle(page);
    await offer(page, edit, "شركة النخيل", "2", [[0, "10", "4.5"], [1, "4", "3"]]);
    await closeForm(page, edit);

    // The collection of both offers (found by today's date), compared and ordered.
    const collect = "OfferPurchaseCollect";
    await openFromMenu(page, "mPurchases", "mPurchases_Offerscollectandcompare", collect);
    for (const vendor of ["مورد الشرق", "شركة النخيل"]) {
      await page.click(`${named(collect)} ${button("btnAddOffer")}`);
      await page.locator(named("SearchPurchaseOffers")).waitFor();
      await pickDate(page, "SearchPurchaseOffers", "btnPickDate", today);
      await choose(page, "SearchPurchaseOffers", vendor);
      await clientIdle(page);
    }
    const lines = `${named(collect)} [data-name="G"] [data-r]`;
    await page.waitForFunction((s) => document.querySelectorAll(s).length === 4, lines);
    await page.click(`${named(collect)} ${button("btnDeleteHighest")}`);
    await page.waitForFunction((s) => document.querySelectorAll(s).length === 2, lines);
    await page.click(`${named(collect)} ${button("btnCreateOrder")}`);
    await choose(page, "FormSelectStore", "1");
    assert.equal(await answerMessage(page, "btn6"), "سيتم التحويل الى طلب شراء");
    assert.match(await answerMessage(page, "btn1"), /^تم التحويل الى طلبات الشراء ارقام :\s*\(1 \)\(2 \)$/);
    await closeForm(page, collect);

    // The orders: Palm's candy in the first, East's sugar in the second.
    const order = "PurchaseOrder";
    await openFromMenu(page, "mPurchases", "mPurchases_Purchaseorders", order);
    await page.click(`${named(order)} ${button("btnCancel")}`);  // the new order the screen opens on
    await headerNumber(page, order, "2");
    await page.waitForSelector(`${named(order)} ${named("xVendorName")}:has-text("مورد الشرق")`);
    await page.waitForSelector(`${named(order)} [data-name="G"] [data-r="0"]:has-text("سكر")`);
    await page.click(`${named(order)} ${button("btnFirst")}`);
    await headerNumber(page, order, "1");
    await page.waitForSelector(`${named(order)} ${named("xVendorName")}:has-text("شركة النخيل")`);
    await page.waitForSelector(`${named(order)} [data-name="G"] [data-r="0"]:has-text("حلوى")`);
  }, undefined, (root) => seedWithLayouts(root, ["--payments", "--purchasing"]));
});
