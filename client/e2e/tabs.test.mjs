// Two windows of one browser: the later one's session replaces the earlier one's in the
// cookie; the earlier page says so and lets the user take the session back, and nothing
// reloads by itself.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startServer, launchBrowser, uiTestExe } from "./harness.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test("a session opened in another window is offered back, not reloaded", async () => {
  const server = await startServer("", uiTestExe);
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  try {
    const first = await context.newPage();
    await first.goto(server.url);
    await first.waitForSelector('[data-name="UiTestForm"]');
    await first.fill('[data-name="edtName"] input', "Ann");

    const second = await context.newPage();
    await second.goto(server.url);
    await second.waitForSelector('[data-name="UiTestForm"]');

    let reloaded = false;
    first.on("load", () => { reloaded = true; });
    await first.click('[data-name="btnGreet"] button');
    const notice = first.locator(".t-takenover");
    await notice.waitFor();
    assert.match(await notice.textContent(), /This session was opened in another window\./);
    assert.equal(reloaded, false);
    assert.equal(await first.inputValue('[data-name="edtName"] input'), "Ann");  // what was typed stays

    // Taken back: the first window works again and the second is told in its turn.
    await notice.locator("button").click();
    await first.waitForSelector('[data-name="UiTestForm"]');
    await first.fill('[data-name="edtName"] input', "Bo");
    await first.click('[data-name="btnGreet"] button');
    await first.waitForFunction(() => document.querySelector('[data-name="lblGreeting"]')?.textContent === "Hello, Bo!");
    await second.click('[data-name="btnGreet"] button');
    await second.locator(".t-takenover").waitFor();
  } finally {
    await context.close();
    await server.stop();
  }
});
