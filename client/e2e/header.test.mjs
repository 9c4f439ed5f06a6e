// The main page as a staff user sees it: at three window sizes and in both languages every
// header control lies inside the window and none overlaps another; and every leaf of the
// operations menu, opened in both languages, asks for no file the server does not have.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, launchBrowser, seedDatabase, loginStaff, button, named, clientIdle } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
const okBox = '[data-name="MessageDlg"] [data-name="btn1"] button';
const arabicIni = "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n";

// A staff page with its store chosen; every answer of the server is collected.
async function staffPage(server, viewport) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const failures = [];
  page.on("response", (r) => { if (r.status() >= 400) failures.push(`${r.status()} ${r.url()}`); });
  await page.goto(server.url);
  await loginStaff(page);
  await page.locator(button("btnCurrStore")).waitFor();
  return { context, page, failures };
}

const headerControls = ["xLogedin", "btnoperation", "ImgLogo", "xappName", "xFirmName", "btnArabic", "btnCustLog",
  "btnCart", "btnCurrStore", "lblTheme", "ThemeComboBox"];

for (const arabic of [false, true]) {
  test(`${arabic ? "Arabic" : "English"}: the header fits the window at three sizes`, async () => {
    const server = await startServer(arabic ? arabicIni : "", undefined, seedDatabase);
    try {
      for (const viewport of [{ width: 1024, height: 768 }, { width: 1280, height: 800 }, { width: 1920, height: 1080 }]) {
        const { context, page } = await staffPage(server, viewport);
        try {
          const boxes = [];
          for (const name of headerControls) {
            const box = await page.locator(named(name)).first().boundingBox();
            assert.ok(box, `${name} is shown at ${viewport.width}`);
            boxes.push({ name, ...box });
          }
          for (const b of boxes) {
            assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= viewport.width && b.y + b.height <= viewport.height,
              `${b.name} at ${b.x},${b.y} (${b.width}x${b.height}) lies outside ${viewport.width}x${viewport.height}`);
          }
          for (let i = 0; i < boxes.length; ++i)
            for (let j = i + 1; j < boxes.length; ++j) {
              const a = boxes[i], b = boxes[j];
              const overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
              assert.ok(!overlap, `${a.name} overlaps ${b.name} at ${viewport.width}`);
            }
        } finally {
          await context.close();
        }
      }
    } finally {
      await server.stop();
    }
  });
}

// Closes whatever a leaf opened: message boxes and windows, until only the page is left.
async function closeAll(page) {
  for (let round = 0; round < 10; ++round) {
    if (await page.locator(okBox).count()) {
      await page.click(okBox);
      await page.locator(okBox).waitFor({ state: "detached" });
      continue;
    }
    const open = page.locator('[role="dialog"]:visible .t-close:visible');
    if (!(await open.count())) return;
    const before = await page.locator('[role="dialog"]:visible').count();
    await open.last().click();
    await page.waitForFunction((n) => [...document.querySelectorAll('[role="dialog"]')]
      .filter((d) => d.offsetParent !== null).length < n, before);
  }
}

// Leaves that end or restart the session, or change data.
const leavesLeftAlone = new Set(["mItems_Endprogram", "mUsers_Logoff", "mTools_", "mTools_Recalc"]);

for (const arabic of [false, true]) {
  test(`${arabic ? "Arabic" : "English"}: every menu leaf opens without a missing file`, async () => {
    const server = await startServer(arabic ? arabicIni : "", undefined, seedDatabase);
    const { context, page, failures } = await staffPage(server, { width: 1280, height: 900 });
    try {
      const groups = ["mItems", "mPurchases", "mCustody", "mSales", "mPOS", "mAccounting", "mReports", "mTools", "mUsers"];
      let opened = 0;
      for (const group of groups) {
        await page.click(button("btnoperation"));
        await page.click(row(group));
        const leaves = await page.$$eval(`[data-name="${group}"] > ul > li`,
          (els) => els.filter((e) => e.offsetParent !== null).map((e) => e.dataset.name));
        await page.keyboard.press("Escape");
        // A group without leaves is a leaf itself.
        for (const leaf of leaves.length ? leaves : [null]) {
          if (leavesLeftAlone.has(leaf)) continue;
          const wid = await page.getAttribute(named(leaf ?? group), "data-wid");
          const answered = page.waitForResponse((r) => r.url().includes("/ui/event") &&
            (r.request().postData() ?? "").includes(`"id":${wid},`));
          await page.click(button("btnoperation"));
          await page.click(row(group));
          if (leaf) await page.click(row(leaf));
          await answered;
          await clientIdle(page);
          await closeAll(page);
          ++opened;
        }
      }
      assert.ok(opened > 40, `only ${opened} leaves were found`);
      await page.waitForLoadState("networkidle");
      assert.deepEqual(failures, []);
    } finally {
      await context.close();
      await server.stop();
    }
  });
}
