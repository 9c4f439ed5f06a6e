// The operations menu on the seeded database: the shell's own screens open from it in both
// languages, and a customer's page has no "Operations".
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, launchBrowser, seedDatabase, input, button, named, withSeededStaff } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;

const withStaff = (extraIni, body) => withSeededStaff(browser, extraIni, body);

// Operations → group → leaf.
async function choose(page, group, leaf) {
  await page.click(button("btnoperation"));
  await page.click(row(group));
  await page.click(row(leaf));
}

const caption = (page, form) => page.locator(`${named(form)} .t-caption`).first().textContent();

test("Arabic: Users opens the groups and users manager right to left", async () => {
  await withStaff("[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page) => {
    assert.equal((await page.locator(row("mUsers")).textContent()).trim(), "المستخدمين");
    await choose(page, "mUsers", "mUsers_Users");
    await page.locator(named("GroupsUsersSec")).waitFor();
    assert.equal(await page.locator(named("GroupsUsersSec")).getAttribute("dir"), "rtl");
    assert.equal(await caption(page, "GroupsUsersSec"), "المجموعات والمستخدمين");
  });
});

test("English: Users, then Stores Allowed To users, each opens its screen", async () => {
  await withStaff("", async (page) => {
    await choose(page, "mUsers", "mUsers_Users");
    await page.locator(named("GroupsUsersSec")).waitFor();
    assert.equal(await page.locator(named("GroupsUsersSec")).getAttribute("dir"), "ltr");
    assert.equal(await caption(page, "GroupsUsersSec"), "Groups & Users");
    await page.click(`${named("GroupsUsersSec")} .t-close`);
    await page.locator(named("GroupsUsersSec")).waitFor({ state: "hidden" });

    await choose(page, "mUsers", "mUsers_StoresAllowedTousers");
    await page.locator(named("StoresAllowed")).waitFor();
    assert.equal(await caption(page, "StoresAllowed"), "Stores Allowed for users");
  });
});

test("a customer's page has no Operations", async () => {
  const server = await startServer("", undefined, seedDatabase);
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  try {
    await page.goto(server.url);
    await page.waitForSelector(named("MainForm"));
    assert.equal(await page.locator(button("btnoperation")).isVisible(), false);
    await page.click(button("btnCustLog"));
    await page.click(`${named("mnuCustLogin")} .t-mrow`);
    await page.locator(named("CustSecLogin")).waitFor();
    await page.fill(`${named("CustSecLogin")} ${input("XUserName")}`, "mona");
    await page.fill(`${named("CustSecLogin")} ${input("XPassword")}`, "Secret1");
    await page.click(`${named("CustSecLogin")} ${button("btnOk")}`);
    await page.waitForFunction(() => document.querySelector('[data-name="xLogedin"]')?.textContent === "Customer logged in :mona");
    assert.equal(await page.locator(button("btnoperation")).isVisible(), false);
    assert.equal(await page.locator(row("mUsers")).isVisible(), false);
  } finally {
    await page.close();
    await server.stop();
  }
});
