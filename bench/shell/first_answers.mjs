// The first answers a new shop's operator waits for, in Chromium from an empty program folder,
// in each language: the first page (the first start's dialog shown), the first start's OK
// (the shop page on the new database), the staff login's OK (the store picker shown) and
// the main page of a new session on that database. Each is the median of the runs, from the
// click to what the user sees.
//     cd client && TALLYRA_EXE=../build/tallyra-web TALLYRA_CLIENT=$PWD/dist \
//       node ../bench/shell/first_answers.mjs [runs]
// The figures of the machine the change was measured on are in first_answers.baseline.txt.
import { startServer, launchBrowser, input, button, named } from "../../client/e2e/harness.mjs";

const runs = Number(process.argv[2] ?? 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const timed = async (action, shown) => {
  const start = performance.now();
  await action();
  await shown();
  return performance.now() - start;
};

const browser = await launchBrowser();
try {
  for (const arabic of [false, true]) {
    const times = { firstPage: [], firstStartOk: [], login: [], nextPage: [] };
    for (let run = 0; run < runs; ++run) {
      const server = await startServer(arabic ? "[Lang]\r\nRTL_127.0.0.1_0_0_0=1\r\n" : "");
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const page = await context.newPage();
      const within = (form, selector) => `${named(form)} ${selector}`;
      try {
        times.firstPage.push(await timed(() => page.goto(server.url), () => page.locator(named("FirstStart")).waitFor()));
        for (const [box, value] of [["XUserName", "boss"], ["XPassword", "Boss pass 1"], ["XConfirm", "Boss pass 1"],
          ["XFirmName", "Noor"], ["XStoreName", "المخزن"], ["XStoreNameE", "Store"]])
          await page.fill(within("FirstStart", input(box)), value);
        times.firstStartOk.push(await timed(() => page.click(within("FirstStart", button("btnOk"))),
          () => page.waitForFunction(() => document.querySelector('[data-name="xFirmName"]')?.textContent === "Noor")));
        await page.click(button("btnEmplogin"));
        await page.locator(named("SecLogin")).waitFor();
        await page.fill(within("SecLogin", input("XUserName")), "boss");
        await page.fill(within("SecLogin", input("XPassword")), "Boss pass 1");
        times.login.push(await timed(() => page.click(within("SecLogin", button("btnOk"))),
          () => page.locator(named("FormSelectStore")).waitFor()));
        const next = await context.newPage();
        times.nextPage.push(await timed(() => next.goto(server.url),
          () => next.waitForFunction(() => document.querySelector('[data-name="xFirmName"]')?.textContent === "Noor")));
      } finally {
        await context.close();
        await server.stop();
      }
    }
    const line = Object.entries(times).map(([k, v]) => `${k} ${median(v).toFixed(0)} ms`).join(", ");
    console.log(`${arabic ? "Arabic " : "English"}: ${line}`);
  }
} finally {
  await browser.close();
}
