// A new shop's first day on a PostgreSQL server at 1280 x 800, in both languages. The
// installation's program ini names the server and the shop's database (as the installer
// writes it: "Connection": "Host", "Data source", "User name", "Password"), which does not
// exist yet; the program folder is otherwise empty. The first page says the database cannot
// be opened and offers a new connection; the operator creates the database in the connection
// wizard, logs in as its administrator, makes the first store, the first unit and tea kept
// by expiry date, and buys ten teas: the purchase invoice's date box and expiry cell, and
// every other document screen's date box, show and take dates in the session's format, read
// from the server's database. Without a server to test on (TALLYRA_PG) the tests are skipped.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { startServer, launchBrowser, input, button, named, openFromMenu, clientIdle, within, waitText, waitValue,
  clusterKeywords, clusterServerName } from "./harness.mjs";
import { staffLogin, closeWindow, firstUnit, tea, buyTea, documentDates } from "./firstday_walk.mjs";

const cluster = clusterKeywords();
const skip = cluster ? false : "no PostgreSQL server to test on: TALLYRA_PG is not set";

// The letter-pair code the ini files keep logins in: each UTF-16 unit below 256 as two
// letters A to P (low half first), any other as "Q" and four.
function letterPairs(text) {
  const letters = "ABCDEFGHIJKLMNOP";
  let out = "";
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    out += c < 256 ? letters[c % 16] + letters[c >> 4]
      : "Q" + [12, 8, 4, 0].map((shift) => letters[(c >> shift) & 15]).join("");
  }
  return out;
}

const serverName = () => clusterServerName(cluster);

// The program ini's part that names the server and the shop's database.
const serverIni = (database) => [
  "[Connection]",
  `Host=${serverName()}`,
  `Data source=${database}`,
  `User name=${letterPairs(cluster.user ?? "")}`,
  `Password=${letterPairs(cluster.password ?? "")}`,
  "",
].join("\r\n");

// The database a test made, dropped with whatever sessions it still has.
function dropDatabase(database) {
  const maintenance = Object.entries({ ...cluster, dbname: "postgres" })
    .map(([k, v]) => `${k}='${String(v).replace(/[\\']/g, "\\$&")}'`).join(" ");
  execFileSync("psql", [maintenance, "-v", "ON_ERROR_STOP=1", "-qc", `DROP DATABASE IF EXISTS "${database}" WITH (FORCE)`],
    { stdio: ["ignore", "ignore", "inherit"], env: { ...process.env, PGOPTIONS: "-c client_min_messages=warning" } });
}

let browser;
before(async () => { if (cluster) browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The first page cannot open the named database: the operator is told so, takes the offer of
// a new connection and creates the database in the wizard, its administrator "boss".
async function newServerDatabase(page, database) {
  // Both boxes stand at once, the offer on top; its Yes opens the wizard under the error,
  // which is answered before the wizard can be used.
  const box = (text) => page.locator(named("MessageDlg"), { hasText: text });
  await box("Create new connection").locator(button("btn6")).click();
  await box("Create new connection").waitFor({ state: "detached" });
  const wizard = "SelectNewConnectionForm";
  await page.locator(named(wizard)).waitFor();
  await box("Error in Datbase Connecttion.").locator(button("btn1")).click();
  await page.locator(named("MessageDlg")).waitFor({ state: "detached" });
  const next = async (sheet) => {
    await page.click(within(wizard, button("btnNext")));
    await page.locator(within(wizard, named(sheet))).waitFor();
    await clientIdle(page);
  };
  await page.fill(within(wizard, input("UserName")), "boss");
  await page.fill(within(wizard, input("Password1")), "Boss pass 1");
  await page.fill(within(wizard, input("Password2")), "Boss pass 1");
  await next("Page_2");
  await page.fill(within(wizard, input("CbSqlServersList")), serverName());
  await page.click(within(wizard, `${named("rgAuth")} input[data-index="1"]`));
  await page.waitForSelector(within(wizard, input("eUserName")) + ":enabled");
  await page.fill(within(wizard, input("eUserName")), cluster.user ?? "");
  await page.fill(within(wizard, input("ePassword")), cluster.password ?? "");
  await next("Page_3");
  await page.fill(within(wizard, input("xNewDBName")), database);
  await page.fill(within(wizard, input("XDBDesc")), "Noor Trading");
  await page.click(within(wizard, button("btnFinish")));
  // The wizard closes once the database is made, or a message says why it was not.
  await page.waitForFunction(() => document.querySelectorAll('[data-name="MessageDlg"]').length > 0 ||
    !document.querySelector('[data-name="SelectNewConnectionForm"]')?.checkVisibility());
  assert.equal(await page.locator(named("MessageDlg")).count(), 0,
    (await page.locator(named("MessageDlg")).allTextContents()).join(" | "));
}

// The new database has no store yet: the administrator makes the first one, which is his at
// once, logs off and in again, and takes it from the store picker.
async function firstStore(page, arabic) {
  await openFromMenu(page, "mItems", "mItems_Stores", "StoreEdit");
  await page.click(within("StoreEdit", button("btnAdd")));
  await page.waitForSelector(within("StoreEdit", button("btnSave")) + ":enabled");
  await page.fill(within("StoreEdit", input("xStore_name")), "المخزن الرئيسي");
  await page.fill(within("StoreEdit", input("xStore_nameE")), "Main store");
  await page.click(within("StoreEdit", button("btnSave")));
  await waitValue(page, within("StoreEdit", input("xStore_id")), "1");
  assert.equal(await page.locator(named("MessageDlg")).count(), 0);
  await closeWindow(page, "StoreEdit");
  await page.click(button("btnoperation"));
  await page.click(`${named("mUsers")} > .t-mrow`);
  await page.click(`${named("mUsers_Logoff")} > .t-mrow`);
  await page.locator(button("btnEmplogin")).waitFor();
  await staffLogin(page);
  await waitText(page, button("btnCurrStore"), arabic ? "المخزن الرئيسي" : "Main store");
}

for (const arabic of [false, true]) {
  const language = arabic ? "Arabic" : "English";
  test(`${language}: a new shop's first day on the database server, its document dates`, { skip }, async () => {
    const database = `firstday_${language.toLowerCase()}_${process.pid}`;
    const server = await startServer(serverIni(database));
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    try {
      await page.goto(server.url);
      await page.waitForSelector(`${named("MessageDlg")}, ${named("FirstStart")}`);
      assert.equal(await page.locator(named("FirstStart")).count(), 0, "the named server is the installation's database");
      await newServerDatabase(page, database);
      if (arabic) {
        await page.click(button("btnArabic"));
        await page.waitForFunction(() => document.querySelector('[data-name="MainForm"]')?.getAttribute("dir") === "rtl");
      }
      await staffLogin(page, false);
      await firstStore(page, arabic);
      await firstUnit(page);
      await openFromMenu(page, "mItems", "mItems_Items", "ItemEdit");
      await tea(page, arabic);
      await closeWindow(page, "ItemEdit");
      await buyTea(page);
      await documentDates(page);
    } finally {
      await context.close();
      await server.stop();
      dropDatabase(database);
    }
  });
}
