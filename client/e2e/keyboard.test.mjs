// A clerk's day by keyboard alone, in English and in Arabic, on the seeded database with a
// till (the keys sent as a keyboard sends them): the login and its store list; a purchase
// invoice from the operations menu, its header read in the screen's direction, the item
// picker left with Escape, its date, batch and expiry typed in Arabic-Indic digits,
// a quantity in Persian digits, one pasted as "1,200" and one typed "2.5" into a box of whole
// numbers (refused, with a word); a sales invoice; a till sale paid in cash whose next scan
// goes into the next sale; the sale's return through "Prior" and "Item Reject"; the report
// window closed with Escape. Every saved row is read back from the database.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { launchBrowser, named, seedWithLayouts, startServer, clientIdle } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const arabicDigits = (s) => s.replace(/\d/g, (d) => String.fromCharCode(0x0660 + Number(d)));
const persianDigits = (s) => s.replace(/\d/g, (d) => String.fromCharCode(0x06f0 + Number(d)));

let root;
const sql = (query) => execFileSync("sqlite3", [join(root, "files", "Tallyra.db"), query]).toString().trim();
// The seeded shop with a till, salt kept by expiry date.
async function seedShop(folder) {
  root = folder;
  await seedWithLayouts(folder, ["--till", "--payments"]);
  sql("Update Items Set Use_date = 1 Where Item_id = 'A1'");
}

// The control (its data-name) that has the keyboard, and its window's.
const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return {
    control: a?.closest("[data-name]")?.getAttribute("data-name") ?? "",
    form: a?.closest('[role="dialog"], [role="main"]')?.getAttribute("data-name") ?? "",
    tag: a?.tagName ?? "",
    row: a?.closest(".t-mrow") ? a.closest("li")?.getAttribute("data-name") ?? "" : "",
  };
});
const waitFocus = (page, control) => page.waitForFunction((c) =>
  document.activeElement?.closest("[data-name]")?.getAttribute("data-name") === c, control);

// Tab (Shift+Tab with back) until the named control has the keyboard.
async function tabTo(page, control, back = false) {
  for (let i = 0; i < 60; ++i) {
    if ((await focused(page)).control === control) return;
    await page.keyboard.press(back ? "Shift+Tab" : "Tab");
  }
  const told = await page.locator(`${named("MessageDlg")} ${named("lblText")}`).allTextContents();
  assert.fail(`Tab never reached ${control}; the keyboard is on ${JSON.stringify(await focused(page))} ${told}`);
}

// Down the open menu list until its row named `item` has the keyboard.
async function arrowTo(page, item) {
  for (let i = 0; i < 40; ++i) {
    if ((await focused(page)).row === item) return;
    await page.keyboard.press("ArrowDown");
  }
  assert.fail(`the menu never reached ${item}`);
}

// Operations → group → leaf, by keyboard; the screen opens with the keyboard in it.
async function openByMenu(page, arabic, group, leaf, form) {
  await tabTo(page, "btnoperation");
  await page.keyboard.press("Enter");
  await arrowTo(page, group);
  await page.keyboard.press(arabic ? "ArrowLeft" : "ArrowRight");
  await arrowTo(page, leaf);
  await page.keyboard.press("Enter");
  await page.locator(named(form)).waitFor();
  await clientIdle(page);
  await page.waitForFunction((f) => document.activeElement?.closest('[role="dialog"]')?.getAttribute("data-name") === f, form);
}

// The message box now shown, answered with Enter; its text.
async function answerWithEnter(page) {
  const box = page.locator(named("MessageDlg"));
  await box.waitFor();
  const text = (await box.locator(named("lblText")).textContent()).trim();
  const shown = await box.elementHandle();
  await page.keyboard.press("Enter");
  await page.waitForFunction((el) => !el.isConnected, shown);
  await clientIdle(page);
  return text;
}

// The index of a grid's column by its title (English or Arabic).
async function column(page, form, ...titles) {
  const heads = await page.$$eval(`${named(form)} [data-name="G"] .t-ghead .t-gcell`, (h) => h.map((x) => x.textContent.trim()));
  const at = heads.findIndex((h) => titles.includes(h));
  assert.ok(at >= 0, `${titles} among ${heads.join("|")}`);
  return at;
}

// Moves the grid's cursor along the current row to a column, with the arrow keys.
async function cellTo(page, form, arabic, col) {
  // The column the client holds (its drawing follows on the next frame).
  const current = () => page.evaluate((f) => {
    const id = Number(document.querySelector(`[data-name="${f}"] [data-name="G"]`)?.dataset.wid);
    return window.tallyra.widgets.get(id)?.props.col ?? -1;
  }, form);
  for (let i = 0; i < 30; ++i) {
    const at = await current();
    if (at === col) return;
    await page.keyboard.press((at < col) !== arabic ? "ArrowRight" : "ArrowLeft");
  }
  const told = await page.locator(`${named("MessageDlg")} ${named("lblText")}`).allTextContents();
  assert.fail(`the cursor never reached column ${col}: ${JSON.stringify(await focused(page))} ${told}`);
}

// Text typed key by key, as a keyboard sends it. An Arabic keyboard's digits are key-downs
// of their own, which Playwright's keyboard does not know (its type inserts them without a
// key): they are sent as the browser's own key events, as an Arabic keyboard sends them.
const cdpOf = new WeakMap();
async function typeKeys(page, text) {
  for (const ch of text) {
    if (/^[\x20-\x7e]$/.test(ch)) {
      await page.keyboard.press(ch);
      continue;
    }
    if (!cdpOf.has(page)) cdpOf.set(page, await page.context().newCDPSession(page));
    const cdp = cdpOf.get(page);
    await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: ch, text: ch, unmodifiedText: ch });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: ch });
  }
}

// A cell's text typed as the keyboard types it, then Enter.
async function typeCell(page, text) {
  await typeKeys(page, text);
  await page.keyboard.press("Enter");
  await clientIdle(page);
}

const cellText = (page, form, r, c) =>
  page.textContent(`${named(form)} [data-name="G"] [data-r="${r}"] [data-c="${c}"]`).then((t) => t.trim());
const boxValue = (page, form, box) => page.inputValue(`${named(form)} [data-name="${box}"] input`);
const waitBox = (page, form, box, value) => page.waitForFunction(([f, b, v]) =>
  document.querySelector(`[data-name="${f}"] [data-name="${b}"] input`)?.value === v, [form, box, value]);

// Tab back to the lines' "Add" and Enter: the keyboard goes to the new line's first cell.
async function newLine(page, back = true) {
  await tabTo(page, "btnAdd2", back);
  await page.keyboard.press("Enter");
  await waitFocus(page, "G");
  await clientIdle(page);
}

// F12, as "Save [F12]" says: the line is saved.
async function saveByF12(page, form) {
  await page.keyboard.press("F12");
  await page.waitForSelector(`${named(form)} ${named("btnAdd2")} button:enabled`);
  await clientIdle(page);
}

async function login(page) {
  await page.locator(named("MainForm")).waitFor();
  await tabTo(page, "btnEmplogin");
  await page.keyboard.press("Enter");
  await page.locator(named("SecLogin")).waitFor();
  await waitFocus(page, "XUserName");
  await page.keyboard.type("ali");
  await page.keyboard.press("Tab");
  await page.keyboard.type("Secret1");
  await page.keyboard.press("Enter");
  // The store list takes the keyboard, and Enter is its OK.
  await page.locator(named("FormSelectStore")).waitFor();
  await page.waitForFunction(() => document.activeElement?.closest('[role="dialog"]')?.getAttribute("data-name") === "FormSelectStore");
  await page.keyboard.press("Enter");
  await page.locator(named("FormSelectStore")).waitFor({ state: "detached" });
  await page.locator(`${named("btnoperation")} button`).waitFor();
  await clientIdle(page);
}

async function purchase(page, arabic) {
  const form = "PurchaseInvoice";
  await openByMenu(page, arabic, "mPurchases", "mPurchases_Purchaseinvoices", form);
  // The header read in the screen's direction: the date after the store, the vendor after
  // the book number; read-only boxes are passed over.
  assert.equal((await focused(page)).control, "xStore_id");
  const order = [];
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.press("Tab");
    order.push((await focused(page)).control);
  }
  assert.deepEqual(order, ["cbStore", "xTrans_date", "btnPickDate", "xBook_Id", "xVendor_code", "btnPick"]);
  // From the remarks Tab goes on to the lines, not up into the totals beside the header: the
  // totals' boxes come after the lines they total.
  await tabTo(page, "xRemarks");
  const onward = [];
  for (let i = 0; i < 60 && !onward.includes("xDisc_a"); ++i) {
    await page.keyboard.press("Tab");
    onward.push((await focused(page)).control);
  }
  assert.ok(onward.includes("btnAdd2") && onward.indexOf("btnAdd2") < onward.indexOf("xDisc_a"), onward.join(" > "));
  // Today's date typed again in Arabic-Indic digits.
  await tabTo(page, "xTrans_date", true);
  const today = await boxValue(page, form, "xTrans_date");
  await page.keyboard.press("Control+A");
  await typeKeys(page, arabicDigits(today));
  await tabTo(page, "xVendor_code");
  await page.keyboard.type("V7");
  await page.keyboard.press("Tab");
  await page.waitForSelector(`${named(form)} ${named("xVendorName")}:has-text("${arabic ? "مورد الشرق" : "East Supplies"}")`);
  assert.equal(await boxValue(page, form, "xTrans_date"), today);

  // Add: the header is saved and the keyboard goes to the new line's first cell.
  await newLine(page, false);
  const number = Number(await boxValue(page, form, "xTrans_id"));
  assert.ok(number > 0);
  const qty = await column(page, form, "Qty", "الكمية");
  const batch = await column(page, form, "Batch no.", "رقم الشحنة", "Batch", "رقم التشغيلة");
  const expiry = await column(page, form, "Exp. date", "تاريخ الانتهاء", "تاريخ الصلاحية");
  const cost = await column(page, form, "Cost", "التكلفة");

  // Space opens the item picker with the keyboard in it; Escape closes it and the keyboard is
  // back in the line.
  await page.keyboard.press(" ");
  await page.locator(named("FormSelectItem")).waitFor();
  await page.waitForFunction(() => document.activeElement?.closest('[role="dialog"]')?.getAttribute("data-name") === "FormSelectItem");
  await page.keyboard.press("Escape");
  await page.locator(named("FormSelectItem")).waitFor({ state: "detached" });
  await clientIdle(page);
  await waitFocus(page, "G");

  // Salt, kept by expiry date: batch ٣, expiry ٣٠-٠٦-٢٠٢٧, 12 in Persian digits, cost 2.
  await typeCell(page, "A1");
  await cellTo(page, form, arabic, batch);
  await typeCell(page, arabicDigits("3"));
  await cellTo(page, form, arabic, expiry);
  await typeCell(page, arabicDigits("30-06-2027"));
  await cellTo(page, form, arabic, qty);
  await typeCell(page, persianDigits("12"));
  await cellTo(page, form, arabic, cost);
  // The cost typed and F12 pressed while the cell's editor is still open: the line is saved
  // with what the editor holds.
  await typeKeys(page, arabicDigits("2"));
  assert.equal(await cellText(page, form, 0, qty), "12");
  await saveByF12(page, form);
  assert.equal(sql(`Select Qty || '/' || Batch_id || '/' || Exp_date || '/' || printf('%g', Cost) From Trans_b Where Trans_type = 5 And Trans_id = ${number} And Item_id = 'A1'`),
    "12/3/20270630/2");

  // Sugar, 1,200 pasted.
  await newLine(page);
  await typeCell(page, "A3");
  await cellTo(page, form, arabic, qty);
  await page.evaluate(() => navigator.clipboard.writeText("1,200"));
  await page.keyboard.press("F2");  // the cell's editor
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Control+V");
  await page.keyboard.press("Enter");
  await clientIdle(page);
  assert.equal(await cellText(page, form, 1, qty), "1200");
  await saveByF12(page, form);

  // Candy, "2.5" typed into the whole quantity: the point is refused with a word, the keys
  // after it are not taken for digits, and the quantity is typed again.
  await newLine(page);
  await typeCell(page, "A2");
  await cellTo(page, form, arabic, qty);
  await typeKeys(page, "2.5");
  const told = await answerWithEnter(page);
  assert.ok(told.includes(arabic ? "الأعداد الصحيحة" : "whole numbers"), told);
  // Back in the cell's editor, which holds what was typed before the point.
  await page.waitForFunction((f) => document.activeElement?.matches(`[data-name="${f}"] .t-geditor`), form);
  assert.equal(await page.evaluate(() => document.activeElement.value), "2");
  await page.keyboard.press("Control+A");
  await typeCell(page, "3");
  await saveByF12(page, form);
  assert.equal(sql(`Select Group_Concat(Item_id || ':' || Qty, ' ') From (Select Item_id, Qty From Trans_b Where Trans_type = 5 And Trans_id = ${number} Order By Row_id)`),
    "A1:12 A3:1200 A2:3");
  assert.equal(sql(`Select Trans_date From Trans_a Where Trans_type = 5 And Trans_id = ${number}`),
    today.split("-").reverse().join(""));

  // Print, then Escape closes the report window; the keyboard is back in the invoice.
  await tabTo(page, "btnPrint");
  await page.keyboard.press("Enter");
  await page.locator(named("FormUrlView")).waitFor();
  await page.locator(`${named("FormUrlView")} iframe[src]`).waitFor();
  await clientIdle(page);
  await page.keyboard.press("Escape");
  await page.locator(named("FormUrlView")).waitFor({ state: "detached" });
  await clientIdle(page);
  assert.equal((await focused(page)).form, form);
  await tabTo(page, "btnClose");
  await page.keyboard.press("Enter");
  await page.locator(named(form)).waitFor({ state: "detached" });
  await clientIdle(page);
}

async function sale(page, arabic) {
  const form = "SalesInvoice";
  await openByMenu(page, arabic, "mSales", "mSales_Salesinvoices", form);
  await tabTo(page, "xCust_Code");
  await typeKeys(page, "15");  // a code, not a number: typed as it is kept
  await page.keyboard.press("Tab");
  await page.waitForSelector(`${named(form)} ${named("xCust_name")} input:not([value=""])`).catch(() => {});
  await newLine(page, false);
  const number = Number(await boxValue(page, form, "xTrans_ID").catch(() => boxValue(page, form, "xTrans_id")));
  const qty = await column(page, form, "Qty", "الكمية");
  await typeCell(page, "A3");
  await cellTo(page, form, arabic, qty);
  // F12 while the quantity's editor is still open saves what it holds.
  await typeKeys(page, arabicDigits("4"));
  await saveByF12(page, form);
  assert.equal(sql(`Select printf('%g', Qty) From Trans_b Where Trans_type = 7 And Trans_id = ${number} And Item_id = 'A3'`), "4");
  assert.equal(await cellText(page, form, 0, qty), "4");
  // A second line saved, then deleted with Ctrl+Del; a third added and dropped with Ctrl+Z.
  await newLine(page);
  await typeCell(page, "A2");
  await cellTo(page, form, arabic, qty);
  await typeCell(page, arabicDigits("1"));
  await saveByF12(page, form);
  assert.equal(sql(`Select Count(*) From Trans_b Where Trans_type = 7 And Trans_id = ${number}`), "2");
  await page.keyboard.press("Control+Delete");  // "Delete [Ctrl+Del]"
  await page.waitForFunction((f) => !document.querySelector(`[data-name="${f}"] [data-name="G"] [data-r="1"]`), form);
  await clientIdle(page);
  await newLine(page);
  await page.keyboard.press("Control+z");  // "Cancel [Ctrl+Z]"
  await page.waitForFunction((f) => !document.querySelector(`[data-name="${f}"] [data-name="G"] [data-r="1"]`), form);
  await clientIdle(page);
  assert.equal(sql(`Select Group_Concat(Item_id || ':' || Qty) From Trans_b Where Trans_type = 7 And Trans_id = ${number}`), "A3:4");
  await tabTo(page, "btnClose");
  await page.keyboard.press("Enter");
  await page.locator(named(form)).waitFor({ state: "detached" });
  await clientIdle(page);
}

async function till(page, arabic) {
  const form = "PosInvoice";
  await openByMenu(page, arabic, "mPOS", "mPOS_POSinvoice", form);
  // The till opens at its scan box.
  await waitFocus(page, "G");
  const first = Number(await boxValue(page, form, "xTrans_ID"));
  for (let i = 0; i < 2; ++i) {
    await page.keyboard.type("6281000000020", { delay: 5 });
    await page.keyboard.press("Enter");
  }
  await waitBox(page, form, "xItems_cost", "20");
  await clientIdle(page);
  // The cash typed in Arabic-Indic digits and Enter: paid, and the next customer's first scan
  // goes into the next sale.
  await page.keyboard.press("F8");
  await waitFocus(page, "xAmount_Cash");
  await typeKeys(page, arabicDigits("50"));
  await page.keyboard.press("Enter");
  await waitBox(page, form, "xTrans_ID", String(first + 1));
  await waitFocus(page, "G");
  await page.keyboard.type("6281000000013", { delay: 5 });
  await page.keyboard.press("Enter");
  await waitBox(page, form, "xItems_cost", "4");
  await clientIdle(page);
  assert.equal(sql(`Select Amount_Cash || '/' || Net_cost From Trans_pos_a Where Trans_type = 7 And Trans_id = ${first}`), "20/20");
  assert.equal(sql(`Select Count(*) From Trans_pos_b Where Trans_type = 7 And Trans_id = ${first + 1}`), "1");

  // Back to the paid sale by Tab to "Prior" and Enter; "Item Reject" by Tab and Space.
  await tabTo(page, "btnPrior");
  await page.keyboard.press("Enter");
  await waitBox(page, form, "xTrans_ID", String(first));
  await clientIdle(page);
  await tabTo(page, "btnReject");
  await page.keyboard.press(" ");
  await page.locator(named("POSReject")).waitFor();
  await clientIdle(page);
  // The return's line picker opens with the keyboard in it: Space chooses the line.
  await tabTo(page, "btnAdd2");
  await page.keyboard.press("Enter");
  await page.locator(named("SalesSelectPOSItem")).waitFor();
  await page.waitForFunction(() => document.activeElement?.closest('[role="dialog"]')?.getAttribute("data-name") === "SalesSelectPOSItem");
  await clientIdle(page);
  await page.keyboard.press(" ");
  await page.locator(named("SalesSelectPOSItem")).waitFor({ state: "detached" });
  await clientIdle(page);
  await waitFocus(page, "G");
  const qty = await column(page, "POSReject", "Qty", "الكمية");
  await cellTo(page, "POSReject", arabic, qty);
  await typeCell(page, arabicDigits("1"));
  await page.keyboard.press("F12");
  await waitBox(page, "POSReject", "xNet_cost", "10");
  await clientIdle(page);
  assert.equal(sql(`Select Sum(Qty_in) From Trans_pos_b Where Trans_type = 7 And Trans_id = ${first}`), "1");
  assert.equal(sql(`Select Sum(Qty_in) From Trans_pos_b Where Trans_type = 8`), "1");
}

for (const arabic of [false, true]) {
  test(`${arabic ? "Arabic" : "English"}: a purchase, a sale and a till sale with its return, by keyboard alone`, async () => {
    const server = await startServer(arabic ? "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n" : "", undefined, seedShop);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
    const page = await context.newPage();
    try {
      await page.goto(server.url);
      await login(page);
      await purchase(page, arabic);
      await sale(page, arabic);
      await till(page, arabic);
    } finally {
      await context.close();
      await server.stop();
    }
  });
}
