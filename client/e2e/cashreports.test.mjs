// The cash reports from the report catalogue on the seeded database: in each language every
// one of them opens from its leaf and prints, and the point of sale's cash book opens its
// criteria form from the P.O.S menu; in Arabic the cash book of a period picked
// with the calendar prints March's cash vouchers (a deposit saved without a pay mode among
// them), and the point of sale's cash book prints today's box of ali's terminal at once,
// with what the box holds.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, named, pickDate, reportsTestExe, seedWithLayouts, shownPdfText, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const arabic = "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n";
const withStaff = (body, ini = arabic) =>
  withSeededStaff(browser, ini, body, reportsTestExe, (root) => seedWithLayouts(root, ["--cash"]));

// The open catalogue's leaf of exactly that caption; the last of them, as "Transactions" is
// a leaf of Items and of Accounting.
async function clickLeaf(page, caption) {
  await page.locator(`${named("tv1")} .t-node > span:not(.t-toggle)`, { hasText: new RegExp(`^${caption}$`) }).last().click();
}

// Reports, then the catalogue's leaf.
async function openLeaf(page, caption) {
  await page.click(button("btnoperation"));
  await page.click(`${named("mReports")} > .t-mrow`);
  await page.locator(`${named("tv1")} .t-node`).first().waitFor();
  await clickLeaf(page, caption);
}

test("Arabic: Reports, the cash book of a period picked with the calendar prints", async () => {
  await withStaff(async (page, server) => {
    await openLeaf(page, "يومية الصندوق");
    const form = "Rep435";
    await page.locator(named(form)).waitFor();
    assert.equal(await page.locator(named(form)).getAttribute("dir"), "rtl");
    await page.click(`${named(form)} ${named("CDateRange")} input`);
    await pickDate(page, form, "btnPickDate_a", ["2024", "03", "01"]);
    await pickDate(page, form, "btnPickDate_b", ["2024", "03", "31"]);
    await page.waitForFunction(() => document.querySelector('[data-name="DateRange_b"] input')?.value === "31-03-2024");
    await page.click(`${named(form)} ${button("btnOk")}`);
    const text = await shownPdfText(page, server);
    for (const expected of ["يومية الصندوق", "منى", "إيداع", "125.50", "250.75", "376.25", "2024/03/06"])
      assert.ok(text.includes(expected), `${expected}\n${text}`);
  });
});

test("Arabic: Reports, the point of sale's cash book prints today's box at once", async () => {
  await withStaff(async (page, server) => {
    await openLeaf(page, "يومية صندوق نقاط البيع");
    const text = await shownPdfText(page, server);
    for (const expected of ["يومية صندوق نقاط البيع", "رصيد الصندوق", "52.50"])
      assert.ok(text.includes(expected), `${expected}\n${text}`);
    // No criteria form was shown: the print is the whole answer.
    assert.equal(await page.locator(named("Rep470")).isVisible(), false);
  });
});

// Each report from its leaf: its form's OK (the user daily report with a day picked), or
// the print at once; the PDF shows the report's title.
for (const { language, ini, reports } of [
  { language: "Arabic", ini: arabic,
    reports: [["يومية الصندوق", "Rep435", "يومية الصندوق"], ["الحركات المالية", "Rep436", "الحركات المالية"],
      ["تقرير نهاية اليوم نقاط بيع", "Rep444", "تقرير نهاية اليوم"], ["المبيعات نقاط البيع", "Rep453", "نقاط البيع"],
      ["الايراد اليومى للمستخدم", "Rep454", "اليومى للمستخدم"], ["تقرير نهاية اليوم", "Rep444", "تقرير نهاية اليوم"],
      ["يومية صندوق نقاط البيع", null, "يومية صندوق نقاط البيع"]] },
  { language: "English", ini: "",
    reports: [["Cash book", "Rep435", "Cash book"], ["Transactions", "Rep436", "Financial transactions"],
      ["P.O.S End day report", "Rep444", "Shift report"], ["P.O.S rejection and invoices", "Rep453", "P.O.S sales and returns"],
      ["User Daily Funds Income", "Rep454", "User Daily Funds Income"], ["Shift report", "Rep444", "Shift report"],
      ["P.O.S Cash book", null, "P.O.S Cash book"]] },
]) {
  test(`${language}: every cash and point-of-sale report opens from its leaf and prints`, async () => {
    await withStaff(async (page, server) => {
      await page.click(button("btnoperation"));
      await page.click(`${named("mReports")} > .t-mrow`);
      await page.locator(`${named("tv1")} .t-node`).first().waitFor();
      // The catalogue stays open beneath the forms and the report windows.
      for (const [leaf, form, title] of reports) {
        await clickLeaf(page, leaf);
        if (form) {
          await page.locator(named(form)).waitFor();
          if (form === "Rep454") await pickDate(page, form, "btnPickDate_a", ["2024", "03", "05"]);
          await page.click(`${named(form)} ${button("btnOk")}`);
        }
        const text = await shownPdfText(page, server);
        assert.ok(text.includes(title), `${leaf}: ${text}`);
        await page.click(`${named("FormUrlView")} ${button("btnClose")}`);
        await page.locator(named("FormUrlView")).waitFor({ state: "detached" });
        if (form) {
          await page.click(`${named(form)} ${button("btnCancel")}`);
          await page.locator(named(form)).waitFor({ state: "detached" });
        }
      }
      await page.click(`${named("RepGenric")} ${button("btnClose")}`);
      await page.locator(named("RepGenric")).waitFor({ state: "detached" });

      // P.O.S, the cash book: its criteria form, every terminal and date.
      if (!(await page.locator(`${named("mPOS")} > .t-mrow`).isVisible())) await page.click(button("btnoperation"));
      await page.click(`${named("mPOS")} > .t-mrow`);
      await page.click(`${named("mPOS_POSCashbook")} > .t-mrow`);
      await page.locator(named("Rep470")).waitFor();
      await page.click(`${named("Rep470")} ${button("btnOk")}`);
      const text = await shownPdfText(page, server);
      assert.ok(text.includes(reports.at(-1)[2]) && text.includes("52.50"), text);
    }, ini);
  });
}
