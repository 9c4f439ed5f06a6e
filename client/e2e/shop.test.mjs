// The main page against a seeded database: staff and customer logins, the store picker,
// the language, the search. The first start from an empty program folder is firststart.test.mjs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, launchBrowser, seedDatabase, input, button, named } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const okBox = '[data-name="MessageDlg"] [data-name="btn1"] button';

async function withPage(extraIni, seeded, body) {
  const server = await startServer(extraIni, undefined, seeded ? seedDatabase : null);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  try {
    await page.goto(server.url);
    await page.waitForSelector(named("MainForm"));
    await body(page, context);
  } finally {
    await context.close();
    await server.stop();
  }
}

const waitText = (page, selector, text) =>
  page.waitForFunction(([sel, t]) => document.querySelector(sel)?.textContent === t, [selector, text]);
const sessionCookie = async (context) => (await context.cookies()).map((c) => c.name + "=" + c.value).join(";");

// One try in the open login dialog.
async function tryLogin(page, dialog, name, password) {
  await page.fill(`${named(dialog)} ${input("XUserName")}`, name);
  await page.fill(`${named(dialog)} ${input("XPassword")}`, password);
  await page.click(`${named(dialog)} ${button("btnOk")}`);
}

async function failThreeTimes(page) {
  for (let i = 0; i < 3; ++i) {
    await tryLogin(page, "SecLogin", "ali", "wrong" + i);
    await page.locator(okBox).waitFor();
    await page.click(okBox);
    await page.locator('[data-name="MessageDlg"]').waitFor({ state: "detached" });
  }
  await page.locator(named("SecLogin")).waitFor({ state: "hidden" });
}

test("staff login: three wrong tries close the dialog, then the store picker and a new session id", async () => {
  await withPage("", true, async (page, context) => {
    await page.click(button("btnEmplogin"));
    await page.locator(named("SecLogin")).waitFor();
    await failThreeTimes(page);
    assert.equal(await page.locator(named("xLogedin")).textContent(), "");

    const before = await sessionCookie(context);
    await page.click(button("btnEmplogin"));
    await page.locator(named("SecLogin")).waitFor();
    await tryLogin(page, "SecLogin", "ali", "Secret1");
    await page.locator(named("FormSelectStore")).waitFor();
    await page.click(`${named("FormSelectStore")} ${button("btnOk")}`);
    await waitText(page, `${named("btnCurrStore")} button`, "Main store");
    await waitText(page, named("xLogedin"), "Employee logged in :ali");
    assert.ok(await page.locator(button("btnoperation")).isVisible());
    assert.notEqual(await sessionCookie(context), before, "the session id is renewed at login");
    assert.ok(!(await page.content()).includes("Secret1"));
  });
});

test("the same in Arabic: right to left with Arabic captions", async () => {
  await withPage("[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", true, async (page) => {
    assert.equal(await page.locator(named("MainForm")).getAttribute("dir"), "rtl");
    await waitText(page, `${named("btnEmplogin")} button`, "دخول موظف");
    await page.click(button("btnEmplogin"));
    await page.locator(named("SecLogin")).waitFor();
    await tryLogin(page, "SecLogin", "ali", "Secret1");
    await page.locator(named("FormSelectStore")).waitFor();
    await page.click(`${named("FormSelectStore")} ${button("btnOk")}`);
    await waitText(page, `${named("btnCurrStore")} button`, "المخزن الرئيسي");
    await waitText(page, named("xLogedin"), "تم دخول الموظف  :ali");
  });
});

test("customer login: the menu button, no operations", async () => {
  await withPage("", true, async (page) => {
    await page.click(button("btnCustLog"));
    await page.click(`${named("mnuCustLogin")} .t-mrow`);
    await page.locator(named("CustSecLogin")).waitFor();
    await tryLogin(page, "CustSecLogin", "mona", "Secret1");
    await waitText(page, `${named("btnCustLog")} button`, "Menu ");
    await waitText(page, named("xLogedin"), "Customer logged in :mona");
    assert.equal(await page.locator(button("btnoperation")).isVisible(), false);
  });
});

test("a search with an apostrophe shows its card", async () => {
  await withPage("", true, async (page) => {
    await page.waitForFunction(() => document.body.textContent.includes("Sugar"));
    await page.fill(input("txtSearch"), "men's");
    await page.click(button("UniSpeedButton1"));
    await page.waitForFunction(() => !document.body.textContent.includes("Sugar"));
    assert.ok((await page.locator(named("MasterLayOut")).textContent()).includes("Men's candy"));
  });
});
