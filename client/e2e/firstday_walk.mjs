// The steps of a new shop's first day that every installation walks alike, whichever database
// it was started on: the administrator's login, the first unit and an item kept by expiry
// date, a purchase invoice whose date box and expiry cell show and take dates in the
// session's format, and the other document screens' date boxes.
import assert from "node:assert/strict";
import {
  input, button, named, gridCell, typeGridCell, openFromMenu, answerBox, clientIdle, within, waitText, waitValue,
} from "./harness.mjs";

// Today as the session shows dates on a new installation (dd-mm-yyyy).
export const today = () => {
  const d = new Date();
  return `${String(d.getDate()).padStart(2, "0")}-${String(d.getMonth() + 1).padStart(2, "0")}-${d.getFullYear()}`;
};

// The administrator "boss" logs in and takes the store the picker offers (on a database
// without a store, pickStore false, the picker's "No records." is answered instead).
export async function staffLogin(page, pickStore = true) {
  await page.click(button("btnEmplogin"));
  await page.locator(named("SecLogin")).waitFor();
  await page.fill(within("SecLogin", input("XUserName")), "boss");
  await page.fill(within("SecLogin", input("XPassword")), "Boss pass 1");
  await page.click(within("SecLogin", button("btnOk")));
  if (pickStore) {
    await page.locator(named("FormSelectStore")).waitFor();
    await page.click(within("FormSelectStore", button("btnOk")));
  } else {
    await answerBox(page, 1);
  }
  await page.locator(button("btnoperation")).waitFor();
}

// A check box of the item screen ticked (a click the server answers), unless it is already.
export async function tick(page, name) {
  const box = page.locator(within("ItemEdit", `${named(name)} input`));
  if (await box.isChecked()) return;
  await box.click();
  await page.waitForFunction((n) => document.querySelector(`[data-name="ItemEdit"] [data-name="${n}"] input`)?.checked, name);
  await clientIdle(page);
}

export async function closeWindow(page, form) {
  await page.click(within(form, button("btnClose")));
  await page.locator(named(form)).waitFor({ state: "detached" });
}

// The shop's first unit of measure, the piece.
export async function firstUnit(page) {
  await openFromMenu(page, "mItems", "mItems_Units", "ListUnits");
  await page.click(within("ListUnits", button("btnAdd")));
  await typeGridCell(page, "ListUnits", 0, 1, "حبة");
  await typeGridCell(page, "ListUnits", 0, 2, "Piece");
  await page.click(within("ListUnits", button("btnSave")));
  await page.waitForSelector(within("ListUnits", button("btnAdd")) + ":enabled");
  await closeWindow(page, "ListUnits");
}

// A new item begun on the open item screen, in pieces.
export async function newItem(page, arabic, code, nameA, nameE) {
  await page.click(within("ItemEdit", button("btnAdd")));
  await page.waitForSelector(within("ItemEdit", button("btnSave")) + ":enabled");
  await page.fill(within("ItemEdit", input("edtItem_id")), code);
  await page.fill(within("ItemEdit", input("edtName_a")), nameA);
  await page.fill(within("ItemEdit", input("edtName_e")), nameE);
  await page.selectOption(within("ItemEdit", `${named("cbUnit")} select`), { label: arabic ? "حبة" : "Piece" });
}

export async function saveItem(page) {
  await page.click(within("ItemEdit", button("btnSave")));
  await page.waitForSelector(within("ItemEdit", button("btnAdd")) + ":enabled");
  assert.equal(await page.locator(named("MessageDlg")).count(), 0);
}

// Tea, kept by expiry date and sold on the web at 5, saved on the open item screen.
export async function tea(page, arabic) {
  await newItem(page, arabic, "TEA", "شاي", "Tea");
  await tick(page, "chkUse_date");
  await page.click(`${named("pc")} .t-tabbtn:has-text("${arabic ? "بيانات الموقع" : "Site data"}")`);
  await tick(page, "chkVisible");
  await page.fill(within("ItemEdit", input("edtSitePrice")), "5");
  await saveItem(page);
}

// Ten teas bought from the shop's first vendor: the date box shows today, the expiry cell
// shows nothing until a date is typed, takes 30/06/2027 and shows it in the session's format,
// before and after the line is saved.
export async function buyTea(page) {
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
  await clientIdle(page);
  assert.equal((await page.textContent(gridCell(form, 0, expiry))).trim(), "", "an expiry not yet typed shows empty");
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
export async function documentDates(page) {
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
