// The document form in the real client, in Arabic: a new voucher, a line typed and a line
// picked with Space, a vendor picked with Space in its code box, a line deleted after the
// question, the banner of a deleted voucher, and no empty header left by closing.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, launchBrowser, input, button, named, documentTestExe } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const cell = (r, c) => `[data-name="DocumentProbe"] [data-name="G"] [data-r="${r}"] [data-c="${c}"]`;
const form = (name) => `[data-name="${name}"]`;

// A cell typed as the user does: a double click opens its editor, Enter stores the text.
async function typeCell(page, r, c, text) {
  await page.dblclick(cell(r, c));
  const editor = `${form("DocumentProbe")} [data-name="G"] .t-geditor`;
  await page.fill(editor, text);
  await page.keyboard.press("Enter");
  await page.waitForSelector(editor, { state: "detached" });
}

async function answerYes(page, text) {
  const box = page.locator(form("MessageDlg"));
  await box.waitFor();
  assert.equal(await box.locator(named("lblText")).textContent(), text);
  await box.locator('[data-name="btn6"] button').click();
  await box.waitFor({ state: "detached" });
}

test("an Arabic voucher from its first line to its deletion, and no empty header after closing", async () => {
  const server = await startServer("[DocumentTest]\r\nArabic=1\r\nShowDeleted=1\r\n", documentTestExe);
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  try {
    await page.goto(server.url);
    await page.waitForSelector(form("DocumentTestForm"));
    await page.click(button("btnProbe"));
    await page.waitForSelector(form("DocumentProbe"));

    // A line typed: three of item A1.
    await page.click(button("btnAdd2"));
    await page.waitForSelector(cell(0, 0));
    await typeCell(page, 0, 0, "A1");
    await typeCell(page, 0, 6, "3");
    await page.click(button("btnSave2"));
    await page.waitForSelector(cell(0, 1) + ':has-text("أرز مصري")');
    assert.equal(await page.inputValue(input("xTrans_ID")), "1");

    // A line picked: Space in the item column opens the item picker.
    await page.click(button("btnAdd2"));
    await page.waitForSelector(cell(1, 0));
    await page.click(cell(1, 0));
    await page.keyboard.press(" ");
    await page.waitForSelector(form("FormSelectItem"));
    await page.fill(`${form("FormSelectItem")} ${input("xName")}`, "بيب");
    await page.press(`${form("FormSelectItem")} ${input("xName")}`, "Tab");
    await page.dblclick(`${form("FormSelectItem")} :text("بيبسي 330")`);
    await page.waitForSelector(form("FormSelectItem"), { state: "detached" });
    await page.waitForSelector(cell(1, 0) + ':has-text("A6")');
    await page.click(button("btnSave2"));
    await page.waitForSelector(cell(1, 1) + ':has-text("بيبسي 330")');

    // Space in the vendor's code box opens the vendor picker.
    await page.click(input("xVendor_code"));
    await page.keyboard.press(" ");
    await page.waitForSelector(form("FormSelectVendor"));
    await page.dblclick(`${form("FormSelectVendor")} :text("شركة عمر")`);
    await page.waitForFunction(() => document.querySelector('[data-name="xVendorName"]')?.textContent === "شركة عمر");
    await page.click(button("btnSave"));
    await page.waitForSelector(`${button("btnAdd")}:enabled`);

    // The first line deleted after its question.
    await page.click(cell(0, 2));
    await page.click(button("btnDel2"));
    await answerYes(page, "هل تريد حذف السجل الحالي :أرز مصري ؟");
    await page.waitForFunction(() => !document.querySelector('[data-name="G"] [data-r="1"]'));
    assert.equal(await page.textContent(cell(0, 1)), "بيبسي 330");

    // The voucher deleted: with deleted documents listed, the banner shows.
    await page.click(button("btnDel"));
    await answerYes(page, "سيتم إلغاء سند رقم (1).");
    await page.waitForSelector(`${form("Status")}:has-text("سند ملغي")`, { state: "visible" });
    assert.equal(await page.locator(`${form("Toolbar2")}.t-disabled`).count(), 1, "no new line on a deleted voucher");

    // A new voucher saved without lines is gone once the form closes.
    await page.click(button("btnAdd"));
    await page.click(button("btnSave"));
    await page.waitForFunction(() => document.querySelector('[data-name="xTrans_ID"] input')?.value === "2");
    await page.click(button("btnClose"));
    await page.waitForSelector(form("DocumentProbe"), { state: "detached" });
    await page.click(button("btnCount"));
    await page.waitForFunction(() => document.querySelector('[data-name="lblCount"]')?.textContent === "1 1");
  } finally {
    await page.close();
    await server.stop();
  }
});
