// The custody reports and the asset classes from the main menu, in the real client: the
// custody report catalogue opens from Custody → Reports and a double click on the
// depreciation table shows it as a PDF (Arabic and English), and Custody → Classes adds a
// class in an Arabic session.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, named, seedWithLayouts, shownPdfText, withSeededStaff, clientIdle } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const arabic = "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n";

async function custody(page, leaf, form, dir) {
  await page.click(button("btnoperation"));
  await page.click(row("mCustody"));
  await page.click(row(leaf));
  await page.locator(named(form)).waitFor();
  assert.equal(await page.locator(named(form)).getAttribute("dir"), dir);
}

for (const { language, ini, dir, reports, leaf, title } of [
  { language: "Arabic", ini: arabic, dir: "rtl", reports: "التقارير", leaf: "جدول الاهلاك", title: "القيمة الحالية" },
  { language: "English", ini: "", dir: "ltr", reports: "Reports", leaf: "Asset table report", title: "Current value" },
]) {
  test(`${language}: Custody → ${reports}, a double click on the depreciation table shows the PDF`, async () => {
    await withSeededStaff(browser, ini, async (page, server) => {
      await page.click(button("btnoperation"));
      await page.click(row("mCustody"));
      assert.equal((await page.locator(row("mCustody_Reports")).textContent()).trim(), reports);
      await page.click(row("mCustody_Reports"));
      await page.locator(named("CustodyRepGenric")).waitFor();
      assert.equal(await page.locator(named("CustodyRepGenric")).getAttribute("dir"), dir);
      await page.dblclick(`${named("tv1")} .t-node:has-text("${leaf}")`);
      const text = await shownPdfText(page, server);
      assert.ok(text.includes("حاسب محمول"), text);
      assert.ok(text.includes(title), text);
      assert.ok(text.includes("3,000.00"), text);
    }, undefined, seedWithLayouts);
  });
}

test("Arabic: Custody → تصنيف الأصول adds a class", async () => {
  await withSeededStaff(browser, arabic, async (page) => {
    await page.click(button("btnoperation"));
    await page.click(row("mCustody"));
    assert.equal((await page.locator(row("mCustody_Classes")).textContent()).trim(), "تصنيف الأصول");
    await custody(page, "mCustody_Classes", "List05", "rtl");
    await page.click(`${named("List05")} ${button("btnAdd")}`);
    const cell = (r, c) => `${named("List05")} [data-name="G"] [data-r="${r}"] [data-c="${c}"]`;
    // F2 opens the editor only once the new row's data (its number 0 until the save) is drawn.
    await page.click(cell(0, 1));
    await clientIdle(page);
    await page.waitForSelector(`${cell(0, 0)}:has-text("0")`);
    await page.keyboard.press("F2");
    const editor = `${named("List05")} [data-name="G"] .t-geditor`;
    await page.waitForSelector(editor);
    await page.fill(editor, "أثاث مكتبي");
    await page.press(editor, "Enter");
    await page.waitForSelector(editor, { state: "detached" });
    await page.click(`${named("List05")} ${button("btnSave")}`);
    // Saved: numbered 1, the one name in both columns.
    await page.waitForSelector(`${cell(0, 0)}:has-text("1")`);
    await page.waitForSelector(`${cell(0, 2)}:has-text("أثاث مكتبي")`);
  });
});
