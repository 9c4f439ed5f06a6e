// The till in the real client, in Arabic, from the main menu of the seeded database:
// P.O.S → فاتورة نقاط البيع, "Print invoice" ticked, a remark typed, three barcodes typed at a scanner's
// speed (the second while the first answer is on its way), F11; the browser prints the
// 80 mm receipt once, and the sale, its stock and the terminal's box are stored. The
// receipt options open from the settings screen.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { launchBrowser, button, clientIdle, gridCell as cell, input, named, seedWithLayouts,
  withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const arabicIni = "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n";
let root;
const seedTill = async (folder) => { root = folder; await seedWithLayouts(folder, ["--till"]); };
const sql = (query) => execFileSync("sqlite3", [join(root, "files", "Tallyra.db"), query]).toString().trim();
const valueOf = (page, name) => page.inputValue(`${named("PosInvoice")} ${input(name)}`);

test("Arabic: three barcodes scanned and F11 sell, pay and print the 80 mm receipt", async () => {
  await withSeededStaff(browser, arabicIni, async (page, server) => {
    await page.click(button("btnoperation"));
    await page.click(row("mPOS"));
    await page.click(row("mPOS_POSinvoice"));
    await page.locator(named("PosInvoice")).waitFor();
    await page.waitForFunction(() =>
      document.querySelector('[data-name="PosInvoice"] [data-name="xTrans_ID"] input')?.value === "1");
    await page.check(`${named("PosInvoice")} ${named("chkPrint")} input`);
    await clientIdle(page);

    // The customer's name typed into the remarks first: the line stays ready for the scanner.
    await page.fill(`${named("PosInvoice")} ${input("xRemarks")}`, "علي");
    // The scanner: 5 ms a key and Enter, the next code while the last answer is pending.
    await page.click(cell("PosInvoice", 0, 0));
    for (const code of ["6281000000013", "6281000000020", "6281000000013"]) {
      await page.keyboard.type(code, { delay: 5 });
      await page.keyboard.press("Enter");
    }
    await page.waitForFunction(() =>
      document.querySelector('[data-name="PosInvoice"] [data-name="xItems_cost"] input')?.value === "18");
    await clientIdle(page);
    assert.equal(sql("Select Group_Concat(Item_id) From (Select Item_id From Trans_pos_b Order By Row_id)"), "A3,A2,A3");
    assert.equal(sql("Select Remarks From Trans_pos_a Where Trans_id = 1"), "علي");

    await page.keyboard.press("F11");
    await page.locator(`${named("pdfReceipt")}[data-printed="1"]`).waitFor({ state: "attached" });
    await page.waitForFunction(() =>
      document.querySelector('[data-name="PosInvoice"] [data-name="xTrans_ID"] input')?.value === "2");
    await clientIdle(page);
    assert.equal(await page.getAttribute(named("pdfReceipt"), "data-printed"), "1");
    const src = await page.getAttribute(`${named("pdfReceipt")} iframe`, "src");
    const pdf = (await (await page.request.get(new URL(src, server.url).href)).body()).toString("latin1");
    assert.match(pdf, /\/MediaBox \[ ?0 0 226\.77/);

    assert.equal(sql("Select Amount_Cash || '/' || Net_cost From Trans_pos_a Where Trans_id = 1"), "18/18");
    assert.equal(sql("Select Qty_in - Qty_out From Items_stock Where Store_id = 1 And Item_id = 'A3'"), "23");
    assert.equal(sql("Select End_debits From POS_Cash_ledger Where POS_id = 1"), "18");
    assert.equal(sql("Select Count(*) From POS_Vouchers Where Source_id = 1 And Credits = 18"), "1");
    assert.equal(await valueOf(page, "xItems_cost"), "0");
  }, undefined, seedTill);
});

test("Arabic: the receipt options open from the settings screen", async () => {
  await withSeededStaff(browser, arabicIni, async (page) => {
    await page.click(button("btnoperation"));
    await page.click(row("mTools"));
    await page.click(row("mTools_Options"));
    await page.click(button("btnRecieptOption"));
    await page.locator(named("Reciept_Options")).waitFor();
    // A fresh installation starts on the common 80 mm roll.
    assert.equal(await page.inputValue(`${named("Reciept_Options")} ${input("edWidth")}`), "80");
    await page.fill(`${named("Reciept_Options")} ${input("edWidth")}`, "58");
    await page.click(`${named("Reciept_Options")} ${button("btnSave")}`);
    await page.locator(named("Reciept_Options")).waitFor({ state: "detached" });
    await clientIdle(page);
    assert.equal(sql("Select Setting_value From Settings Where Setting_id = 204"), "58");
  }, undefined, seedTill);
});

test("English: the line just scanned is on screen after many scans", async () => {
  await withSeededStaff(browser, "", async (page) => {
    await page.click(button("btnoperation"));
    await page.click(row("mPOS"));
    await page.click(row("mPOS_POSinvoice"));
    await page.locator(named("PosInvoice")).waitFor();
    await clientIdle(page);
    await page.click(cell("PosInvoice", 0, 0));
    // 22 sugar and 10 candy: all the stock the seed holds of both but three sugar.
    const codes = [...Array(22).fill("6281000000013"), ...Array(10).fill("6281000000020")];
    // Each scan's answer is waited for before the next: on a loaded machine a scan may take
    // seconds, and what is checked here is where the last line is drawn.
    for (const code of codes) {
      await page.keyboard.type(code, { delay: 5 });
      await page.keyboard.press("Enter");
      await clientIdle(page);
    }
    assert.equal(await page.locator('[data-name="PosInvoice"] [data-name="xItems_cost"] input').inputValue(), "188");
    assert.equal(sql("Select Count(*) From Trans_pos_b"), "32");
    // The last line scanned (the 32nd) is drawn inside the grid's visible area.
    const shown = await page.evaluate(() => {
      const view = document.querySelector('[data-name="PosInvoice"] [data-name="G"] .t-gview');
      const last = view?.querySelector('[data-r="31"]');
      if (!view || !last) return "no row 31 drawn";
      const v = view.getBoundingClientRect(), r = last.getBoundingClientRect();
      return r.top >= v.top - 1 && r.bottom <= v.bottom + 1 ? "shown" : `row at ${r.top}-${r.bottom}, view ${v.top}-${v.bottom}`;
    });
    assert.equal(shown, "shown");
  }, undefined, seedTill);
});
