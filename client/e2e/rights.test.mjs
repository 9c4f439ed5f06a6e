// A right taken away while the screen that needs it is open: the clerk ali is editing a bank
// when the administrator, in a browser of his own on the same server, takes ali's Edit right
// on the banks through Groups & Users and saves. ali's Save is then refused in his language,
// and the bank, opened afresh, still reads as stored.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  launchBrowser, startServer, seedDatabase, loginStaff, input, button, named, answerMessage, clientIdle,
} from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const inForm = (form, selector) => `${named(form)} ${selector}`;

async function choose(page, group, leaf) {
  await page.click(button("btnoperation"));
  await page.click(row(group));
  await page.click(row(leaf));
}

// The banks' list, on its one bank.
async function openBanks(page) {
  await choose(page, "mAccounting", "mAccounting_Banks");
  await page.locator(named("BankEdit")).waitFor();
  // The list opens on a new record: cancelled, it shows the seeded bank.
  await page.click(inForm("BankEdit", button("btnCancel")) + ":enabled");
  await page.waitForFunction(() =>
    document.querySelector('[data-name="BankEdit"] [data-name="xBank_name"] input')?.value !== "");
}

// The seeded administrator (every management flag, no store of his own) logged in: the
// store picker has nothing to offer him and says so.
async function loginAdministrator(page) {
  await page.waitForSelector(named("MainForm"));
  await page.click(button("btnEmplogin"));
  await page.locator(named("SecLogin")).waitFor();
  await page.fill(inForm("SecLogin", input("XUserName")), "admin");
  await page.fill(inForm("SecLogin", input("XPassword")), "Admin pass 1");
  await page.click(inForm("SecLogin", button("btnOk")));
  await answerMessage(page, "btn1");
  await page.locator(button("btnoperation")).waitFor();
}

// The rights grid of the user editor scrolled until the screen's row is drawn; its row number.
async function rightsRow(page, screenName) {
  const grid = inForm("UserDetails", named("G"));
  for (;;) {
    const found = await page.evaluate(([sel, name]) => {
      for (const cell of document.querySelectorAll(`${sel} [data-r] [data-c="0"]`))
        if (cell.textContent.trim() === name) return Number(cell.parentElement.dataset.r);
      return -1;
    }, [grid, screenName]);
    if (found >= 0) return found;
    const moved = await page.evaluate((sel) => {
      const view = document.querySelector(`${sel} .t-gview`);
      const before = view.scrollTop;
      view.scrollTop = before + view.clientHeight - 24;
      return view.scrollTop !== before;
    }, grid);
    if (!moved) throw new Error(`the rights grid has no row "${screenName}"`);
    // The rows now in view drawn with their data.
    await page.waitForFunction((sel) => {
      const view = document.querySelector(`${sel} .t-gview`);
      const top = Math.floor(view.scrollTop / 24);
      const cell = view.querySelector(`[data-r="${top}"] [data-c="0"]`);
      return cell && cell.textContent.trim() !== "";
    }, grid);
  }
}

// Groups & Users → ali → Edit: the screen's Edit right switched off, and the editor saved.
async function takeEditRight(page, screenName) {
  await choose(page, "mUsers", "mUsers_Users");
  await page.locator(named("GroupsUsersSec")).waitFor();
  await page.locator(inForm("GroupsUsersSec", ".t-node > span:not(.t-toggle)"), { hasText: /^3:ali$/ }).click();
  await page.locator(inForm("GroupsUsersSec", button("btnEdit"))).waitFor();
  await clientIdle(page);
  await page.click(inForm("GroupsUsersSec", button("btnEdit")));
  await page.locator(named("UserDetails")).waitFor();
  const r = await rightsRow(page, screenName);
  const editCell = inForm("UserDetails", `${named("G")} [data-r="${r}"] [data-c="3"]`);
  assert.equal((await page.locator(editCell).textContent()).trim(), "✓");
  await page.dblclick(editCell);
  await page.waitForFunction((sel) => document.querySelector(sel)?.textContent.trim() === "", editCell);
  await page.click(inForm("UserDetails", button("btnSave")));
  await page.locator(named("UserDetails")).waitFor({ state: "detached" });
}

async function refusedMidEdit(arabic) {
  const server = await startServer(arabic ? "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n" : "", undefined, seedDatabase);
  const clerkContext = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const adminContext = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  try {
    const clerk = await clerkContext.newPage();
    await clerk.goto(server.url);
    await loginStaff(clerk);
    await clerk.locator(button("btnoperation")).waitFor();
    await openBanks(clerk);
    const stored = await clerk.inputValue(inForm("BankEdit", input("xBank_name")));
    assert.equal(stored, "بنك الرياض");
    await clerk.fill(inForm("BankEdit", input("xBank_name")), "بنك الجزيرة");
    await clerk.press(inForm("BankEdit", input("xBank_name")), "Tab");
    await clerk.locator(inForm("BankEdit", button("btnSave")) + ":enabled").waitFor();

    const admin = await adminContext.newPage();
    await admin.goto(server.url);
    await loginAdministrator(admin);
    await takeEditRight(admin, arabic ? "قوائم البنوك" : "Bank's list");

    await clerk.click(inForm("BankEdit", button("btnSave")));
    assert.equal(await answerMessage(clerk, "btn1"),
                 arabic ? "ليس لديك الصلاحية لعمل هذه الوظيفة" : "You do not have permission to do this task");
    // The edit stays open with what was typed, and nothing of it was written.
    assert.equal(await clerk.inputValue(inForm("BankEdit", input("xBank_name"))), "بنك الجزيرة");
    await clerk.click(inForm("BankEdit", button("btnCancel")));
    await clerk.waitForFunction((v) =>
      document.querySelector('[data-name="BankEdit"] [data-name="xBank_name"] input')?.value === v, stored);
    await clerk.click(inForm("BankEdit", button("btnClose")));
    await clerk.locator(named("BankEdit")).waitFor({ state: "detached" });
    await openBanks(clerk);
    assert.equal(await clerk.inputValue(inForm("BankEdit", input("xBank_name"))), stored);
  } finally {
    await clerkContext.close();
    await adminContext.close();
    await server.stop();
  }
}

test("English: the Edit right taken by the administrator refuses the clerk's save already begun", async () => {
  await refusedMidEdit(false);
});

test("Arabic: the Edit right taken by the administrator refuses the clerk's save already begun", async () => {
  await refusedMidEdit(true);
});
