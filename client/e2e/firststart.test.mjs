// A new user's first hour, from an empty program folder, in both languages: the first start
// switches to Arabic from its own language button (the main form's lies behind it) and
// creates the database with the firm and its first store, the administrator logs in (with a
// new session id), the store picker offers that store, and a store-bound leaf of the menu
// opens its screen instead of asking for a branch; a purchase invoice saves in that same
// first session; the store screen opens on that store.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, launchBrowser, input, button, named } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const okBox = '[data-name="MessageDlg"] [data-name="btn1"] button';
const sessionCookie = async (context) => (await context.cookies()).find((c) => c.name === "tallyra_sid")?.value;

for (const arabic of [false, true]) {
  test(`${arabic ? "Arabic" : "English"}: first start to an open document leaf`, async () => {
    const server = await startServer("");
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    const fill = (form, box, value) => page.fill(`${named(form)} ${input(box)}`, value);
    try {
      await page.goto(server.url);
      await page.locator(named("FirstStart")).waitFor();
      const dialog = page.locator(named("FirstStart"));
      if (arabic) {
        // The page starts again, the dialog in Arabic.
        await page.click(`${named("FirstStart")} ${button("btnLanguage")}`);
        await page.waitForFunction(() =>
          document.querySelector('[data-name="FirstStart"]')?.getAttribute("dir") === "rtl");
      }
      // Every caption of the dialog in the session's language, drawn in its direction.
      const shown = await dialog.textContent();
      for (const text of arabic
        ? ["بداية التشغيل", "تنشأ قاعدة البيانات الآن", "اسم المستخدم", "كلمة المرور", "تأكيد", "اسم الشركة",
          "اسم المخزن (عربي)", "اسم المخزن (انجليزي)", "موافق"]
        : ["First start", "The database is created now", "User name", "Password", "Confirm", "Firm name",
          "Store name (Arabic)", "Store name (English)", "Ok"])
        assert.ok(shown.includes(text), `${text} in ${shown}`);
      assert.equal(await dialog.getAttribute("dir"), arabic ? "rtl" : "ltr");
      // A store named in neither language is refused, and nothing is created.
      await fill("FirstStart", "XUserName", "boss");
      await fill("FirstStart", "XPassword", "Boss pass 1");
      await fill("FirstStart", "XConfirm", "Boss pass 1");
      await page.click(`${named("FirstStart")} ${button("btnOk")}`);
      await page.locator(okBox).waitFor();
      assert.match(await page.locator(named("MessageDlg")).textContent(),
        arabic ? /اكتب اسم المخزن الأول/ : /Type the first store's name\./);
      await page.click(okBox);
      await fill("FirstStart", "XPassword", "Boss pass 1");
      await fill("FirstStart", "XConfirm", "Boss pass 1");
      await fill("FirstStart", "XFirmName", "Noor Trading");
      await fill("FirstStart", "XStoreName", "المخزن الرئيسي");
      await fill("FirstStart", "XStoreNameE", "Main store");
      await page.click(`${named("FirstStart")} ${button("btnOk")}`);
      await page.locator(named("FirstStart")).waitFor({ state: "hidden" });
      await page.waitForFunction(() => document.querySelector('[data-name="xFirmName"]')?.textContent === "Noor Trading");

      const anonymous = await sessionCookie(context);
      await page.click(button("btnEmplogin"));
      await page.locator(named("SecLogin")).waitFor();
      await fill("SecLogin", "XUserName", "boss");
      await fill("SecLogin", "XPassword", "Boss pass 1");
      await page.click(`${named("SecLogin")} ${button("btnOk")}`);
      await page.locator(named("FormSelectStore")).waitFor();
      const storeName = arabic ? "المخزن الرئيسي" : "Main store";
      await page.locator(`${named("FormSelectStore")} :text("${storeName}")`).first().waitFor();
      await page.click(`${named("FormSelectStore")} ${button("btnOk")}`);
      await page.waitForFunction((name) =>
        document.querySelector('[data-name="btnCurrStore"] button')?.textContent === name, storeName);
      assert.notEqual(await sessionCookie(context), anonymous, "a staff login renews the session id");

      await page.click(button("btnoperation"));
      await page.click(row("mItems"));
      await page.click(row("mItems_Receivingvouchers"));
      await page.locator(named("StockIn")).waitFor();
      assert.equal(await page.locator(named("MessageDlg")).count(), 0, "no question of a branch");

      // A money document saves in this very session: no reload, no new login.
      await page.click(button("btnoperation"));
      await page.click(row("mPurchases"));
      await page.click(row("mPurchases_Vendors"));
      await page.locator(named("VendorEdit")).waitFor();
      await fill("VendorEdit", "xVendor_name", "مورد النور");
      await page.click(`${named("VendorEdit")} ${button("btnSave")}`);
      await page.waitForFunction(() =>
        document.querySelector('[data-name="VendorEdit"] [data-name="xVendor_id"] input')?.value === "1");
      await page.click(`${named("VendorEdit")} ${button("btnClose")}`);
      await page.locator(named("VendorEdit")).waitFor({ state: "detached" });
      await page.click(button("btnoperation"));
      await page.click(row("mPurchases"));
      await page.click(row("mPurchases_Purchaseinvoices"));
      await page.locator(named("PurchaseInvoice")).waitFor();
      await fill("PurchaseInvoice", "xVendor_code", "1");
      await page.press(`${named("PurchaseInvoice")} ${input("xVendor_code")}`, "Tab");
      await page.waitForSelector(`${named("PurchaseInvoice")} ${named("xVendorName")}:has-text("مورد النور")`);
      await page.click(`${named("PurchaseInvoice")} ${button("btnSave")}`);
      await page.waitForFunction(() =>
        document.querySelector('[data-name="PurchaseInvoice"] [data-name="xTrans_id"] input')?.value === "1" ||
        document.querySelector('[data-name="MessageDlg"]'));
      assert.equal(await page.locator(named("MessageDlg")).count(), 0,
        await page.locator(named("MessageDlg")).textContent().catch(() => ""));

      // The store screen opens on the first start's store, not on a blank "Store no. 0".
      await page.click(button("btnoperation"));
      await page.click(row("mItems"));
      await page.click(row("mItems_Stores"));
      await page.locator(named("StoreEdit")).waitFor();
      await page.waitForFunction(() =>
        document.querySelector('[data-name="StoreEdit"] [data-name="xStore_id"] input')?.value === "1");
      assert.equal(await page.inputValue(`${named("StoreEdit")} ${input("xStore_nameE")}`), "Main store");
    } finally {
      await context.close();
      await server.stop();
    }
  });
}
