// Web orders in Arabic from the main page: a customer orders twice from the shop, finds
// both orders in "مشترياتى" and cancels the second; a staff user opens the delivery list
// from the Sales menu, finds the waiting order by its state, sends it to the customer and
// prints every booking of the store.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  startServer, launchBrowser, seedWithLayouts, input, button, named, gridCell, clientIdle, loginStaff, openFromMenu,
  shownPdfText, answerBox, loginCustomer, within, waitText, waitValue, panelOf,
} from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const answer = answerBox;

async function order(page, itemName, number) {
  await panelOf(page, "MasterLayOut", itemName).locator("button").click();
  await waitText(page, button("btnCart"), "عربة (1)");
  await page.click(button("btnCart"));
  await page.locator(named("CartForm")).waitFor();
  await page.click(within("CartForm", button("btnCart")));
  await page.locator(named("CartPayment")).waitFor();
  await page.click(within("CartPayment", button("btnCart")));
  assert.ok((await answer(page, 1)).includes("سيتم ايصال طلبكم"));
  await waitValue(page, within("CartPayment", input("xTrans_id")), number);
  await waitText(page, button("btnCart"), "عربة (0)");
  await page.click(within("CartPayment", button("btnClose")));
  await page.locator(named("CartPayment")).waitFor({ state: "hidden" });
}

test("a customer orders and cancels; staff send the order and print the list (Arabic)", async () => {
  const server = await startServer("[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", undefined, seedWithLayouts);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  try {
    await page.goto(server.url);
    await page.waitForSelector(named("MainForm"));
    await page.click(button("btnCustLog"));
    await page.click(`${named("mnuCustLogin")} .t-mrow`);
    await loginCustomer(page, "mona", "Secret1");
    await waitText(page, named("xLogedin"), "تم دخول العميل :mona");

    await order(page, "ملح", "1");
    await order(page, "سكر", "2");

    // "مشترياتى": both orders; the second cancelled.
    await page.click(button("btnCustLog"));
    await page.click(`${named("mnuMyOrders")} .t-mrow`);
    await page.locator(named("OrderListsEdit")).waitFor();
    await waitText(page, gridCell("OrderListsEdit", 1, 0), "2");
    await page.click(within("OrderListsEdit", button("btnLast")));
    await waitValue(page, within("OrderListsEdit", input("xTrans_id")), "2");
    await clientIdle(page);
    await page.click(within("OrderListsEdit", button("btnDel")));
    assert.equal((await answer(page, 6)).trim(), "سيتم إلغاء السند رقم (2).");
    await waitValue(page, within("OrderListsEdit", input("xOredrSatatus_")), "االغى بواسطة العميل");
    await page.locator(within("OrderListsEdit", named("lblStatus"))).waitFor();
    assert.equal(await page.isDisabled(within("OrderListsEdit", button("btnDel"))), true);

    // The staff: the delivery list from the Sales menu, the waiting order by its state.
    const staff = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    await staff.goto(server.url);
    await loginStaff(staff);
    await openFromMenu(staff, "mSales", "mSales_Deliverylist", "BookCustomersDeliveryList");
    const form = "BookCustomersDeliveryList";
    const states = within(form, `${named("cbOrderStatus")} select`);
    const waiting = (await staff.locator(`${states} option`).allTextContents()).find((t) => t.startsWith("3:"));
    await staff.selectOption(states, { label: waiting });
    await staff.click(within(form, button("btnFind")));
    await waitText(staff, gridCell(form, 0, 0), "1");
    assert.equal(await staff.locator(gridCell(form, 1, 0)).count(), 0);
    await staff.click(within(form, button("UniSpeedButton4")));  // ارسل الى العميل
    await staff.waitForFunction((sel) => !document.querySelector(sel), gridCell(form, 0, 0));
    await staff.click(within(form, button("btnEmpty")));
    await waitText(staff, gridCell(form, 1, 0), "2");
    await staff.click(within(form, button("UniSpeedButton5")));  // طباعة الكل
    const pdf = await shownPdfText(staff, server);
    // The text comes back with lam-alef as the PDF draws it: "ارسل اىل العميل".
    assert.ok(pdf.includes("ارسل"), pdf);
    assert.ok(pdf.includes("االغى بواسطة العميل"), pdf);
    assert.ok(pdf.includes("سند ملغي"), pdf);
    assert.ok(pdf.includes("ملح") && pdf.includes("سكر"), pdf);
    await staff.context().close();
  } finally {
    await context.close();
    await server.stop();
  }
});
