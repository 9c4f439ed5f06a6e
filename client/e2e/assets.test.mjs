// The asset master from the main menu of an Arabic session, in the real client: Custody →
// بيانات اصل, a new straight-line asset saved and its schedule shown, then a PDF attached
// to it and previewed in the document window.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, withSeededStaff, input, button, named, clientIdle } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const form = (name) => named("AsseTEdit") + " " + name;
const cell = (grid, r, c) => form(`[data-name="${grid}"] [data-r="${r}"] [data-c="${c}"]`);
const tab = (caption) => form(`${named("Pages")} .t-tabbtn:has-text("${caption}")`);

async function type(page, name, text) {
  await page.fill(form(input(name)), text);
  await page.press(form(input(name)), "Tab");
  await clientIdle(page);
}

async function confirmBox(page, text) {
  const box = page.locator(named("MessageDlg")).filter({ hasText: text });
  await box.waitFor();
  await box.locator("button").first().click();
  await box.waitFor({ state: "detached" });
}

test("Arabic: Custody → بيانات اصل saves an asset with its schedule and previews a PDF", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page) => {
    await page.click(button("btnoperation"));
    await page.click(row("mCustody"));
    assert.equal((await page.locator(row("mCustody_Assetsdetails")).textContent()).trim(), "بيانات اصل");
    await page.click(row("mCustody_Assetsdetails"));
    await page.locator(named("AsseTEdit")).waitFor();
    assert.equal(await page.locator(named("AsseTEdit")).getAttribute("dir"), "rtl");

    // A new asset: description, location, and on the depreciation page a straight line.
    await page.click(form(button("btnAdd")));
    await clientIdle(page);
    await type(page, "xAsset_name", "طابعة ليزر");
    await page.selectOption(form(`${named("cmbLocation")} select`), { label: "المبنى الرئيسي" });
    await clientIdle(page);
    await page.click(tab("الإهلاك"));
    await clientIdle(page);
    await page.selectOption(form(`${named("cmbDep_method")} select`), { label: "قسط ثابت" });
    await clientIdle(page);
    await type(page, "xValue_start", "1000");
    await type(page, "xLife_count", "3");
    await type(page, "xDep_date", "20240115");
    await page.click(form(button("btnSave")));
    // The schedule: three yearly rows, the last one taking what is left and ending at 0.
    await page.waitForSelector(`${cell("G3", 2, 0)}:has-text("3")`);
    assert.match(await page.textContent(cell("G3", 0, 2)), /333[.,]3333/);
    assert.match(await page.textContent(cell("G3", 2, 2)), /333[.,]3334/);
    assert.match((await page.textContent(cell("G3", 2, 4))).trim(), /^0([.,]0+)?$/);
    assert.equal(await page.locator(named("MessageDlg")).count(), 0);

    // A PDF attached to the asset, then shown.
    await page.click(tab("المستندات"));
    await clientIdle(page);
    await page.click(form(button("btnDocAddCurrent")));
    await page.locator(form(named("upDoc"))).waitFor();
    await page.setInputFiles(form(`${named("upDoc")} input[type=file]`), {
      name: "Contract.pdf", mimeType: "application/pdf",
      buffer: Buffer.from("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n"),
    });
    await confirmBox(page, "تم التحميل بنجاح");
    await page.waitForSelector(`${cell("GDocs", 0, 1)}:has-text("(1)")`);
    await page.click(form(button("btnCopyDoc")));
    await confirmBox(page, "تم نسخ الملف");
    await page.locator(`${named("FastReportShow")} iframe[src]`).waitFor();
  });
});
