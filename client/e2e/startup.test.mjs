import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { startServer, launchBrowser, makeProgramFolder, runToEnd, freePort } from "./harness.mjs";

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

// The default port when the key is missing is checked beside ReadHttpPort; here the real
// program is given a free port, written loosely, and must listen there and write it back.
test("the program listens on the port its ini file names", async () => {
  const port = await freePort();
  const root = makeProgramFolder(`[Port]\r\nHTTP= ${port} \r\n`);
  const { spawn } = await import("node:child_process");
  const child = spawn(process.env.TALLYRA_EXE, ["--root", root], { stdio: ["ignore", "pipe", "pipe"] });
  let stdout = "", stderr = "";
  child.stdout.on("data", (d) => (stdout += d));
  child.stderr.on("data", (d) => (stderr += d));
  const exited = new Promise((r) => child.once("exit", r));
  try {
    const deadline = Date.now() + 30000;
    while (!stdout.includes(`listening on port ${port}`)) {
      assert.equal(child.exitCode, null, `the program ended: ${stderr}`);
      assert.ok(Date.now() < deadline, `no "listening" line: ${stdout} ${stderr}`);
      await new Promise((r) => setTimeout(r, 50));
    }
    const res = await fetch(`http://127.0.0.1:${port}/api/hello`);
    assert.equal(res.status, 200);
    assert.match(readFileSync(join(root, "TallyraWeb.ini"), "utf8"), new RegExp(`\\[Port\\]\\r?\\nHTTP=${port}\\r?\\n`));
  } finally {
    child.kill("SIGTERM");
    await exited;
    rmSync(root, { recursive: true, force: true });
  }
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
