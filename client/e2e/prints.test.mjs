// Prints in the browser: the customer card, the drivers' list and the sales
// representatives' list, each printed from its screen of the Sales menu, open the report
// window on a PDF that holds the seeded Arabic name.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, named, seedWithLayouts, shownPdfText, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;

test("Arabic: Sales → Customers → Print shows the customer card as a PDF", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    await page.click(button("btnoperation"));
    await page.click(row("mSales"));
    assert.equal((await page.locator(row("mSales_Customers")).textContent()).trim(), "العملاء");
    await page.click(row("mSales_Customers"));
    await page.locator(named("CustEdit")).waitFor();
    // The screen opens on a new customer; cancelling shows the seeded one.
    await page.click(button("btnCancel"));
    await page.waitForFunction(() => document.querySelector('[data-name="xCust_name"] input')?.value === "منى");
    assert.equal((await page.locator(button("btnPrint")).textContent()).trim(), "طباعة");
    await page.click(button("btnPrint"));
    const text = await shownPdfText(page, server);
    assert.ok(text.includes("منى"), text);
    assert.ok(text.includes("بيانات عميل"), text);
  }, undefined, seedWithLayouts);
});

for (const { leaf, caption, form, field, name, title } of [
  { leaf: "mSales_Drivers", caption: "السائقين", form: "DriverEdit", field: "xDriver_name",
    name: "سعيد الغامدي", title: "قوائم السائقين" },
  { leaf: "mSales_Commissary", caption: "المندوبين", form: "CommEdit", field: "xComm_name",
    name: "خالد العمر", title: "مندوبين المبيعات" },
]) {
  test(`Arabic: Sales → ${caption} → Print shows the list as a PDF`, async () => {
    await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
      await page.click(button("btnoperation"));
      await page.click(row("mSales"));
      assert.equal((await page.locator(row(leaf)).textContent()).trim(), caption);
      await page.click(row(leaf));
      await page.locator(named(form)).waitFor();
      await page.click(button("btnCancel"));
      await page.waitForFunction(([f, n]) => document.querySelector(`[data-name="${f}"] input`)?.value === n,
                                 [field, name]);
      await page.click(button("btnPrint"));
      const text = await shownPdfText(page, server);
      assert.ok(text.includes(name), text);
      assert.ok(text.includes(title), text);
    }, undefined, seedWithLayouts);
  });
}
