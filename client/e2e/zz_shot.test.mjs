import { test } from "node:test";
import { launchBrowser, button, named, seedWithLayouts, withSeededStaff } from "./harness.mjs";
const row = (name) => `${named(name)} > .t-mrow`;
test("shots", async () => {
  const browser = await launchBrowser();
  for (const [lang, ini] of [["en", ""], ["ar", "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n"]]) {
    await withSeededStaff(browser, ini, async (page) => {
      for (const [leaf, form] of [["mItems_Receivingvouchers", "StockIn"], ["mItems_Transfervouchers", "StockTransfer"]]) {
        await page.click(button("btnoperation"));
        await page.click(row("mItems"));
        await page.click(row(leaf));
        await page.locator(named(form)).waitFor();
        await page.click(`${named(form)} ${button("btnAdd2")}`);
        await page.screenshot({ path: `/tmp/shot-${lang}-${form}.png` });
        await page.click(`${named(form)} ${button("btnCancel2")}`);
        await page.click(`${named(form)} ${button("btnClose")}`);
        await page.locator(named(form)).waitFor({ state: "detached" });
      }
    }, undefined, seedWithLayouts);
  }
  await browser.close();
});
