// Offers and bookings in the real client, in Arabic, from the main menu of the seeded
// database: Sales → عروض البيع, an offer of two lines for منى, printed; Sales → عرض بيع الى
// فاتوة, the offer converted with a book number; Sales → الحجز, a booking of one line,
// "Delivered to customer", then "Convert to Inv".
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { answerBox, launchBrowser, button, pickGridItem, clientIdle, input, named, seedWithLayouts, shownPdfText,
  typeGridCell as typeCell, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const inputOf = (form, name) => `${named(form)} ${input(name)}`;

async function openFromSales(page, leaf, form) {
  await page.click(button("btnoperation"));
  await page.click(row("mSales"));
  await page.click(row(leaf));
  await page.locator(named(form)).waitFor();
}

async function saveLine(page, form) {
  await page.click(`${named(form)} ${button("btnSave2")}`);
  await page.waitForSelector(`${named(form)} ${button("btnAdd2")}:enabled`);
  await clientIdle(page);
}

const answer = answerBox;

// A new document of customer 15 (منى), saved; waits for its number.
async function newDocument(page, form, number) {
  await page.fill(inputOf(form, "xCust_Code"), "15");
  await page.press(inputOf(form, "xCust_Code"), "Tab");
  await page.click(`${named(form)} ${button("btnSave")}`);
  await page.waitForFunction(([f, n]) =>
    document.querySelector(`[data-name="${f}"] [data-name="xTrans_ID"] input`)?.value === n, [form, number]);
}

const valueIs = (form, box, value) => ([f, b, v]) =>
  document.querySelector(`[data-name="${f}"] [data-name="${b}"] input`)?.value === v;

test("Arabic: an offer printed and converted; a booking delivered and converted", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    // The offer's grid: item no., name, unit, qty, price, discount, percent, net.
    await openFromSales(page, "mSales_Salesoffers", "OfferEdit");
    assert.equal((await page.locator(`${named("OfferEdit")} .t-caption`).first().textContent()).trim(), "عروض الأسعار");
    await newDocument(page, "OfferEdit", "1");
    for (const [r, typed, name, qty, price] of [[0, "حلو", "حلوى", "2", "10"], [1, "سك", "سكر", "3", "4"]]) {
      await pickGridItem(page, "OfferEdit", r, typed, name);
      await typeCell(page, "OfferEdit", r, 3, qty);
      await typeCell(page, "OfferEdit", r, 4, price);
      await saveLine(page, "OfferEdit");
    }
    await page.waitForFunction(valueIs("OfferEdit", "xNet_cost", "32"), ["OfferEdit", "xNet_cost", "32"]);
    await page.click(`${named("OfferEdit")} ${button("btnPrint")}`);
    const offer = await shownPdfText(page, server);
    for (const shown of ["منى", "حلوى", "سكر", "32.00", "عرض أسعار"]) assert.ok(offer.includes(shown), `${shown}\n${offer}`);
    await page.click(`${named("FormUrlView")} .t-close`);
    await page.click(`${named("OfferEdit")} ${button("btnClose")}`);
    await page.locator(named("OfferEdit")).waitFor({ state: "detached" });

    // Offer to invoice: the seeded invoices are 1 to 3, so this one is 4.
    await openFromSales(page, "mSales_Offertoinvoice", "SalesPost");
    await page.click(`${named("SalesPost")} [data-name="G"] [data-r="0"] [data-c="0"]`);
    await page.click(`${named("SalesPost")} ${button("btnPost")}`);
    assert.equal(await answer(page, 6), "سيتم تحويل عرض الأسعار رقم (1) إلى فاتورة مبيعات");
    await page.waitForSelector(named("TextPrompt"));
    await page.fill(`${named("TextPrompt")} ${input("edtText")}`, "501");
    await page.click(`${named("TextPrompt")} ${button("btnOk")}`);
    assert.equal(await answer(page, 1), "تم تحويل العرض إلى فاتورة رقم (4)");
    await page.waitForSelector(`${named("SalesPost")} [data-name="G"] [data-r="0"]`, { state: "detached" });
    await page.click(`${named("SalesPost")} ${button("btnClose")}`);
    await page.locator(named("SalesPost")).waitFor({ state: "detached" });

    // The booking's grid: item no., name, batch, expiry, unit, qty, price ...
    await openFromSales(page, "mSales_Booking", "BookEdit");
    await newDocument(page, "BookEdit", "1");
    await pickGridItem(page, "BookEdit", 0, "سك", "سكر");
    await typeCell(page, "BookEdit", 0, 5, "2");
    await typeCell(page, "BookEdit", 0, 6, "4");
    await saveLine(page, "BookEdit");
    await page.waitForFunction(valueIs("BookEdit", "xNet_cost", "8"), ["BookEdit", "xNet_cost", "8"]);
    await page.click(`${named("BookEdit")} ${button("btnHandedOver")}`);
    await page.waitForSelector(`${named("BookEdit")} [data-name="G3"] [data-r="0"]:has-text("تم الايصال الى العميل")`);
    await page.click(`${named("BookEdit")} ${button("btnConvert")}`);
    await clientIdle(page);
    assert.equal(await answer(page, 6), "سيتم تحويل حجز الأصناف رقم (1) إلى فاتورة مبيعات");
    assert.equal(await answer(page, 1), "تم تحويل حجز الأصناف إلى فاتورة رقم (5)");
    await page.waitForFunction(valueIs("BookEdit", "xSerial_id", "5"), ["BookEdit", "xSerial_id", "5"]);
  }, undefined, seedWithLayouts);
});
