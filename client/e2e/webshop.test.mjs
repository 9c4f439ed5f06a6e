// The shop in Arabic from the main page: a visitor searches, opens an item's page and adds
// it (the login opens), registers as a new customer, logs in, fills the cart with two
// items, changes a line's unit, removes a line and reads the total.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  startServer, launchBrowser, seedDatabase, input, button, named, loginCustomer, within, waitText, panelOf,
} from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const okBox = '[data-name="MessageDlg"] [data-name="btn1"] button';
// A label of the container whose whole text is the text.
const label = (page, container, text) =>
  page.locator(`${named(container)} .t-label`, { hasText: new RegExp(`^${text}$`) });

async function answerOk(page, text) {
  await page.locator(okBox).waitFor();
  if (text) {
    const shown = await page.locator(named("MessageDlg")).textContent();
    assert.ok(shown.includes(text), shown);
  }
  await page.click(okBox);
  await page.locator(named("MessageDlg")).waitFor({ state: "detached" });
}

const login = loginCustomer;

test("a visitor registers, logs in and fills the cart (Arabic)", async () => {
  const server = await startServer("[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", undefined, seedDatabase);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  try {
    await page.goto(server.url);
    await page.waitForSelector(named("MainForm"));
    assert.equal(await page.locator(named("MainForm")).getAttribute("dir"), "rtl");

    // The search finds salt; its name opens the item page.
    await page.fill(input("txtSearch"), "ملح");
    await page.click(button("UniSpeedButton1"));
    await page.waitForFunction(() => !document.querySelector('[data-name="MasterLayOut"]')?.textContent.includes("سكر"));
    await label(page, "MasterLayOut", "ملح").click();
    await page.locator(named("ItemWebEdit")).waitFor();
    await waitText(page, within("ItemWebEdit", named("Price_")), "حبة : السعر 2 : الضريبة 0   ريال");

    // Adding needs a customer: the login opens, and a new customer registers from it.
    await page.click(within("ItemWebEdit", button("btnCart")));
    await page.locator(named("CustSecLogin")).waitFor();
    await page.click(within("CustSecLogin", button("btnNewCust")));
    const reg = (name) => within("CustREgEdit", input(name));
    await page.locator(named("CustREgEdit")).waitFor();
    // The store first: choosing in a list does not move the focus, and a box's text is
    // taken when the box is left.
    await page.selectOption(within("CustREgEdit", `${named("xStoreN")} select`), { label: "المخزن الرئيسي" });
    await page.fill(reg("xCust_name"), "سارة علي");
    // The box takes digits and "-" only: a letter is refused with a word, which Enter
    // answers, and the box, holding what was typed before it, has the keyboard again.
    await page.locator(reg("xPhone_1")).pressSequentially("050-123a");
    await page.locator(named("MessageDlg")).waitFor();
    await page.keyboard.press("Enter");
    await page.locator(named("MessageDlg")).waitFor({ state: "detached" });
    await page.waitForFunction(() => document.activeElement?.closest('[data-name="xPhone_1"]'));
    await page.keyboard.type("4567");
    assert.equal(await page.inputValue(reg("xPhone_1")), "050-1234567");
    await page.fill(reg("xEMail"), "sara@example.com");
    await page.fill(reg("xUser_name"), "sara");
    await page.fill(reg("xUser_pass"), "Pass-1");
    await page.fill(reg("xConfirm"), "Pass-1");
    await page.click(within("CustREgEdit", button("btnSave")));
    await answerOk(page, "تمت عملية التسجيل");
    await page.locator(named("CustREgEdit")).waitFor({ state: "detached" });

    // The new customer logs in from the item page and adds the salt.
    await page.click(within("ItemWebEdit", button("btnCart")));
    await login(page, "sara", "Pass-1");
    await waitText(page, named("xLogedin"), "تم دخول العميل :sara");
    await page.click(within("ItemWebEdit", button("btnCart")));
    await waitText(page, button("btnCart"), "عربة (1)");
    await page.click(within("ItemWebEdit", button("btnClose")));
    await page.locator(named("ItemWebEdit")).waitFor({ state: "detached" });

    // The sugar from its card.
    await page.fill(input("txtSearch"), "");
    await page.click(button("UniSpeedButton1"));
    await panelOf(page, "MasterLayOut", "سكر").locator("button").click();
    await waitText(page, button("btnCart"), "عربة (2)");

    // The cart: salt by the box of 12 (36 in stock hold 3 boxes), sugar removed.
    await page.click(button("btnCart"));
    await page.locator(named("CartForm")).waitFor();
    await waitText(page, within("CartForm", named("Notes")), "عــربــة التســـوق (2)");
    await waitText(page, within("CartForm", named("lblMainNetCost")), "التكلفة : 6  ريال");
    const saltLine = panelOf(page, "CartLayOut", "ملح");
    await saltLine.locator(`${named("_1_A1_ComboUnitType")} select`).selectOption({ label: "علبة" });
    await waitText(page, within("CartForm", named("_1_A1_lb2")), "24  ريال");
    assert.deepEqual(await saltLine.locator(`${named("_1_A1_CombQtyType")} option`).allTextContents(), ["0", "1", "2", "3"]);
    const sugarLine = panelOf(page, "CartLayOut", "سكر");
    await sugarLine.locator("button").click();
    await waitText(page, button("btnCart"), "عربة (1)");
    await waitText(page, within("CartForm", named("Notes")), "عــربــة التســـوق (1)");
    await waitText(page, within("CartForm", named("lblMainNetCost")), "التكلفة : 24  ريال");
    assert.ok(!(await page.content()).includes("Pass-1"));
  } finally {
    await context.close();
    await server.stop();
  }
});
