// The item groups tree in an Arabic session, in the real client: build a small tree and
// find a group by a prefix typed with another hamza form.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, launchBrowser, input, button, masterDataTestExe } from "./harness.mjs";

const serverExe = masterDataTestExe;

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const node = (text) => `[data-name="tv"] .t-node:has-text("${text}")`;

async function addGroup(page, addButton, arabic, english) {
  await page.click(button(addButton));
  await page.waitForSelector(`[data-name="pnlEdit"]`, { state: "visible" });
  await page.fill(input("edtName"), arabic);
  await page.fill(input("edtNameE"), english);
  await page.click(button("btnOk"));
  await page.waitForSelector(`[data-name="pnlEdit"]`, { state: "hidden" });
}

test("an Arabic group tree is built and a group is found by a prefix with another hamza", async () => {
  const server = await startServer("[MasterDataTest]\r\nArabic=1\r\n", serverExe);
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  try {
    await page.goto(server.url);
    await page.waitForSelector('[data-name="MasterDataTestForm"]');
    await page.click(button("btnGroups"));
    await page.waitForSelector('[data-name="GroupTree"]');
    assert.equal(await page.textContent(button("btnAddMain")), "إضافة أصل جديد [Shift+F4]");

    await addGroup(page, "btnAddMain", "أغذية", "Food");
    await page.waitForSelector(node("1:0: أغذية"));
    await addGroup(page, "btnAddMain", "مشروبات", "Drinks");
    await page.waitForSelector(node("2:0: مشروبات"));
    await page.click(node("1:0: أغذية"));
    await page.waitForSelector(node("1:0: أغذية") + ".t-selected");
    await addGroup(page, "btnAdd", "إفطار", "Breakfast");
    await page.click(node("1:0: أغذية") + " .t-toggle");
    await page.waitForSelector(node("3:1: إفطار"));

    // "افط" with a bare alef finds "إفطار".
    await page.click(node("2:0: مشروبات"));
    await page.click(button("btnFind"));
    await page.waitForSelector('[data-name="TextPrompt"]');
    await page.fill(input("edtText"), "افط");
    await page.click('[data-name="TextPrompt"] ' + button("btnOk"));
    await page.waitForSelector(node("3:1: إفطار") + ".t-selected");

    // A name already used (the case of Latin letters aside) is refused and stores nothing.
    await page.click(button("btnAddMain"));
    await page.fill(input("edtName"), "مشروبات");
    await page.click(button("btnOk"));
    await page.waitForSelector('text=هذا الاسم مستخدم لمجموعة أخرى.');
    assert.equal(await page.locator('[data-name="tv"] .t-node').count(), 3);
  } finally {
    await page.close();
    await server.stop();
  }
});

test("the store picker lists in the client, and a double click hands the store back", async () => {
  const server = await startServer("[MasterDataTest]\r\nArabic=1\r\n", serverExe);
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  try {
    await page.goto(server.url);
    await page.waitForSelector('[data-name="MasterDataTestForm"]');
    await page.click(button("btnStores"));
    await page.waitForSelector('[data-name="FormSelectStore"] :text("مخزن الفرع")');
    await page.dblclick('[data-name="FormSelectStore"] :text("مخزن الفرع")');
    await page.waitForFunction(() => document.querySelector('[data-name="lblChosen"]')?.textContent === "2 مخزن الفرع");
    assert.equal(await page.locator('[data-name="FormSelectStore"]').count(), 0);
  } finally {
    await page.close();
    await server.stop();
  }
});

test("a customer made in Arabic with a web login comes back with an empty password box", async () => {
  const server = await startServer("[MasterDataTest]\r\nArabic=1\r\n", serverExe);
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  try {
    await page.goto(server.url);
    await page.waitForSelector('[data-name="MasterDataTestForm"]');
    await page.click(button("btnCustomers"));
    await page.waitForSelector('[data-name="CustEdit"]');
    await page.fill(input("xCust_name"), "منى السالم");
    await page.click('[data-name="xEnableLogin"] input');
    await page.waitForSelector('[data-name="pnlLogin"] input:enabled');
    await page.fill(input("xUser_name"), "mona");
    await page.fill(input("xUser_pass"), "Sirr-2024");
    await page.fill(input("xpass"), "Sirr-2024");
    await page.click(button("btnSave"));
    // Saved: the record is browsed again, so Add is enabled and Save is not.
    await page.waitForSelector(`${button("btnAdd")}:enabled`);
    assert.equal(await page.inputValue(input("xCust_Code")), "1");

    // Reopened: a new record first; cancelling it shows the saved customer.
    await page.click(button("btnClose"));
    await page.waitForSelector('[data-name="CustEdit"]', { state: "detached" });
    await page.click(button("btnCustomers"));
    await page.waitForSelector('[data-name="CustEdit"]');
    await page.click(button("btnCancel"));
    await page.waitForFunction(() => document.querySelector('[data-name="xCust_name"] input')?.value === "منى السالم");
    assert.equal(await page.inputValue(input("xUser_name")), "mona");
    assert.equal(await page.inputValue(input("xUser_pass")), "");
    assert.equal(await page.inputValue(input("xpass")), "");
    assert.ok(!(await page.content()).includes("Sirr-2024"));
  } finally {
    await page.close();
    await server.stop();
  }
});
