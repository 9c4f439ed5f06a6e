// Starts tallyra-web in a temporary program folder on a free port, and headless Chromium.
import { execFileSync, spawn } from "node:child_process";
import { cpSync, mkdtempSync, writeFileSync, rmSync, symlinkSync, mkdirSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const exe = process.env.TALLYRA_EXE;
export const clientDist = process.env.TALLYRA_CLIENT;

export async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.unref();
    srv.on("error", reject);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// The pictures the program ships (resources/imgs beside the client's sources).
export const picturesDir = clientDist ? join(clientDist, "..", "..", "resources", "imgs") : undefined;

// A program folder with the built client and the shipped pictures; ini text written as
// given (none when null).
export function makeProgramFolder(iniText) {
  const root = mkdtempSync(join(tmpdir(), "tallyra-e2e-"));
  symlinkSync(clientDist, join(root, "client"));
  symlinkSync(picturesDir, join(root, "imgs"));
  mkdirSync(join(root, "files"));
  if (iniText !== null) writeFileSync(join(root, "TallyraWeb.ini"), iniText);
  return root;
}

// Runs the program to its end (for start-up failures).
export function runToEnd(root) {
  return new Promise((resolve) => {
    const child = spawn(exe, ["--root", root], { stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "", stderr = "";
    child.stdout.on("data", (d) => (stdout += d));
    child.stderr.on("data", (d) => (stderr += d));
    const timer = setTimeout(() => child.kill("SIGKILL"), 10000);
    child.on("exit", (code) => { clearTimeout(timer); resolve({ code, stdout, stderr }); });
  });
}

// The server with the browser tests' own form (built beside tallyra-web).
export const uiTestExe = exe ? join(dirname(exe), "tallyra-ui-testserver") : undefined;

// The seeding program of the shop's browser tests (built beside tallyra-web): a seeded
// file database configured in the program folder.
export const seedExe = exe ? join(dirname(exe), "tallyra-shop-seed") : undefined;
// extra: the seeding program's options ("--photos", "12", "--gif-bomb").
export async function seedDatabase(root, extra = []) {
  const { code, stderr } = await runProgram(seedExe, ["--root", root, ...extra]);
  if (code !== 0) throw new Error("seeding failed: " + stderr);
}

function runProgram(program, args) {
  return new Promise((resolve) => {
    const child = spawn(program, args, { stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (d) => (stderr += d));
    child.on("exit", (code) => resolve({ code, stderr }));
  });
}

// prepare(root), when given, runs on the program folder before the server starts.
export async function startServer(extraIni = "", program = exe, prepare = null) {
  const port = await freePort();
  const root = makeProgramFolder(`[Port]\r\nHTTP=${port}\r\n${extraIni}`);
  if (prepare) await prepare(root);
  const child = spawn(program, ["--root", root], { stdio: ["ignore", "pipe", "inherit"] });
  const url = `http://127.0.0.1:${port}/`;
  const deadline = Date.now() + 15000;
  for (;;) {
    try {
      const res = await fetch(url + "api/hello");
      if (res.ok) break;
    } catch { /* not up yet */ }
    if (Date.now() > deadline) { child.kill("SIGKILL"); throw new Error("server did not start"); }
    await new Promise((r) => setTimeout(r, 100));
  }
  return {
    url, root, port,
    async stop() {
      child.kill("SIGTERM");
      await new Promise((r) => child.once("exit", r));
      rmSync(root, { recursive: true, force: true });
    },
  };
}

// The libpq keywords of the test cluster ("host=/tmp/x user=tallyra dbname=postgres"), or
// null when there is no server to test on (TALLYRA_PG unset).
export function clusterKeywords() {
  const text = process.env.TALLYRA_PG;
  if (!text) return null;
  const keywords = {};
  for (const m of text.matchAll(/(\w+)\s*=\s*('((?:[^'\\]|\\.)*)'|\S+)/g))
    keywords[m[1]] = m[3] !== undefined ? m[3].replace(/\\(.)/g, "$1") : m[2];
  return keywords;
}

// The cluster as the connection wizard's server box takes it: host, host:port or a socket folder.
export const clusterServerName = (cluster) => cluster.host + (cluster.port ? `:${cluster.port}` : "");

export async function launchBrowser() {
  // playwright gives the browser a new empty profile folder of its own.
  return chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
}

// Selectors of the widgets the client draws: each carries its server-side name.
export const named = (name) => `[data-name="${name}"]`;
export const input = (name) => `${named(name)} input`;
export const button = (name) => `${named(name)} button`;

// A selector inside a form.
export const within = (form, selector) => `${named(form)} ${selector}`;
// Waits until the element's whole text (trimmed) or its value is the one given.
export const waitText = (page, selector, text) =>
  page.waitForFunction(([sel, t]) => document.querySelector(sel)?.textContent?.trim() === t, [selector, text]);
export const waitValue = (page, selector, value) =>
  page.waitForFunction(([sel, v]) => document.querySelector(sel)?.value === v, [selector, value]);
// The shop's card or cart line (a panel) whose name label reads the text.
export const panelOf = (page, container, text) =>
  page.locator(`${named(container)} .t-panel`, { has: page.locator(".t-label", { hasText: new RegExp(`^${text}$`) }) });

// Cell r, c of a document form's line grid, or of another grid of the form, named `grid`.
export const gridCell = (form, r, c, grid = "G") =>
  `${named(form)} [data-name="${grid}"] [data-r="${r}"] [data-c="${c}"]`;

// A line grid's cell (or another grid's) typed as the user does: a double click opens its
// editor, Enter stores the text.
export async function typeGridCell(page, form, r, c, text, grid = "G") {
  await page.dblclick(gridCell(form, r, c, grid));
  const editor = `${named(form)} [data-name="${grid}"] .t-geditor`;
  await page.fill(editor, text);
  await page.keyboard.press("Enter");
  await page.waitForSelector(editor, { state: "detached" });
}

// Space in a new line's item cell (row r), the item found by name in the picker.
export async function pickGridItem(page, form, r, typed, name) {
  await page.click(`${named(form)} ${button("btnAdd2")}`);
  await page.click(gridCell(form, r, 0));
  await page.keyboard.press(" ");
  await page.waitForSelector(named("FormSelectItem"));
  await page.fill(`${named("FormSelectItem")} ${input("xName")}`, typed);
  await page.press(`${named("FormSelectItem")} ${input("xName")}`, "Tab");
  await page.dblclick(`${named("FormSelectItem")} :text("${name}")`);
  await page.waitForSelector(named("FormSelectItem"), { state: "detached" });
  await page.waitForSelector(gridCell(form, r, 1) + `:has-text("${name}")`);
}

// A leaf of a main-menu group (mItems, mPurchases, mSales ...) chosen from the operations
// menu, and its form waited for.
export async function openFromMenu(page, group, leaf, form) {
  const row = (name) => `${named(name)} > .t-mrow`;
  await page.click(button("btnoperation"));
  await page.click(row(group));
  await page.click(row(leaf));
  await page.locator(named(form)).waitFor();
}

// A document form's line being edited saved: its toolbar offers Add again and the client
// has drawn the answer.
export async function saveLine(page, form) {
  await page.click(`${named(form)} ${button("btnSave2")}`);
  await page.waitForSelector(`${named(form)} ${button("btnAdd2")}:enabled`);
  await clientIdle(page);
}

// The message box's text, answered with its button (btn6 Yes, btn1 OK), that box gone (the
// next one an answer brings may already stand in its place).
export async function answerMessage(page, buttonName) {
  const box = page.locator(named("MessageDlg"));
  await box.waitFor();
  const shown = await box.elementHandle();
  const text = (await box.locator(named("lblText")).textContent()).trim();
  await box.locator(`${named(buttonName)} button`).click();
  await page.waitForFunction((el) => !el.isConnected, shown);
  return text;
}

// A form closed with its Close button.
export async function closeForm(page, form) {
  await page.click(`${named(form)} ${button("btnClose")}`);
  await page.locator(named(form)).waitFor({ state: "detached" });
}

// On the seeded database's main page: the staff user "ali" logs in and takes the first
// store the picker offers.
export async function loginStaff(page) {
  await page.waitForSelector(named("MainForm"));
  await page.click(button("btnEmplogin"));
  await page.locator(named("SecLogin")).waitFor();
  await page.fill(`${named("SecLogin")} ${input("XUserName")}`, "ali");
  await page.fill(`${named("SecLogin")} ${input("XPassword")}`, "Secret1");
  await page.click(`${named("SecLogin")} ${button("btnOk")}`);
  await page.locator(named("FormSelectStore")).waitFor();
  await page.click(`${named("FormSelectStore")} ${button("btnOk")}`);
}

// The server with the master-data screens' test form (built beside tallyra-web).
export const masterDataTestExe = exe ? join(dirname(exe), "tallyra-masterdata-testserver") : undefined;

// The whole program with one report entry of the browser tests' own (built beside tallyra-web).
export const reportsTestExe = exe ? join(dirname(exe), "tallyra-reports-testserver") : undefined;

// ali (password "Secret1", stores 1 and 3) logged in on the seeded database and his first
// store; body(page, server) runs with the operations menu shown. prepare(root) readies the
// program folder (the seeded database at least).
export async function withSeededStaff(browser, extraIni, body, program = exe, prepare = seedDatabase) {
  const server = await startServer(extraIni, program, prepare);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  try {
    await page.goto(server.url);
    await loginStaff(page);
    await page.locator(button("btnoperation")).waitFor();
    await body(page, server);
  } finally {
    await context.close();
    await server.stop();
  }
}

// The seeded database and the layouts shipped with the program, for the tests that print;
// extra: the seeding program's options.
const shippedLayouts = fileURLToPath(new URL("../../resources/Reports/", import.meta.url));
export async function seedWithLayouts(root, extra = []) {
  await seedDatabase(root, extra);
  cpSync(shippedLayouts, join(root, "Reports"), { recursive: true, filter: (f) => !f.endsWith("/src") });
}

// The text of the PDF the report window shows (pdftotext without its bidi marks).
export async function shownPdfText(page, server) {
  const frame = `${named("FormUrlView")} iframe[src]`;
  await page.locator(frame).waitFor();
  const src = await page.getAttribute(frame, "src");
  const res = await page.request.get(new URL(src, server.url).href);
  if (res.status() !== 200) throw new Error(`the PDF answered ${res.status()}`);
  const bytes = await res.body();
  if (bytes.subarray(0, 4).toString() !== "%PDF") throw new Error("the report window shows no PDF");
  const dir = mkdtempSync(join(tmpdir(), "tallyra-pdf-"));
  try {
    writeFileSync(join(dir, "r.pdf"), bytes);
    return execFileSync("pdftotext", ["-enc", "UTF-8", join(dir, "r.pdf"), "-"]).toString()
      .replace(/[\u202A-\u202E]/g, "");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The server with the document form's probe member (built beside tallyra-web).
export const documentTestExe = exe ? join(dirname(exe), "tallyra-document-testserver") : undefined;

// Waits until the client has applied every answer it waited for and sent what it held
// meanwhile: an answer's response arrives before the page has drawn what it says.
export async function clientIdle(page) {
  await page.waitForFunction(() => !document.body.classList.contains("t-busy"));
}

// The calendar a form's date button opens: the date typed into its boxes, then OK.
export async function pickDate(page, form, buttonName, [year, month, day]) {
  await page.click(`${named(form)} ${button(buttonName)}`);
  const dialog = named("TUniFormCalendar");
  await page.locator(dialog).waitFor();
  await page.fill(`${dialog} ${input("edtDay")}`, day);
  await page.fill(`${dialog} ${input("edtMonth")}`, month);
  await page.fill(`${dialog} ${input("edtYear")}`, year);
  await page.click(`${dialog} ${button("btnOk")}`);
  await page.locator(dialog).waitFor({ state: "detached" });
}

// The message box's text, answered with its button (6 Yes, 1 OK). The next box may follow
// at once, so this one is awaited gone by its own element.
export async function answerBox(page, buttonId) {
  const box = page.locator(named("MessageDlg"));
  await box.waitFor();
  const shown = await box.elementHandle();
  const text = await box.locator(named("lblText")).textContent();
  await box.locator(`[data-name="btn${buttonId}"] button`).click();
  await page.waitForFunction((el) => !el.isConnected, shown);
  return text;
}

// The customer login dialog (already opening) answered with these credentials, and gone.
export async function loginCustomer(page, name, password) {
  await page.locator(named("CustSecLogin")).waitFor();
  await page.fill(`${named("CustSecLogin")} ${input("XUserName")}`, name);
  await page.fill(`${named("CustSecLogin")} ${input("XPassword")}`, password);
  await page.click(`${named("CustSecLogin")} ${button("btnOk")}`);
  await page.locator(named("CustSecLogin")).waitFor({ state: "hidden" });
}
