// A new shop's first day at 1280 x 800 from an empty program folder, in both languages: the
// first start, the administrator's unit, an item sold on the web and a kit whose part is
// added with the mouse, a purchase invoice whose date box and expiry cell show and take
// dates in the session's format (a date typed 30/06/2027 shows 30-06-2027), as every
// document's date box does, and a web customer who names no store at registration and orders
// from the shop's first store. The same day on the database server: firstday_server.test.mjs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  startServer, launchBrowser, input, button, named, gridCell, typeGridCell, openFromMenu, answerBox, loginCustomer,
  within, waitText, waitValue, panelOf,
} from "./harness.mjs";
import { staffLogin, closeWindow, firstUnit, newItem, saveItem, tea, tick, buyTea, documentDates } from "./firstday_walk.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function firstStart(page, arabic) {
  const form = "FirstStart";
  await page.locator(named(form)).waitFor();
  if (arabic) {
    await page.click(within(form, button("btnLanguage")));
    await page.waitForFunction(() => document.querySelector('[data-name="FirstStart"]')?.getAttribute("dir") === "rtl");
  }
  for (const [box, value] of [["XUserName", "boss"], ["XPassword", "Boss pass 1"], ["XConfirm", "Boss pass 1"],
    ["XFirmName", "Noor Trading"], ["XStoreName", "المخزن الرئيسي"], ["XStoreNameE", "Main store"]])
    await page.fill(within(form, input(box)), value);
  await page.click(within(form, button("btnOk")));
  await page.locator(named(form)).waitFor({ state: "hidden" });
}

// The first unit of measure, then tea (sold on the web at 5) and a kit of two teas; the
// kit's part is added with the mouse on its assembly page.
async function itemsOfTheShop(page, arabic) {
  await firstUnit(page);
  await openFromMenu(page, "mItems", "mItems_Items", "ItemEdit");
  await tea(page, arabic);
  await newItem(page, arabic, "KIT", "علبة شاي", "Tea pack");
  await tick(page, "chkIs_asm");
  await saveItem(page);
  await page.click(`${named("pc")} .t-tabbtn:has-text("${arabic ? "الصنف المجمع" : "Item assembly"}")`);
  await page.click(within("ItemEdit", button("btnAdd_db4")));  // a real click: nothing may lie on it
  await typeGridCell(page, "ItemEdit", 0, 0, "TEA", "grid_db4");
  await typeGridCell(page, "ItemEdit", 0, 2, "2", "grid_db4");
  await page.click(within("ItemEdit", button("btnSave_db4")));
  await page.waitForSelector(gridCell("ItemEdit", 0, 1, "grid_db4") + `:has-text("${arabic ? "شاي" : "Tea"}")`);
  await closeWindow(page, "ItemEdit");
}

// A visitor registers without naming a store, logs in, puts tea in the cart (offered up to
// the ten in the shop's store) and orders it.
async function webCustomerOrders(page, arabic) {
  await panelOf(page, "MasterLayOut", arabic ? "شاي" : "Tea").locator("button").click();
  await page.locator(named("CustSecLogin")).waitFor();
  await page.click(within("CustSecLogin", button("btnNewCust")));
  const reg = (name) => within("CustREgEdit", input(name));
  await page.locator(named("CustREgEdit")).waitFor();
  await page.fill(reg("xCust_name"), "سارة علي");
  await page.fill(reg("xPhone_1"), "050-1234567");
  await page.fill(reg("xEMail"), "sara@example.com");
  await page.fill(reg("xUser_name"), "sara");
  await page.fill(reg("xUser_pass"), "Pass-1");
  await page.fill(reg("xConfirm"), "Pass-1");
  await page.click(within("CustREgEdit", button("btnSave")));
  // The registration's own message: any other (a refusal, a failure) is the fault to read.
  assert.match(await answerBox(page, 1), arabic ? /تمت عملية التسجيل/ : /Registration done/);
  await page.locator(named("CustREgEdit")).waitFor({ state: "detached" });

  await panelOf(page, "MasterLayOut", arabic ? "شاي" : "Tea").locator("button").click();
  await loginCustomer(page, "sara", "Pass-1");
  await panelOf(page, "MasterLayOut", arabic ? "شاي" : "Tea").locator("button").click();
  await waitText(page, button("btnCart"), arabic ? "عربة (1)" : "Cart (1)");
  await page.click(button("btnCart"));
  await page.locator(named("CartForm")).waitFor();
  const line = panelOf(page, "CartLayOut", arabic ? "شاي" : "Tea");
  const offered = await line.locator(`${named("_1_TEA_CombQtyType")} option`).allTextContents();
  assert.deepEqual(offered, ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"]);
  await page.click(within("CartForm", button("btnCart")));
  await page.locator(named("CartPayment")).waitFor();
  await page.click(within("CartPayment", button("btnCart")));
  await answerBox(page, 1);
  await waitValue(page, within("CartPayment", input("xTrans_id")), "1");
  await waitText(page, button("btnCart"), arabic ? "عربة (0)" : "Cart (0)");
}

for (const arabic of [false, true]) {
  test(`${arabic ? "Arabic" : "English"}: a new shop's first day, from the first start to a web order`, async () => {
    const server = await startServer("");
    const staff = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await staff.newPage();
    let visitor;
    try {
      await page.goto(server.url);
      await firstStart(page, arabic);
      await staffLogin(page);
      await itemsOfTheShop(page, arabic);
      await buyTea(page);
      await documentDates(page);

      visitor = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const shop = await visitor.newPage();
      await shop.goto(server.url);
      await shop.locator(named("MainForm")).waitFor();
      await webCustomerOrders(shop, arabic);
    } finally {
      await visitor?.close();
      await staff.close();
      await server.stop();
    }
  });
}
