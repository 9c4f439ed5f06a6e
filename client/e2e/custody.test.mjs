// The custody staff screens from the main menu of an Arabic session, in the real client: a
// main department and a sub-department, an employee filed under the sub-department, and
// that employee put into a new group through the employee picker.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, withSeededStaff, input, button, named, clientIdle } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const node = (form, text) => `${named(form)} [data-name="Firms"] .t-node:has-text("${text}")`;
const cell = (form, grid, r, c) => `${named(form)} [data-name="${grid}"] [data-r="${r}"] [data-c="${c}"]`;
const field = (form, name) => `${named(form)} ${input(name)}`;
const click = (page, form, name) => page.click(`${named(form)} ${button(name)}`);

async function custody(page, leaf, form) {
  await page.click(button("btnoperation"));
  await page.click(row("mCustody"));
  await page.click(row(leaf));
  await page.locator(named(form)).waitFor();
  assert.equal(await page.locator(named(form)).getAttribute("dir"), "rtl");
}

async function close(page, form) {
  await page.click(`${named(form)} .t-close`);
  await page.locator(named(form)).waitFor({ state: "detached" });
}

test("Arabic: departments, an employee under a sub-department, and his group", async () => {
  await withSeededStaff(browser, "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n", async (page) => {
    assert.equal((await page.locator(row("mCustody")).textContent()).trim(), "العهدة");

    // الاقسام: a main department, then a sub-department of it.
    await custody(page, "mCustody_Departments", "DepTree");
    await click(page, "DepTree", "btn_Main");
    await page.waitForFunction(() => document.querySelector('[data-name="DepTree"] [data-name="xFirm_id"] input')?.value === "01");
    await page.fill(field("DepTree", "xName_a"), "الإدارة العامة");
    await click(page, "DepTree", "btnSave");
    await page.waitForSelector(node("DepTree", "1:الإدارة العامة"));
    await click(page, "DepTree", "btnAdd");
    // The code of a first sub-department of department 1.
    await page.waitForFunction(() => document.querySelector('[data-name="DepTree"] [data-name="xFirm_id"] input')?.value === "11");
    await page.fill(field("DepTree", "xName_a"), "الحسابات");
    await click(page, "DepTree", "btnSave");
    await page.waitForSelector(node("DepTree", "2:الحسابات"));
    await close(page, "DepTree");

    // الموظفين: an employee filed under the sub-department.
    await custody(page, "mCustody_Employees", "EmpList");
    await page.click(node("EmpList", "1:الإدارة العامة") + " .t-toggle");
    await page.click(node("EmpList", "2:الحسابات"));
    await page.waitForSelector(node("EmpList", "2:الحسابات") + ".t-selected");
    // Each new employee is typed once his proposed number shows, and saved.
    for (const [r, name] of [[0, "سالم أحمد"], [1, "خالد"], [2, "منى"], [3, "ريم"]]) {
      await click(page, "EmpList", "btnAdd");
      await page.waitForFunction(
        (n) => document.querySelector('[data-name="EmpList"] [data-name="xEmp_id"] input')?.value === n, String(r + 1));
      await page.fill(field("EmpList", "xName_a"), name);
      await click(page, "EmpList", "btnSave");
      await page.waitForSelector(`${cell("EmpList", "G1", r, 1)}:has-text("${name}")`);
    }
    await close(page, "EmpList");

    // مجموعات الموظفين: a new group, and the employee put into it through the picker.
    await custody(page, "mCustody_EmpGroups", "GroupsList");
    await click(page, "GroupsList", "btnAdd");
    // A double click on a group opens its members: the name is typed after F2, which opens
    // the editor only once the new row's data (its number 0 until the save) is drawn.
    await page.click(cell("GroupsList", "G", 0, 1));
    await clientIdle(page);
    await page.waitForSelector(`${cell("GroupsList", "G", 0, 0)}:has-text("0")`);
    await page.keyboard.press("F2");
    const editor = `${named("GroupsList")} [data-name="G"] .t-geditor`;
    await page.waitForSelector(editor);
    await page.fill(editor, "السائقين");
    await page.press(editor, "Enter");
    await page.waitForSelector(editor, { state: "detached" });
    await click(page, "GroupsList", "btnSave");
    await page.waitForSelector(`${cell("GroupsList", "G", 0, 0)}:has-text("1")`);
    await click(page, "GroupsList", "btn_Add2");
    await page.locator(named("EmpChoose")).waitFor();
    await page.dblclick(`${named("EmpChoose")} :text("سالم أحمد")`);
    await page.locator(named("EmpChoose")).waitFor({ state: "detached" });
    await page.waitForSelector(`${cell("GroupsList", "G2", 0, 1)}:has-text("سالم أحمد")`);

    // The group's members screen: two of the employees without a group chosen with Ctrl.
    await click(page, "GroupsList", "btn_Emps");
    await page.locator(named("GroupEdit")).waitFor();
    await page.click(cell("GroupEdit", "G1", 0, 1));
    await page.click(cell("GroupEdit", "G1", 2, 1), { modifiers: ["Control"] });
    await click(page, "GroupEdit", "btn_Add");
    await page.waitForSelector(`${cell("GroupEdit", "G2", 2, 1)}:has-text("ريم")`);
    assert.equal(await page.textContent(cell("GroupEdit", "G2", 1, 1)), "خالد");
    assert.equal(await page.textContent(cell("GroupEdit", "G1", 0, 1)), "منى");
    assert.equal(await page.locator(`${named("GroupEdit")} [data-name="G1"] [data-r]`).count(), 1);
    assert.equal(await page.locator(named("MessageDlg")).count(), 0);
  });
});
