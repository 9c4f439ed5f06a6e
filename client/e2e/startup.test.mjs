import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { startServer, launchBrowser, makeProgramFolder, runToEnd } from "./harness.mjs";

test("the page loads its script, shows the title and connects", async () => {
  const server = await startServer();
  let browser;
  try {
    browser = await launchBrowser();
    const page = await browser.newPage();
    await page.goto(server.url);
    assert.equal(await page.title(), "Tallyra web 5.0 Orvin");
    await page.waitForSelector('#status[data-state="connected"]');
    assert.match(await page.textContent("#status"), /Tallyra web/);
    for (const path of ["static/../TallyraWeb.ini", "files/DatabasePath.ini", "TallyraWeb.ini", "static/", "nothing"]) {
      const res = await fetch(server.url + path);
      assert.equal(res.status, 404, path);
    }
  } finally {
    await browser?.close();
    await server.stop();
  }
});

test("a missing ini file is created with the default port", async () => {
  const root = makeProgramFolder(null);
  // 8077 may be busy on this machine; either way the key is written before listening.
  const child = await import("node:child_process").then(({ spawn }) => spawn(process.env.TALLYRA_EXE, ["--root", root]));
  // Listened for at once: with 8077 busy the program may end before the kill.
  const exited = new Promise((r) => child.once("exit", r));
  await new Promise((r) => setTimeout(r, 1500));
  child.kill("SIGTERM");
  await exited;
  const ini = readFileSync(join(root, "TallyraWeb.ini"), "utf8");
  assert.match(ini, /\[Port\]\r?\nHTTP=8077/);
  rmSync(root, { recursive: true, force: true });
});

test("a port that is not a whole number stops the start with a message", async () => {
  const root = makeProgramFolder("[Port]\r\nHTTP=abc\r\n");
  const { code, stderr } = await runToEnd(root);
  assert.notEqual(code, 0);
  assert.match(stderr, /HTTP/);
  assert.match(stderr, /TallyraWeb\.ini/);
  assert.match(readFileSync(join(root, "TallyraWeb.ini"), "utf8"), /HTTP=abc/);
  rmSync(root, { recursive: true, force: true });
});
