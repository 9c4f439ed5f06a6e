// The report catalogue, criteria reports and the bank card, from the main menu on the
// seeded database, in both languages: Reports opens the catalogue with only the reports
// that are built, a click on a leaf runs it (a criteria report's leaf opens its form, the
// area tree's prints the tree), the current stock prints from its criteria form,
// Accounting → Banks → Print shows the bank card as a PDF, and the vendor, customer, order
// and offer reports print from their leaves; in Arabic, the sales and returns of a period
// picked with the calendar print, a store that is not the user's is refused, and the
// customer's statement is built with the customer picker and the calendar.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, button, input, named, pickDate, reportsTestExe, seedWithLayouts, shownPdfText, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const okBox = '[data-name="MessageDlg"] [data-name="btn1"] button';

const withStaff = (extraIni, body) => withSeededStaff(browser, extraIni, body, reportsTestExe, seedWithLayouts);

// The nodes' texts, without their open and close marks.
const nodes = (page) => page.locator(`${named("tv1")} .t-node > span:not(.t-toggle)`).allTextContents();

for (const { language, ini, dir, tree, group, probe, areas, bank, title, stock, stockTitle, item } of [
  { language: "Arabic", ini: "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", dir: "rtl",
    tree: ["الأصناف", "قوائم الأصناف", "أرصدة الأصناف بالمستودع", "أستاذ الأصناف الشهري", "حركة صنف",
      "تقرير السندات", "حركات الأصناف", "الاصناف البونص", "الاصناف منتهية الصلاحية",
      "تحويلات الاصناف", "المشتريات", "طلبات الشراء",
      "المشتريات والمرتجعات", "الفواتير المعلقة مشتريات", "قوائم الموردين", "أرصدة الموردين", "كشف حساب مورد",
      "أستاذ الموردين الشهري", "سندات الموردين المالية", "المبيعات", "قوائم السائقين", "المدن والمناطق",
      "عروض الأسعار", "المبيعات والمرتجعات", "الفواتير المعلقة مبيعات", "قوائم العملاء", "أرصدة العملاء",
      "اعمار الديون", "كشف حساب عميل", "سندات العملاء المالية", "أستاذ العملاء الشهري", "مندوبين المبيعات",
      "مبيعات مندوب", "متحصلات مندوب خلال فترة", "نقاط البيع", "يومية صندوق نقاط البيع",
      "تقرير نهاية اليوم نقاط بيع", "المبيعات نقاط البيع", "الماليات", "يومية الصندوق", "الحركات المالية",
      "تقارير المستخدم", "الايراد اليومى للمستخدم", "تقرير نهاية اليوم"],
    group: "تقارير المستخدم", probe: "تحويلات الاصناف",
    areas: "المدن والمناطق", bank: "بنك الرياض", title: "بيانات بنك", stock: "أرصدة الأصناف بالمستودع",
    stockTitle: "المخزن الرئيسي", item: "ملح" },
  { language: "English", ini: "", dir: "ltr",
    tree: ["Items", "Items list", "Items' stock", "Items' monthly ledger", "Item transactions",
      "Additions & Outlays", "Transactions", "Bonus items", "Expired items",
      "Items Transfer", "Purchases", "Purchase Orders", "Purchases & rejections",
      "Postponed purchase invoices", "Vendors list", "Vendors balance", "Vendor transactions", "Vendors' ledger",
      "Vendors' vouchers", "Sales", "Drivers' list", "Areas", "Sales offers", "Sales & rejections",
      "Postponed sales invoices", "Customers' list", "Customers' balance", "Debt ages", "Customer transactions",
      "Customers' vouchers", "Customers' ledger", "Commissary list", "Commissary Sales", "Commissary collections", "POS",
      "P.O.S Cash book", "P.O.S End day report", "P.O.S rejection and invoices", "Accounting", "Cash book",
      "Transactions", "User Reports", "User Daily Funds Income", "Shift report"],
    group: "User Reports", probe: "Items Transfer",
    areas: "Areas", bank: "Riyad Bank", title: "Bank details", stock: "Items' stock", stockTitle: "Main store",
    item: "Salt" },
]) {
  test(`${language}: Reports opens the catalogue of the built reports and a leaf runs its entry`, async () => {
    await withStaff(ini, async (page, server) => {
      await page.click(button("btnoperation"));
      await page.click(row("mReports"));
      await page.locator(named("RepGenric")).waitFor();
      assert.equal(await page.locator(named("RepGenric")).getAttribute("dir"), dir);
      await page.locator(`${named("tv1")} .t-node`).first().waitFor();
      assert.deepEqual((await nodes(page)).map((t) => t.trim()), tree);

      await page.click(`${named("tv1")} .t-node:has-text("${probe}")`);
      await page.locator(named("Rep472")).waitFor();
      await page.click(`${named("Rep472")} ${button("btnCancel")}`);
      await page.locator(named("Rep472")).waitFor({ state: "detached" });

      // A group runs nothing; Escape closes the catalogue.
      await page.click(`${named("tv1")} .t-node:has-text("${group}")`);
      await page.locator(`${named("tv1")} .t-node.t-selected:has-text("${group}")`).waitFor();
      await page.keyboard.press("Escape");
      await page.locator(named("RepGenric")).waitFor({ state: "detached" });
      assert.equal(await page.locator(named("MessageDlg")).count(), 0);

      // A list prints at once from its leaf: the area tree.
      if (!(await page.locator(row("mReports")).isVisible())) await page.click(button("btnoperation"));
      await page.click(row("mReports"));
      await page.click(`${named("tv1")} .t-node:has-text("${areas}")`);
      const text = await shownPdfText(page, server);
      assert.ok(text.includes("الرياض"), text);
    });
  });

  test(`${language}: Reports, the items' stock, OK shows the store's stock`, async () => {
    await withStaff(ini, async (page, server) => {
      await page.click(button("btnoperation"));
      await page.click(row("mReports"));
      await page.locator(`${named("tv1")} .t-node`).first().waitFor();
      await page.click(`${named("tv1")} .t-node:has-text("${stock}")`);
      await page.locator(named("Rep406")).waitFor();
      assert.equal(await page.locator(named("Rep406")).getAttribute("dir"), dir);
      assert.equal(await page.inputValue(`${named("Rep406")} ${input("F1")}`), "1");
      await page.click(`${named("Rep406")} ${button("btnOk")}`);
      const text = await shownPdfText(page, server);
      assert.ok(text.includes(stockTitle), text);
      assert.ok(text.includes(item), text);
      // The report window over the form closes, and the form is there again.
      await page.click(`${named("FormUrlView")} ${button("btnClose")}`);
      await page.locator(named("FormUrlView")).waitFor({ state: "detached" });
      await page.click(`${named("Rep406")} ${button("btnCancel")}`);
      await page.locator(named("Rep406")).waitFor({ state: "detached" });
    });
  });

  test(`${language}: Accounting, Banks, Print shows the bank card`, async () => {
    await withStaff(ini, async (page, server) => {
      await page.click(button("btnoperation"));
      await page.click(row("mAccounting"));
      await page.click(row("mAccounting_Banks"));
      await page.locator(named("BankEdit")).waitFor();
      await page.click(button("btnCancel"));
      await page.waitForFunction(() => document.querySelector('[data-name="xBank_Code"] input')?.value === "RB");
      await page.click(button("btnPrint"));
      const text = await shownPdfText(page, server);
      assert.ok(text.includes(title), text);
      assert.ok(text.includes(bank), text);
      assert.ok(text.includes("011-4455"), text);
    });
  });
}

// Every report of the vendors, customers, orders and offers opens from its leaf and prints
// its title; the statements with a party's code and a period typed.
for (const { language, ini, dates, reports } of [
  { language: "Arabic", ini: "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", dates: ["2024-03-01", "2024-03-31"],
    reports: [["طلبات الشراء", "Rep419", "طلبات الشراء"], ["قوائم الموردين", "Rep417", "قوائم الموردين"],
      ["أرصدة الموردين", "Rep425", "أرصدة الموردين"], ["كشف حساب مورد", "Rep423", "كشف حساب مورد", "V1"],
      ["أستاذ الموردين الشهري", "Rep424", "أستاذ الموردين الشهري"],
      ["سندات الموردين المالية", "Rep426", "سندات الموردين المالية"], ["عروض الأسعار", "Rep429", "عروض"],
      ["قوائم العملاء", "Rep428", "قوائم"], ["كشف حساب عميل", "Rep430", "كشف حساب عميل", "15"],
      ["أستاذ العملاء الشهري", "Rep431", "الشهري"]] },
  { language: "English", ini: "", dates: ["01-03-2024", "31-03-2024"],
    reports: [["Purchase Orders", "Rep419", "Purchase orders"], ["Vendors list", "Rep417", "Vendors' list"],
      ["Vendors balance", "Rep425", "Vendors' balance"], ["Vendor transactions", "Rep423", "Vendors transactions", "V1"],
      ["Vendors' ledger", "Rep424", "Vendors' ledger"], ["Vendors' vouchers", "Rep426", "Vendors' vouchers"],
      ["Sales offers", "Rep429", "Sales offers"], ["Customers' list", "Rep428", "Customers' list"],
      ["Customer transactions", "Rep430", "Customer transactions", "15"], ["Customers' ledger", "Rep431", "Customers' ledger"]] },
]) {
  test(`${language}: the vendor, customer, order and offer reports open from the catalogue and print`, async () => {
    await withStaff(ini, async (page, server) => {
      await page.click(button("btnoperation"));
      await page.click(row("mReports"));
      await page.locator(`${named("tv1")} .t-node`).first().waitFor();
      for (const [leaf, form, title, party] of reports) {
        await page.click(`${named("tv1")} .t-node:has-text("${leaf}")`);
        await page.locator(named(form)).waitFor();
        if (party) {
          await page.fill(`${named(form)} ${input(form === "Rep423" ? "VendorCode" : "CustCode")}`, party);
          await page.fill(`${named(form)} ${input("DateRange_a")}`, dates[0]);
          await page.fill(`${named(form)} ${input("DateRange_b")}`, dates[1]);
          await page.press(`${named(form)} ${input("DateRange_b")}`, "Tab");
        }
        await page.click(`${named(form)} ${button("btnOk")}`);
        const text = await shownPdfText(page, server);
        assert.ok(text.includes(title), `${form}: ${text}`);
        await page.click(`${named("FormUrlView")} ${button("btnClose")}`);
        await page.locator(named("FormUrlView")).waitFor({ state: "detached" });
        await page.click(`${named(form)} ${button("btnCancel")}`);
        await page.locator(named(form)).waitFor({ state: "detached" });
      }
    });
  });
}

test("Arabic: Reports, sales and returns of a period picked with the calendar print; another store is refused", async () => {
  await withStaff("[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    await page.click(button("btnoperation"));
    await page.click(row("mReports"));
    await page.locator(`${named("tv1")} .t-node`).first().waitFor();
    await page.locator(`${named("tv1")} .t-node > span:not(.t-toggle)`, { hasText: /^المبيعات والمرتجعات$/ }).click();
    const form = "Rep432";
    await page.locator(named(form)).waitFor();
    assert.equal(await page.locator(named(form)).getAttribute("dir"), "rtl");
    await page.click(`${named(form)} ${named("C3")} input`);
    await pickDate(page, form, "btnPickDate_a", ["2024", "03", "01"]);
    await pickDate(page, form, "btnPickDate_b", ["2024", "03", "31"]);
    // An Arabic session shows dates in its own date format too.
    await page.waitForFunction(() => document.querySelector('[data-name="DateRange_b"] input')?.value === "31-03-2024");
    await page.click(`${named(form)} ${button("btnOk")}`);
    const text = await shownPdfText(page, server);
    for (const expected of ["المبيعات والمرتجعات", "المخزن الرئيسي", "منى", "125.50", "2024/03/05"])
      assert.ok(text.includes(expected), `${expected}\n${text}`);
    await page.click(`${named("FormUrlView")} ${button("btnClose")}`);
    await page.locator(named("FormUrlView")).waitFor({ state: "detached" });

    // Store 2 is not ali's: refused, and nothing is shown.
    await page.fill(`${named(form)} ${input("F1")}`, "2");
    await page.click(`${named(form)} ${button("btnOk")}`);
    await page.locator(okBox).waitFor();
    assert.ok((await page.locator(named("MessageDlg")).textContent()).includes("المستودع 2 ليس من مستودعاتك."));
    await page.click(okBox);
    await page.locator(named("MessageDlg")).waitFor({ state: "detached" });
    assert.equal(await page.locator(named("FormUrlView")).count(), 0);
  });
});

test("Arabic: Reports → the customer's statement: a customer picked, two dates from the calendar, OK shows the opening and running balances", async () => {
  await withStaff("[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page, server) => {
    await page.click(button("btnoperation"));
    await page.click(row("mReports"));
    await page.click(`${named("tv1")} .t-node:has-text("كشف حساب عميل")`);
    const form = named("Rep430");
    await page.locator(form).waitFor();
    await page.click(`${form} ${button("B1")}`);
    await page.locator(named("FormSelectCust")).waitFor();
    await page.dblclick(`${named("FormSelectCust")} :text("منى")`);
    await page.locator(named("FormSelectCust")).waitFor({ state: "detached" });
    await page.waitForFunction(() => document.querySelector('[data-name="CustName"] input')?.value === "منى");
    for (const [pick, edit, day] of [["btnPickDate_a", "DateRange_a", "01"], ["btnPickDate_b", "DateRange_b", "31"]]) {
      await pickDate(page, "Rep430", pick, ["2024", "03", day]);
      await page.waitForFunction(([e, d]) => document.querySelector(`[data-name="${e}"] input`)?.value === `${d}-03-2024`,
                                 [edit, day]);
    }
    await page.click(`${form} ${button("btnOk")}`);
    const text = await shownPdfText(page, server);
    // (pdftotext reads lam-alef ligatures back in the wrong order: the captions chosen have none.)
    for (const expected of ["كشف حساب عميل", "منى", "الرصيد الختامي", "500.00", "125.50", "625.50", "1,250.75",
      "1,876.25", "2,000.00", "123.75", "تسوية لعميل"])
      assert.ok(text.includes(expected), `${expected}: ${text}`);
  });
});
