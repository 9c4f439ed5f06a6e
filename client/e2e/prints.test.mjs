// Document prints in the browser: the customer card printed from the customers screen of
// the Sales menu opens the report window on a PDF that holds the customer's Arabic name.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startServer, launchBrowser, seedDatabase, loginStaff, button, named } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;

test("Arabic: Sales → Customers → Print shows the customer card as a PDF", async () => {
  const server = await startServer("[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", undefined, seedDatabase);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  const folder = mkdtempSync(join(tmpdir(), "tallyra-print-"));
  try {
    await page.goto(server.url);
    await loginStaff(page);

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

    const frame = page.locator(`${named("FormUrlView")} iframe[src]`);
    await frame.waitFor({ state: "attached" });
    const src = await frame.getAttribute("src");
    const answer = await page.request.get(new URL(src, server.url).href);
    assert.equal(answer.ok(), true);
    const body = await answer.body();
    assert.equal(body.subarray(0, 5).toString(), "%PDF-");
    const pdf = join(folder, "card.pdf");
    writeFileSync(pdf, body);
    const text = execFileSync("pdftotext", ["-enc", "UTF-8", pdf, "-"]).toString().replace(/[\u202A-\u202E]/g, "");
    assert.ok(text.includes("منى"), text);
    assert.ok(text.includes("بيانات عميل"), text);
  } finally {
    rmSync(folder, { recursive: true, force: true });
    await context.close();
    await server.stop();
  }
});
