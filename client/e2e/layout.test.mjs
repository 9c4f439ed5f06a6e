// Every screen the operations menu reaches, in both languages at 1280 x 800 on the seeded
// database with a till: no control lies outside its form or the page, no caption is cut (its
// text wider than its box, a toolbar button showing its picture without the caption its
// neighbours show, a grid's column title wider than its column) and no tab is without one;
// on every page of its page controls no control covers another and a click at a button's
// centre (and at the front window's close cross) reaches it. A leaf that answers with a
// message instead of a screen is checked the same way. The connection wizard is walked the
// same way, page by page and choice by choice (its server database page only with a database
// server to test on, TALLYRA_PG), and so are the windows before the menu: the first start,
// the logins and the store picker.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser, button, named, input, within, withSeededStaff, clientIdle, startServer, clusterKeywords,
  clusterServerName, seedDatabase } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const row = (name) => `${named(name)} > .t-mrow`;
// Leaves that leave the page or the session, or ask to rebuild the stock.
const skipped = new Set(["mItems_Endprogram", "mTools_", "mTools_RecalculateItemsstockandledger", "mUsers_Logoff"]);

// The shown windows' names (forms and message boxes), front last.
const shownWindows = (page) => page.evaluate(() =>
  Array.from(document.querySelectorAll('[role="dialog"]'))
    .filter((el) => el.offsetParent !== null || getComputedStyle(el).position === "fixed")
    .filter((el) => getComputedStyle(el).display !== "none" && el.getBoundingClientRect().width > 0)
    .map((el) => el.getAttribute("data-name")));

// What is wrong with one window: controls outside its body or the page, captions cut.
const faultsOf = (page, name) => page.evaluate((formName) => {
  const form = document.querySelector(`[role="dialog"][data-name="${formName}"]`);
  if (!form) return [];
  const faults = [];
  const body = form.querySelector(".t-body").getBoundingClientRect();
  const page = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
  const visible = (el) => {
    for (let e = el; e && e !== form; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (s.display === "none" || s.visibility === "hidden" || e.hidden) return false;
    }
    const r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
  };
  // Inside a scrolled box a control may lie beyond the view: the box scrolls to it.
  const scrolled = (el) => {
    for (let e = el.parentElement; e && e !== form; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (/(auto|scroll)/.test(s.overflowX + s.overflowY)) return true;
    }
    return false;
  };
  // A caption needs `spare` pixels of its box to spare: another machine's fonts may draw
  // the same text a few pixels wider. Its drawn lines (text and picture) are measured
  // against the box less its padding; a text that wraps at will (a label's paragraph) is
  // cut only when it overflows its box.
  const spare = 3;
  const tight = (box) => {
    const s = getComputedStyle(box);
    if (/^(pre-wrap|pre-line|break-spaces)$/.test(s.whiteSpace) || box.clientWidth === 0)
      return box.scrollWidth > box.clientWidth + 1;
    const range = document.createRange();
    range.selectNodeContents(box);
    const room = box.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
    return range.getBoundingClientRect().width + spare > room;
  };
  const outside = (r, box) => r.left < box.left - 1 || r.top < box.top - 1 || r.right > box.right + 1 || r.bottom > box.bottom + 1;
  for (const el of form.querySelectorAll(".t-body [data-name]")) {
    if (!visible(el) || scrolled(el)) continue;
    const r = el.getBoundingClientRect();
    const id = el.getAttribute("data-name");
    if (outside(r, body)) faults.push(`${id} lies outside the form`);
    else if (outside(r, page)) faults.push(`${id} lies outside the page`);
    // A caption is the text of a button, a label or a check box.
    const captioned = el.matches("button") ? el : el.querySelector(":scope > button, :scope > label, :scope > span") ?? el;
    const own = Array.from(captioned.childNodes).some((n) => n.nodeType === 3 && n.textContent.trim());
    if ((el.querySelector(":scope > button") || own) && !el.querySelector("input, textarea, select, .t-grow")) {
      const target = el.querySelector(":scope > button") ?? captioned;
      if (target.textContent.trim() && getComputedStyle(target).overflowX !== "visible" && tight(target))
        faults.push(`${id}: "${target.textContent.trim()}" is cut`);
      // A button too narrow for its caption beside its picture shows the picture alone: in a
      // toolbar whose other buttons show their captions, its caption is cut ("Prior" showing
      // only its arrow). A toolbar of pictures alone is drawn so on purpose.
      else if (target.classList.contains("t-iconly") && target.textContent.trim() &&
        Array.from(el.parentElement.querySelectorAll(":scope > .t-button > button"))
          .some((b) => b.querySelector("img") && !b.classList.contains("t-iconly") && b.textContent.trim() && visible(b)))
        faults.push(`${id}: "${target.textContent.trim()}" shows only its picture`);
    }
    // A grid's column titles: each whole in its column.
    for (const cell of el.matches(".t-grid") ? el.querySelectorAll(":scope > .t-ghead .t-gcell") : []) {
      if (!visible(cell) || !cell.textContent.trim()) continue;
      if (cell.scrollWidth > cell.clientWidth + 1 || tight(cell))
        faults.push(`${id}: the title "${cell.textContent.trim()}" is cut`);
    }
  }
  // A choice drawn past its radio group's frame lies on whatever is below the group.
  for (const set of form.querySelectorAll(".t-body .t-radio fieldset")) {
    if (!visible(set)) continue;
    const frame = set.getBoundingClientRect();
    const out = Array.from(set.querySelectorAll("label")).find((l) => visible(l) && outside(l.getBoundingClientRect(), frame));
    if (out) faults.push(`${set.parentElement.getAttribute("data-name")}: "${out.textContent.trim()}" lies outside its group`);
  }
  // A tab shown with no caption reads as an empty header.
  for (const tab of form.querySelectorAll(".t-body .t-strip > .t-tabbtn"))
    if (visible(tab) && !tab.textContent.trim())
      faults.push(`${tab.parentElement.parentElement.getAttribute("data-name")} shows a tab without a caption`);
  const f = form.getBoundingClientRect();
  if (outside(f, page)) faults.push(`the window lies outside the page`);
  return faults.map((x) => `${formName}: ${x}`);
}, name);

// What lies on what in one window: two visible controls, neither inside the other, that
// share more than a pixel each way, and (front window only) a visible enabled button whose
// centre a click does not reach (document.elementFromPoint finds another element there).
const coversOf = (page, name, front) => page.evaluate(([formName, isFront]) => {
  const form = document.querySelector(`[role="dialog"][data-name="${formName}"]`);
  if (!form) return [];
  const body = form.querySelector(".t-body");
  const shown = (el) => {
    for (let e = el; e && e !== form; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (s.display === "none" || s.visibility === "hidden" || e.hidden) return false;
    }
    const r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
  };
  // The part of a control its scrolled or clipping boxes let show.
  const seen = (el) => {
    const r = el.getBoundingClientRect();
    let box = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    for (let e = el.parentElement; e && e !== form; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (s.overflowX === "visible" && s.overflowY === "visible") continue;
      const p = e.getBoundingClientRect();
      box = { left: Math.max(box.left, p.left), top: Math.max(box.top, p.top),
        right: Math.min(box.right, p.right), bottom: Math.min(box.bottom, p.bottom) };
    }
    return box;
  };
  const label = (el) => el.getAttribute("data-name") || el.className;
  const controls = Array.from(body.querySelectorAll("[data-wid]")).filter(shown)
    .map((el) => ({ el, box: seen(el) })).filter(({ box }) => box.right - box.left > 1 && box.bottom - box.top > 1);
  const faults = [];
  for (let i = 0; i < controls.length; ++i) {
    for (let j = i + 1; j < controls.length; ++j) {
      const a = controls[i], b = controls[j];
      if (a.el.contains(b.el) || b.el.contains(a.el)) continue;
      const w = Math.min(a.box.right, b.box.right) - Math.max(a.box.left, b.box.left);
      const h = Math.min(a.box.bottom, b.box.bottom) - Math.max(a.box.top, b.box.top);
      if (w > 1 && h > 1) faults.push(`${label(a.el)} and ${label(b.el)} lie on each other`);
    }
  }
  if (isFront) {
    const cross = form.querySelector(":scope > .t-title .t-close, .t-title .t-close");
    if (cross && !cross.hidden && cross.getBoundingClientRect().width > 0) {
      const r = cross.getBoundingClientRect();
      const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      if (!hit || !cross.contains(hit)) faults.push(`a click on the close cross reaches ${hit ? label(hit.closest("[data-wid]") ?? hit) : "nothing"}`);
    }
    for (const { el, box } of controls) {
      const b = el.querySelector(":scope > button");
      if (!el.classList.contains("t-button") || !b || b.disabled) continue;
      const x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
      const hit = document.elementFromPoint(x, y);
      if (!hit || !b.contains(hit)) faults.push(`a click on ${label(el)} reaches ${hit ? label(hit.closest("[data-wid]") ?? hit) : "nothing"}`);
    }
  }
  return faults.map((x) => `${formName}: ${x}`);
}, [name, front]);

// Every page of the window's page controls shown in turn, each checked by `check`; the
// window ends on the pages it showed first. The strip draws its tabs anew on every change:
// they are found again by position.
async function onEveryPage(page, name, check) {
  const faults = [...(await check())];
  const strips = page.locator(`[role="dialog"][data-name="${name}"] .t-strip`);
  for (let s = 0; s < (await strips.count()); ++s) {
    const tabs = strips.nth(s).locator(":scope > .t-tabbtn");
    const first = await tabs.evaluateAll((t) => t.findIndex((b) => b.classList.contains("t-active")));
    const count = await tabs.count();
    for (let i = 0; i < count; ++i) {
      const tab = tabs.nth(i);
      if (i === first || !(await tab.isVisible()) || !(await tab.isEnabled())) continue;
      const caption = (await tab.textContent()).trim();
      await tab.click();
      await page.waitForFunction(([n, si, ti]) => document.querySelectorAll(`[role="dialog"][data-name="${n}"] .t-strip`)[si]
        ?.querySelectorAll(":scope > .t-tabbtn")[ti]?.classList.contains("t-active"), [name, s, i]);
      await clientIdle(page);
      faults.push(...(await check()).map((f) => `${f} (page "${caption}")`));
    }
    if (first >= 0 && count > 1) {
      await tabs.nth(first).click();
      await clientIdle(page);
    }
  }
  return faults;
}

// Closes the windows opened after `before`, front first: message boxes by their first
// button, forms by their title's close button. A form that answers its close with a message
// (a new till return without a store) has its new record cancelled before it is closed again.
async function closeNew(page, before) {
  const refused = new Set();
  for (let guard = 0; guard < 12; ++guard) {
    const now = await shownWindows(page);
    const extra = now.filter((n) => !before.includes(n));
    if (!extra.length) return;
    const front = extra[extra.length - 1];
    const box = page.locator(`[role="dialog"][data-name="${front}"]`).last();
    if (front === "MessageDlg") {
      await box.locator("button").last().click();
    } else {
      const cancel = box.locator(`[data-name="btnCancel"] button:enabled`);
      if (refused.has(front) && await cancel.count()) {
        refused.delete(front);
        await cancel.first().click();
        await clientIdle(page);
        continue;  // the cancel may have closed the window itself
      }
      refused.add(front);
      await box.locator(".t-title .t-close").click();
    }
    const boxes = now.filter((n) => n === "MessageDlg").length;
    await page.waitForFunction(([n, count, messages]) =>
      document.querySelectorAll(`[role="dialog"][data-name="${n}"]`).length < count ||
      Array.from(document.querySelectorAll(`[role="dialog"][data-name="${n}"]`)).every((e) => getComputedStyle(e).display === "none") ||
      document.querySelectorAll('[role="dialog"][data-name="MessageDlg"]').length > messages,
      [front, now.filter((n) => n === front).length, boxes]);
    await clientIdle(page);
  }
}

for (const arabic of [false, true]) {
  test(`${arabic ? "Arabic" : "English"}: every screen of the menu fits 1280 x 800`, async () => {
    await withSeededStaff(browser, arabic ? "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n" : "", async (page) => {
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.waitForSelector(button("btnoperation"));
      await page.click(button("btnoperation"));
      const groups = await page.$$eval('[data-name^="m"] > .t-mrow', (rows) =>
        rows.filter((r) => r.offsetParent !== null).map((r) => r.parentElement.getAttribute("data-name"))
          .filter((n) => !n.includes("_")));
      await page.keyboard.press("Escape");
      const faults = [], covers = [];
      let checked = 0;
      for (const group of groups) {
        if (group === "mReports") continue;  // the catalogue is a screen of its own, below
        await page.click(button("btnoperation"));
        await page.click(row(group));
        const leaves = await page.$$eval(`[data-name^="${group}_"] > .t-mrow`, (rows) =>
          rows.filter((r) => r.offsetParent !== null).map((r) => r.parentElement.getAttribute("data-name")));
        await page.keyboard.press("Escape");
        for (const leaf of leaves) {
          if (skipped.has(leaf)) continue;
          const before = await shownWindows(page);
          await page.click(button("btnoperation"));
          await page.click(row(group));
          await page.click(row(leaf));
          await page.waitForFunction((b) => Array.from(document.querySelectorAll('[role="dialog"]'))
            .some((el) => !b.includes(el.getAttribute("data-name")) && el.getBoundingClientRect().width > 0), before);
          const opened = (await shownWindows(page)).filter((n) => !before.includes(n));
          for (const name of opened) {
            faults.push(...(await faultsOf(page, name)).map((f) => `${leaf} → ${f}`));
            const front = name === opened[opened.length - 1];
            covers.push(...(await onEveryPage(page, name, () => coversOf(page, name, front))).map((f) => `${leaf} → ${f}`));
            ++checked;
          }
          await closeNew(page, before);
        }
      }
      assert.ok(checked >= 60, `only ${checked} windows were checked`);
      assert.deepEqual(faults, []);
      assert.deepEqual(covers, [], "no control covers another, and every button takes its click");
    }, undefined, (root) => seedDatabase(root, ["--till"]));  // the till's screens open too
  });
}

// The boxes of one window with no caption beside them: a visible text box or drop-down with
// no visible label on its row.
const captionlessOf = (page, name) => page.evaluate((formName) => {
  const form = document.querySelector(`[role="dialog"][data-name="${formName}"]`);
  const shown = (el) => el.checkVisibility() && el.getBoundingClientRect().width > 0;
  const labels = Array.from(form.querySelectorAll(".t-body .t-label")).filter((l) => shown(l) && l.textContent.trim())
    .map((l) => l.getBoundingClientRect());
  const missing = [];
  for (const box of form.querySelectorAll(".t-body [data-wid]")) {
    if (!shown(box) || !box.querySelector(':scope > input:not([type="radio"]):not([type="checkbox"]), :scope > select'))
      continue;
    const r = box.getBoundingClientRect();
    if (!labels.some((l) => l.top < r.bottom && l.bottom > r.top && (l.right <= r.left + 1 || l.left >= r.right - 1)))
      missing.push(`${formName}: ${box.getAttribute("data-name")} has no caption`);
  }
  return missing;
}, name);

// A file database configured in the program folder that cannot be opened: the first page says
// so and offers a new connection, whose Yes opens the wizard.
const brokenFileDatabase = (root) => writeFileSync(join(root, "files", "Database.ini"),
  `[Data Sources]\r\nShop=\r\n[Shop]\r\nDescription=Shop\r\nEngine=1\r\nDataPath=${root}/files/gone/\r\n`);

for (const arabic of [false, true]) {
  test(`${arabic ? "Arabic" : "English"}: every page of the connection wizard fits 1280 x 800`, async () => {
    const server = await startServer("[Connection]\r\nDataSource=Shop\r\n" +
      (arabic ? "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n" : ""), undefined, brokenFileDatabase);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    const wizard = "SelectNewConnectionForm";
    const faults = [];
    // The wizard as it stands now, named by where the walk has come.
    const check = async (where) => {
      await clientIdle(page);
      const found = [...await faultsOf(page, wizard), ...await coversOf(page, wizard, true),
        ...await captionlessOf(page, wizard)];
      faults.push(...found.map((f) => `${where}: ${f}`));
    };
    const choose = async (group, index) => {
      await page.click(within(wizard, `${named(group)} input[data-index="${index}"]`));
      await page.waitForFunction(([w, g, i]) => document.querySelector(
        `[data-name="${w}"] [data-name="${g}"] input[data-index="${i}"]`)?.checked, [wizard, group, index]);
    };
    const move = async (buttonName, sheet) => {
      await page.click(within(wizard, button(buttonName)));
      await page.waitForFunction(([w, s]) => document.querySelector(`[data-name="${w}"] [data-name="${s}"]`)
        ?.checkVisibility(), [wizard, sheet]);
    };
    const uploadShown = () => page.evaluate((w) => Array.from(document.querySelectorAll(`[data-name="${w}"] .t-upload`))
      .some((u) => u.checkVisibility()), wizard);
    try {
      await page.goto(server.url);
      // The error and the offer stand at once, the offer on top. Its Yes opens the wizard
      // under the error, which is answered first: its OK and close cross take their clicks.
      const offer = page.locator(named("MessageDlg")).filter({ has: page.locator(named("btn6")) });
      await offer.locator(button("btn6")).click();
      await offer.waitFor({ state: "detached" });
      await page.locator(named(wizard)).waitFor();
      await clientIdle(page);
      assert.deepEqual(await coversOf(page, "MessageDlg", true), [], "the connection error is not covered");
      await page.locator(named("MessageDlg")).locator(button("btn1")).click();
      await page.locator(named("MessageDlg")).waitFor({ state: "detached" });

      await check("the engine page");
      if (await uploadShown()) faults.push("the upload shows on the engine page");
      await page.fill(within(wizard, input("Password1")), "Boss pass 1");
      await page.fill(within(wizard, input("Password2")), "Boss pass 1");
      await move("btnNext", "Page_2");
      await check("the server page");
      if (await uploadShown()) faults.push("the upload shows on the server page");
      await choose("rgAuth", 1);
      await check("the server page with a login");
      const cluster = clusterKeywords();
      if (cluster) {
        await page.fill(within(wizard, input("CbSqlServersList")), clusterServerName(cluster));
        await page.fill(within(wizard, input("eUserName")), cluster.user ?? "");
        await page.fill(within(wizard, input("ePassword")), cluster.password ?? "");
        await move("btnNext", "Page_3");
        for (const option of [0, 1, 2]) {
          await choose("rgDatabase", option);
          await check(`the server database page, choice ${option + 1}`);
        }
        await move("btnPrev", "Page_2");
      }
      await move("btnPrev", "Page_1");
      await choose("rgEngine", 1);
      await check("the engine page, file database");
      await move("btnNext", "Page_4");
      const folder = await page.inputValue(within(wizard, input("xDBPath_A")));
      if (!folder.endsWith("/files/") || folder.includes("//")) faults.push(`the folder box shows ${folder}`);
      for (const option of [0, 1, 2]) {
        await choose("rgDatabase_A", option);
        await check(`the file database page, choice ${option + 1}`);
      }
      assert.deepEqual(faults, []);
    } finally {
      await context.close();
      await server.stop();
    }
  });
}

for (const arabic of [false, true]) {
  test(`${arabic ? "Arabic" : "English"}: the windows before the menu fit 1280 x 800`, async () => {
    const lang = arabic ? "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n" : "";
    const faults = [];
    const check = async (page, name) => {
      await page.locator(named(name)).waitFor();
      await clientIdle(page);
      faults.push(...await faultsOf(page, name), ...await coversOf(page, name, true), ...await captionlessOf(page, name));
    };
    for (const seeded of [false, true]) {
      const server = await startServer(lang, undefined, seeded ? seedDatabase : null);
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const page = await context.newPage();
      try {
        await page.goto(server.url);
        if (!seeded) {
          await check(page, "FirstStart");
          continue;
        }
        await page.locator(named("MainForm")).waitFor();
        await page.click(button("btnCustLog"));
        await page.click(`${named("mnuCustLogin")} .t-mrow`);
        await check(page, "CustSecLogin");
        await page.click(within("CustSecLogin", ".t-title .t-close"));
        await page.locator(named("CustSecLogin")).waitFor({ state: "hidden" });
        await page.click(button("btnEmplogin"));
        await check(page, "SecLogin");
        await page.fill(within("SecLogin", input("XUserName")), "ali");
        await page.fill(within("SecLogin", input("XPassword")), "Secret1");
        await page.click(within("SecLogin", button("btnOk")));
        await check(page, "FormSelectStore");
      } finally {
        await context.close();
        await server.stop();
      }
    }
    assert.deepEqual(faults, []);
  });
}
