// Asset movements from the main menu of an Arabic session, in the real client: Custody →
// تسليم اصل hands the seeded asset to an employee through both pickers and prints the
// voucher as a PDF; استلام اصل then takes it back, and بيانات اصل shows it available.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, withSeededStaff, seedWithLayouts, shownPdfText, input, button, named, clientIdle }
  from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const field = (form, name) => `${named(form)} ${input(name)}`;

async function custody(page, leaf, caption, form) {
  await page.click(button("btnoperation"));
  await page.click(row("mCustody"));
  assert.equal((await page.locator(row(leaf)).textContent()).trim(), caption);
  await page.click(row(leaf));
  await page.locator(named(form)).waitFor();
  assert.equal(await page.locator(named(form)).getAttribute("dir"), "rtl");
  await clientIdle(page);
}

async function pick(page, picker, text) {
  await page.locator(named(picker)).waitFor();
  await page.dblclick(`${named(picker)} :text("${text}")`);
  await page.locator(named(picker)).waitFor({ state: "detached" });
  await clientIdle(page);
}

async function close(page, form) {
  await page.click(`${named(form)} .t-close`);
  await page.locator(named(form)).waitFor({ state: "detached" });
}

test("Arabic: تسليم اصل checks the asset out and prints it; استلام اصل checks it in", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    // The check-out screen opens on a new check-out.
    await custody(page, "mCustody_Assetcheckout", "تسليم اصل", "Assetcheckout");
    await page.click(`${named("Assetcheckout")} ${button("btnAsset")}`);
    await pick(page, "AssetSelect", "حاسب محمول");
    await page.click(`${named("Assetcheckout")} ${button("btnEmp")}`);
    await pick(page, "EmpChoose", "سالم أحمد");
    assert.equal(await page.inputValue(field("Assetcheckout", "xEmp_Name")), "سالم أحمد");
    await page.fill(field("Assetcheckout", "xDate_out"), "20240301");
    await page.press(field("Assetcheckout", "xDate_out"), "Tab");
    await clientIdle(page);
    await page.click(`${named("Assetcheckout")} ${button("btnSave")}`);
    // Saved: the check-out has its number.
    await page.waitForFunction(
      () => document.querySelector('[data-name="Assetcheckout"] [data-name="xTrans_id"] input')?.value === "1");
    assert.equal(await page.locator(named("MessageDlg")).count(), 0);
    await page.click(`${named("Assetcheckout")} ${button("btnPrint")}`);
    const text = await shownPdfText(page, server);
    assert.ok(text.includes("حاسب محمول"), text);
    assert.ok(text.includes("سالم أحمد"), text);
    await page.click(`${named("FormUrlView")} .t-close`);
    await page.locator(named("FormUrlView")).waitFor({ state: "detached" });
    await close(page, "Assetcheckout");

    // The check-in screen: the date, the confirmation naming the asset, and the save.
    await custody(page, "mCustody_Assetcheckin", "استلام اصل", "Assetcheckin");
    await page.fill(field("Assetcheckin", "xDate_in"), "20240305");
    await page.press(field("Assetcheckin", "xDate_in"), "Tab");
    await clientIdle(page);
    await page.click(`${named("Assetcheckin")} ${button("btnSave")}`);
    const box = page.locator(named("MessageDlg")).filter({ hasText: "سيتم استلام الاصل (حاسب محمول)" });
    await box.waitFor();
    await box.locator("button", { hasText: "نعم" }).click();
    await box.waitFor({ state: "detached" });
    await clientIdle(page);
    await page.waitForFunction(
      () => document.querySelector('[data-name="Assetcheckin"] [data-name="xDate_in"] input')?.disabled === true);
    assert.equal(await page.locator(named("MessageDlg")).count(), 0);
    await close(page, "Assetcheckin");

    // The asset master shows it available again.
    await custody(page, "mCustody_Assetsdetails", "بيانات اصل", "AsseTEdit");
    await page.waitForSelector(`${named("AsseTEdit")} ${named("lblStatusName")}:has-text("متاح")`);
    assert.equal((await page.textContent(`${named("AsseTEdit")} ${named("lblStatusName")}`)).trim(), "متاح");
  }, undefined, (root) => seedWithLayouts(root, ["--custody"]));
});
