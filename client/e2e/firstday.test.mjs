// A new shop's first day at 1280 x 800 from an empty program folder, in both languages: the
// first start, the administrator's unit, an item sold on the web and a kit whose part is
// added with the mouse, a purchase invoice whose date box and expiry cell show and take
// dates in the session's format (a date typed 30/06/2027 shows 30-06-2027) (as every document's date box does), and a web customer who
// names no store at registration and orders from the shop's first store.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  startServer, launchBrowser, input, button, named, gridCell, typeGridCell, openFromMenu, answerBox, clientIdle,
  loginCustomer, within, waitText, waitValue, panelOf,
} from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Today as the session shows dates on a new installation (dd-mm-yyyy).
const today = () => {
  const d = new Date();
  return `${String(d.getDate()).padStart(2, "0")}-${String(d.getMonth() + 1).padStart(2, "0")}-${d.getFullYear()}`;
};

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

async function staffLogin(page) {
  await page.click(button("btnEmplogin"));
  await page.locator(named("SecLogin")).waitFor();
  await page.fill(within("SecLogin", input("XUserName")), "boss");
  await page.fill(within("SecLogin", input("XPassword")), "Boss pass 1");
  await page.click(within("SecLogin", button("btnOk")));
  await page.locator(named("FormSelectStore")).waitFor();
  await page.click(within("FormSelectStore", button("btnOk")));
  await page.locator(button("btnoperation")).waitFor();
}

// A check box of the item screen ticked (a click the server answers), unless it is already.
async function tick(page, name) {
  const box = page.locator(within("ItemEdit", `${named(name)} input`));
  if (await box.isChecked()) return;
  await box.click();
  await page.waitForFunction((n) => document.querySelector(`[data-name="ItemEdit"] [data-name="${n}"] input`)?.checked, name);
  await clientIdle(page);
}

async function closeWindow(page, form) {
  await page.click(within(form, button("btnClose")));
  await page.locator(named(form)).waitFor({ state: "detached" });
}

// The first unit of measure, then tea (sold on the web at 5) and a kit of two teas; the
// kit's part is added with the mouse on its assembly page.
async function itemsOfTheShop(page, arabic) {
  await openFromMenu(page, "mItems", "mItems_Units", "ListUnits");
  await page.click(within("ListUnits", button("btnAdd")));
  await typeGridCell(page, "ListUnits", 0, 1, "حبة");
  await typeGridCell(page, "ListUnits", 0, 2, "Piece");
  await page.click(within("ListUnits", button("btnSave")));
  await page.waitForSelector(within("ListUnits", button("btnAdd")) + ":enabled");
  await closeWindow(page, "ListUnits");

  await openFromMenu(page, "mItems", "mItems_Items", "ItemEdit");
  const unit = arabic ? "حبة" : "Piece";
  const newItem = async (code, nameA, nameE) => {
    await page.click(within("ItemEdit", button("btnAdd")));
    await page.waitForSelector(within("ItemEdit", button("btnSave")) + ":enabled");
    await page.fill(within("ItemEdit", input("edtItem_id")), code);
    await page.fill(within("ItemEdit", input("edtName_a")), nameA);
    await page.fill(within("ItemEdit", input("edtName_e")), nameE);
    await page.selectOption(within("ItemEdit", `${named("cbUnit")} select`), { label: unit });
  };
  const save = async () => {
    await page.click(within("ItemEdit", button("btnSave")));
    await page.waitForSelector(within("ItemEdit", button("btnAdd")) + ":enabled");
    assert.equal(await page.locator(named("MessageDlg")).count(), 0);
  };
  await newItem("TEA", "شاي", "Tea");
  await tick(page, "chkUse_date");  // kept by expiry date
  await page.click(`${named("pc")} .t-tabbtn:has-text("${arabic ? "بيانات الموقع" : "Site data"}")`);
  await tick(page, "chkVisible");
  await page.fill(within("ItemEdit", input("edtSitePrice")), "5");
  await save();

  await newItem("KIT", "علبة شاي", "Tea pack");
  await tick(page, "chkIs_asm");
  await save();
  await page.click(`${named("pc")} .t-tabbtn:has-text("${arabic ? "الصنف المجمع" : "Item assembly"}")`);
  await page.click(within("ItemEdit", button("btnAdd_db4")));  // a real click: nothing may lie on it
  await typeGridCell(page, "ItemEdit", 0, 0, "TEA", "grid_db4");
  await typeGridCell(page, "ItemEdit", 0, 2, "2", "grid_db4");
  await page.click(within("ItemEdit", button("btnSave_db4")));
  await page.waitForSelector(gridCell("ItemEdit", 0, 1, "grid_db4") + `:has-text("${arabic ? "شاي" : "Tea"}")`);
  await closeWindow(page, "ItemEdit");
}

// Ten teas bought: the date box shows today, the expiry cell takes 30/06/2027 and shows it.
async function buyTea(page) {
  await openFromMenu(page, "mPurchases", "mPurchases_Vendors", "VendorEdit");
  await page.fill(within("VendorEdit", input("xVendor_name")), "مورد النور");
  await page.click(within("VendorEdit", button("btnSave")));
  await waitValue(page, within("VendorEdit", input("xVendor_id")), "1");
  await closeWindow(page, "VendorEdit");

  const form = "PurchaseInvoice";
  await openFromMenu(page, "mPurchases", "mPurchases_Purchaseinvoices", form);
  await page.fill(within(form, input("xVendor_code")), "1");
  await page.press(within(form, input("xVendor_code")), "Tab");
  await page.waitForSelector(`${within(form, named("xVendorName"))}:has-text("مورد النور")`);
  assert.equal(await page.inputValue(within(form, input("xTrans_date"))), today());
  await page.click(within(form, button("btnSave")));
  await page.waitForSelector(within(form, button("btnAdd2")) + ":enabled");
  await page.click(within(form, button("btnAdd2")));
  await typeGridCell(page, form, 0, 0, "TEA");
  const headers = await page.$$eval(`${named(form)} [data-name="G"] .t-ghead .t-gcell`, (h) => h.map((x) => x.textContent));
  const expiry = headers.findIndex((h) => /Exp|الانتهاء|الصلاحية/.test(h));
  const qty = headers.findIndex((h) => /^(Qty|الكمية)$/.test(h.trim()));
  const cost = headers.findIndex((h) => /^(Cost|التكلفة)$/.test(h.trim()));
  const batch = headers.findIndex((h) => /Batch|الشحنة|التشغيلة/.test(h));
  assert.ok(expiry >= 0 && qty >= 0 && cost >= 0 && batch >= 0, headers.join("|"));
  await typeGridCell(page, form, 0, batch, "1");
  await typeGridCell(page, form, 0, qty, "10");
  await typeGridCell(page, form, 0, cost, "3");
  await typeGridCell(page, form, 0, expiry, "30/06/2027");
  await waitText(page, gridCell(form, 0, expiry), "30-06-2027");
  await page.click(within(form, button("btnSave2")));
  await page.waitForSelector(`${within(form, button("btnAdd2"))}:enabled, ${named("MessageDlg")}`);
  assert.equal(await page.locator(named("MessageDlg")).count(), 0,
    await page.locator(named("MessageDlg")).textContent().catch(() => ""));
  await clientIdle(page);
  await waitText(page, gridCell(form, 0, expiry), "30-06-2027");
  assert.equal(await page.inputValue(within(form, input("xTrans_date"))), today());
  await closeWindow(page, form);
}

// Every other document screen a new shop opens shows its date box in the same format (the
// till's screens may first ask for the terminal: those are only read when they open).
async function documentDates(page) {
  const read = [];
  for (const [group, leaf, form] of [["mSales", "mSales_Salesinvoices", "SalesInvoice"],
    ["mSales", "mSales_Payments", "CustPay"], ["mPOS", "mPOS_POSinvoice", "PosInvoice"],
    ["mPOS", "mPOS_POSrejectinvoice", "POSReject"]]) {
    await page.click(button("btnoperation"));
    await page.click(`${named(group)} > .t-mrow`);
    await page.click(`${named(leaf)} > .t-mrow`);
    await page.waitForSelector(`${named(form)}, ${named("MessageDlg")}`);
    await clientIdle(page);
    while (await page.locator(named("MessageDlg")).count()) await answerBox(page, 1);
    if (!(await page.locator(named(form)).count())) continue;
    const shown = await page.inputValue(within(form, input("xTrans_date")));
    assert.ok(shown === "" || /^\d\d-\d\d-\d{4}$/.test(shown), `${form}: ${shown}`);
    read.push(form);
    await page.click(`[role="dialog"]${named(form)} .t-title .t-close`);
    await page.locator(named(form)).waitFor({ state: "detached" });
  }
  assert.ok(read.includes("SalesInvoice") && read.includes("CustPay"), read.join());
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
  await answerBox(page, 1);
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
