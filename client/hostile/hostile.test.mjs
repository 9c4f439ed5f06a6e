// The real tallyra-web attacked as a hostile client would: every attack must be refused or
// bounded, cost the server less than 50 MB of memory at its peak, and leave the server
// answering everyone else. Loopback only; the attackers use addresses of their own
// (127.0.0.2 and up) so that the per-address caps hit them and not the bystander.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { connect } from "node:net";
import { request } from "node:http";
import { createGzip } from "node:zlib";
import { exe, freePort, makeProgramFolder, seedDatabase } from "../e2e/harness.mjs";

const MB = 1024 * 1024;
let server;

before(async () => {
  const port = await freePort();
  const root = makeProgramFolder(
    `[Port]\r\nHTTP=${port}\r\n[Server]\r\nMaxAnonymousSessions=60\r\nMaxAnonymousSessionsPerAddress=20\r\n` +
    `MaxConnectionsPerAddress=220\r\n`);
  const child = spawn(exe, ["--root", root], { stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  server = { port, root, child, origin: `http://127.0.0.1:${port}`, stderr: () => stderr };
  await waitFor(async () => (await send({ path: "/api/hello" })).status === 200, 15000, "the server did not start");
});

after(async () => {
  if (!server) return;
  server.child.kill("SIGTERM");
  await new Promise((r) => server.child.once("exit", r));
  rmSync(server.root, { recursive: true, force: true });
});

async function waitFor(condition, ms, what) {
  const deadline = Date.now() + ms;
  for (;;) {
    try { if (await condition()) return; } catch { /* not yet */ }
    if (Date.now() > deadline) throw new Error(what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The server's peak memory so far (VmHWM), or what it holds now (VmRSS), in bytes.
function peakMemory(target = server, field = "VmHWM") {
  const status = readFileSync(`/proc/${target.child.pid}/status`, "utf8");
  return Number(new RegExp(`${field}:\\s+(\\d+) kB`).exec(status)[1]) * 1024;
}

async function bounded(what, attack) {
  const before = peakMemory();
  const result = await attack();
  const growth = peakMemory() - before;
  assert.ok(growth < 50 * MB, `${what}: the server's peak memory grew by ${(growth / MB).toFixed(1)} MB`);
  return result;
}

// One request on its own connection; resolves with status, headers and body.
function send({ method = "GET", path = "/", headers = {}, body, localAddress = "127.0.0.1", timeout = 10000, target = server }) {
  return new Promise((resolve, reject) => {
    const h = { Host: `127.0.0.1:${target.port}`, ...headers };
    if (method === "POST" && !("Origin" in h)) h.Origin = target.origin;
    const req = request({ host: "127.0.0.1", port: target.port, method, path, headers: h, localAddress, agent: false, timeout },
      (res) => {
        const chunks = [];
        res.on("data", (c) => chunks.push(c));
        res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString() }));
      });
    req.on("timeout", () => req.destroy(new Error("timeout")));
    req.on("error", reject);
    req.end(body);
  });
}

const ui = (token, cookie) => ({ "X-Requested-With": "tallyra", "X-Tallyra-Token": token ?? "", Cookie: cookie ?? "",
                                  "Content-Type": "application/json" });

async function startSession(localAddress = "127.0.0.1", headers = {}, target = server) {
  const res = await send({ method: "POST", path: "/ui/start", headers: { ...ui(), ...headers }, body: "{}", localAddress, target });
  if (res.status !== 200) return { status: res.status, res };
  const cookie = String(res.headers["set-cookie"]).split(";")[0];
  return { status: 200, cookie, token: JSON.parse(res.body).token, seq: 0, answer: JSON.parse(res.body) };
}

function event(s, body, localAddress) {
  return send({ method: "POST", path: "/ui/event", headers: ui(s.token, s.cookie),
                body: typeof body === "string" ? body : JSON.stringify(body), localAddress });
}

// Writes a request that never ends on its own (head, then chunks from next()) until the
// server answers or closes, or maxBytes are sent. Resolves with the answer's status (0 for
// a close without one) and the bytes sent.
function flood(head, next, maxBytes, localAddress = "127.0.0.2") {
  return new Promise((resolve) => {
    const sock = connect({ host: "127.0.0.1", port: server.port, localAddress });
    let answer = "", sent = 0, finished = false;
    const finish = () => {
      if (finished) return;
      finished = true;
      sock.destroy();
      const m = /^HTTP\/1\.[01] (\d{3})/.exec(answer);
      resolve({ status: m ? Number(m[1]) : 0, sent });
    };
    sock.on("data", (d) => { answer += d; if (answer.includes("\r\n\r\n")) finish(); });
    sock.on("error", finish);
    sock.on("close", finish);
    sock.on("connect", async () => {
      sock.write(head);
      while (!finished && sent < maxBytes) {
        const chunk = await next();
        if (chunk === null) break;
        sent += chunk.length;
        if (!sock.write(chunk)) await new Promise((r) => { sock.once("drain", r); sock.once("close", r); });
        // A write the kernel takes whole completes without a turn of the event loop, so
        // the server's answer would go unread for as long as the server keeps taking the
        // bytes (a busy machine slows this loop enough): read what has come before the next.
        await new Promise((r) => setImmediate(r));
      }
      setTimeout(finish, 5000);
    });
  });
}

const postHead = (path, extra, s) =>
  `POST ${path} HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nOrigin: ${server.origin}\r\n` +
  `X-Requested-With: tallyra\r\nContent-Type: application/json\r\n` +
  (s ? `Cookie: ${s.cookie}\r\nX-Tallyra-Token: ${s.token}\r\n` : "") + `${extra}\r\n`;

test("unbounded reads are cut off at their limits", async () => {
  const s = await startSession("127.0.0.2");
  const zeros = Buffer.alloc(64 * 1024, 0x30);
  const chunk = Buffer.concat([Buffer.from(`${zeros.length.toString(16)}\r\n`), zeros, Buffer.from("\r\n")]);
  const chunked = await bounded("a 400 MB chunked event", () =>
    flood(postHead("/ui/event", "Transfer-Encoding: chunked\r\n", s), async () => chunk, 400 * MB));
  assert.equal(chunked.status, 413);
  assert.ok(chunked.sent < 100 * MB, `the server read ${chunked.sent} bytes before refusing`);

  // A declared length over the event limit is refused before any of it is read.
  const declared = await bounded("a 64 MB declared event", () =>
    flood(postHead("/ui/event", `Content-Length: ${64 * MB}\r\n`, s), async () => null, 0));
  assert.equal(declared.status, 413);

  // Uploads of no session are refused before their body is read.
  const stranger = await bounded("uploads of no session", () =>
    flood(postHead("/ui/upload", "Transfer-Encoding: chunked\r\n"), async () => chunk, 400 * MB));
  assert.equal(stranger.status, 410);
  assert.ok(stranger.sent < 100 * MB, `the server read ${stranger.sent} bytes before refusing`);

  // A gzip body of 1 GB of zeros: compressed bodies are not accepted at all.
  const gzip = createGzip({ level: 9 });
  const parts = [];
  gzip.on("data", (d) => parts.push(d));
  const ended = new Promise((r) => gzip.on("end", r));
  const mb = Buffer.alloc(MB);
  for (let i = 0; i < 1024; i++) if (!gzip.write(mb)) await new Promise((r) => gzip.once("drain", r));
  gzip.end();
  await ended;
  const bomb = Buffer.concat(parts);
  const gz = await bounded("a gzip bomb", () => send({ method: "POST", path: "/ui/event",
    headers: { ...ui(), "Content-Encoding": "gzip" }, body: bomb, localAddress: "127.0.0.2" }).catch(() => ({ status: 0 })));
  assert.equal(gz.status, 415);

  // A request line, and a header, that never end.
  const line = Buffer.alloc(MB, 0x61);
  const longLine = await bounded("a 300 MB request line", () => flood("GET /", async () => line, 300 * MB));
  assert.ok([400, 431, 0].includes(longLine.status) && longLine.sent < 100 * MB, JSON.stringify(longLine));
  const longHeader = await bounded("a 300 MB header", () =>
    flood(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nX-A: `, async () => line, 300 * MB));
  assert.ok(longHeader.status === 431 && longHeader.sent < 100 * MB, JSON.stringify(longHeader));
});

test("the upload budget is kept for real uploads", async () => {
  const s = await startSession("127.0.0.2");
  // Four connections promise 64 MB uploads and send nothing: a visitor shows no upload
  // control, so each is refused before a byte of its body is counted.
  const uploads = [1, 2, 3, 4].map((id) =>
    flood(postHead(`/ui/upload?id=${id}`, `Content-Length: ${64 * MB}\r\n`, s), async () => null, 0));
  await new Promise((r) => setTimeout(r, 300));
  // Meanwhile a large event of someone else is taken.
  const bystander = await startSession();
  const big = await event(bystander, { seq: 1, values: { 999999: { text: "x".repeat(100 * 1024) } },
                                       ev: { id: 999999, type: "click" } });
  assert.equal(big.status, 200);
  for (const r of await Promise.all(uploads)) assert.equal(r.status, 403);

  // Promised event bodies (over 64 KB, within the event limit) that never come are cut off
  // after about a second, not after the time their length would take.
  const started = Date.now();
  const promised = await Promise.all([0, 1, 2, 3].map(() =>
    flood(postHead("/ui/event", `Content-Length: ${900 * 1024}\r\n`, s), async () => null, 0)));
  assert.ok(Date.now() - started < 4000, `promised bodies were held ${Date.now() - started} ms`);
  assert.ok(promised.every((r) => r.status === 0 || r.status === 408), JSON.stringify(promised));
});

test("ranges are not served: eight requests of 2,700 ranges get the file once each", async () => {
  const ranges = "bytes=" + Array(2700).fill("0-").join(",");
  const whole = await send({ path: "/static/app.js" });
  const answers = await bounded("eight range requests", () =>
    Promise.all(Array.from({ length: 8 }, () => send({ path: "/static/app.js", headers: { Range: ranges } }))));
  for (const a of answers) {
    assert.equal(a.status, 200);
    assert.equal(a.body.length, whole.body.length);
  }
});

test("slow, idle and queued clients delay no one else", async () => {
  const bystander = await startSession();
  const busy = await startSession();
  const sockets = [];
  const open = (localAddress) => new Promise((resolve) => {
    const s = connect({ host: "127.0.0.1", port: server.port, localAddress }, () => resolve(s));
    s.on("error", () => resolve(s));
    sockets.push(s);
  });
  const timers = [];
  try {
    await bounded("200 slow and 200 idle connections and 60 queued events", async () => {
      for (let i = 0; i < 200; i++) {
        const s = await open("127.0.0.2");
        s.write("GET / HTTP/1.1\r\n");
        timers.push(setInterval(() => { if (!s.destroyed) s.write("X"); }, 2000));
      }
      for (let i = 0; i < 200; i++) await open("127.0.0.3");
      const queued = Array.from({ length: 60 }, (_, i) =>
        event(busy, { seq: i + 1, ev: { id: 999999, type: "click" } }, "127.0.0.4").catch(() => ({ status: 0 })));

      let t = Date.now();
      const page = await send({ path: "/", timeout: 2000 });
      assert.equal(page.status, 200);
      assert.ok(Date.now() - t < 2000, `GET / took ${Date.now() - t} ms`);
      t = Date.now();
      const ev = await event(bystander, { seq: 1, ev: { id: 999999, type: "click" } });
      assert.equal(ev.status, 200);
      assert.ok(Date.now() - t < 2000, `another session's event took ${Date.now() - t} ms`);

      const statuses = (await Promise.all(queued)).map((r) => r.status);
      assert.ok(statuses.every((s) => [200, 409, 429].includes(s)), statuses.join(","));
    });
    // The slow headers are cut off at the header deadline.
    const slow = sockets.slice(0, 200);
    await waitFor(() => slow.every((s) => s.destroyed || s.readyState === "closed" || s.readableEnded), 30000,
                  "slow connections were not closed");
  } finally {
    timers.forEach(clearInterval);
    sockets.forEach((s) => s.destroy());
  }
});

test("connections over the per-address cap are closed at once", async () => {
  const sockets = [];
  try {
    for (let i = 0; i < 230; i++)
      sockets.push(await new Promise((resolve) => {
        const s = connect({ host: "127.0.0.1", port: server.port, localAddress: "127.0.0.5" }, () => resolve(s));
        s.on("error", () => resolve(s));
      }));
    // The cap is 220: ten are closed by the server, the rest stay open.
    await waitFor(() => sockets.filter((s) => s.destroyed).length >= 10, 10000, "no connection was refused");
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(sockets.filter((s) => s.destroyed).length, 10);
    const bystander = await send({ path: "/" });
    assert.equal(bystander.status, 200);
  } finally {
    sockets.forEach((s) => s.destroy());
  }
});

test("hosts, origins and answers", async () => {
  // A page of another name (DNS rebinding) gets nothing.
  const rebound = await send({ path: "/", headers: { Host: `attacker.example:${server.port}` } });
  assert.equal(rebound.status, 421);
  const rebStart = await send({ method: "POST", path: "/ui/start", headers: { ...ui(), Host: `attacker.example:${server.port}`,
    Origin: `http://attacker.example:${server.port}` }, body: "{}" });
  assert.equal(rebStart.status, 421);
  const noHost = await flood("GET / HTTP/1.0\r\n\r\n", async () => null, 0, "127.0.0.6");
  assert.ok([400, 421].includes(noHost.status), String(noHost.status));
  // A post from another origin is refused.
  const cross = await send({ method: "POST", path: "/ui/start", headers: { ...ui(), Origin: "http://attacker.example" }, body: "{}" });
  assert.equal(cross.status, 403);

  const page = await send({ path: "/" });
  assert.match(page.headers["content-security-policy"], /default-src 'self'/);
  assert.match(page.headers["content-security-policy"], /frame-ancestors 'self'/);
  assert.equal(page.headers["x-content-type-options"], "nosniff");
  assert.equal(page.headers["referrer-policy"], "same-origin");
  assert.equal((await send({ path: "/static/app.js.map" })).status, 404);
});

test("protocol fields are type-checked and sessions are not ended or made without limit", async () => {
  const s = await startSession("127.0.0.7");
  const before = server.stderr().split("\n").filter((l) => l.includes("malformed")).length;
  for (const body of ['{"seq":1,"ev":{"id":"4","type":"click"}}', '{"seq":1,"ev":{"id":4,"type":5}}', '{"seq":1e308}',
                      '{"seq":18446744073709551616999}', '{"seq":"1"}']) {
    for (let i = 0; i < 20; i++) {
      const res = await event(s, body, "127.0.0.7");
      assert.equal(res.status, 400, body);
      assert.equal(res.headers["exception_what"], undefined);
      assert.ok(!/exception|type_error|what/i.test(res.body), res.body);
    }
  }
  for (const body of ['{"id":"1","start":0,"count":5}', '{"id":1,"start":1e308,"count":5}', '{"id":1,"start":0.5,"count":5}']) {
    const res = await send({ method: "POST", path: "/ui/rows", headers: ui(s.token, s.cookie), body, localAddress: "127.0.0.7" });
    assert.equal(res.status, 400, body);
  }
  // A hundred malformed requests: at most one log line per session and minute.
  await new Promise((r) => setTimeout(r, 200));
  const lines = server.stderr().split("\n").filter((l) => l.includes("malformed")).length - before;
  assert.ok(lines <= 1, `${lines} log lines`);
  // The session still takes its first real event.
  assert.equal((await event(s, { seq: 1, ev: { id: 999999, type: "click" } }, "127.0.0.7")).status, 200);

  // Another window's start sends the cookie alone: the session lives on, and its page,
  // now sending the other window's cookie, is told it was taken over.
  const other = await startSession("127.0.0.7", { Cookie: s.cookie });
  assert.equal(other.status, 200);
  assert.equal((await event(s, { seq: 2, ev: { id: 999999, type: "click" } }, "127.0.0.7")).status, 200);
  const taken = await event({ ...s, cookie: other.cookie }, { seq: 3, ev: { id: 999999, type: "click" } }, "127.0.0.7");
  assert.equal(taken.status, 403);
  assert.equal(JSON.parse(taken.body).takenOver, true);
  // A sequence number beyond 64 bits is refused and does not block the later ones.
  assert.equal((await event(s, '{"seq":99999999999999999999999}', "127.0.0.7")).status, 400);
  assert.equal((await event(s, { seq: 3, ev: { id: 999999, type: "click" } }, "127.0.0.7")).status, 200);

  // Sessions nobody logged into: twenty per address, sixty in all.
  const perAddress = await bounded("sessions from one address", async () => {
    const statuses = [];
    for (let i = 0; i < 25; i++) statuses.push((await startSession("127.0.0.8")).status);
    return statuses;
  });
  assert.equal(perAddress.filter((x) => x === 200).length, 20);
  assert.equal(perAddress.at(-1), 503);
  const over = await startSession("127.0.0.8");
  assert.ok(Number(over.res.headers["retry-after"]) > 0);
  let total = 0;
  for (let a = 9; a < 14 && total < 80; a++)
    for (let i = 0; i < 20; i++) if ((await startSession(`127.0.0.${a}`)).status === 503) total++;
  assert.ok(total > 0, "no cap on the total");
});

test("visitors share the shop's photos, scaled once; a GIF with a giant frame is refused", async () => {
  const port = await freePort();
  const root = makeProgramFolder(`[Port]\r\nHTTP=${port}\r\n[Server]\r\nMaxAnonymousSessionsPerAddress=100\r\n`);
  // Twelve photos of 9.6 MB on the first page, and an item whose photo is a 1.4 MB GIF
  // with a 1x1 canvas and one frame of 46,000 by 46,000 pixels.
  await seedDatabase(root, ["--photos", "12", "--gif-bomb"]);
  const child = spawn(exe, ["--root", root], { stdio: ["ignore", "ignore", "ignore"] });
  const shop = { port, child, origin: `http://127.0.0.1:${port}` };
  try {
    await waitFor(async () => (await send({ path: "/api/hello", target: shop })).status === 200, 15000,
                  "the shop server did not start");
    // A visitor's page: its pictures are small, each fetched whole.
    const visit = async (localAddress) => {
      const s = await startSession(localAddress, {}, shop);
      assert.equal(s.status, 200);
      const images = s.answer.ops.filter((op) => op.t === "image" && op.p?.hint);
      for (const img of images) {
        if (!img.p.src) continue;
        const pic = await send({ path: img.p.src, headers: { Cookie: s.cookie }, localAddress, target: shop });
        assert.equal(pic.status, 200);
        assert.ok(pic.body.length < 100 * 1024, `a card's picture of ${pic.body.length} bytes`);
      }
      return images;
    };
    const first = await visit("127.0.0.30");
    assert.equal(first.filter((img) => img.p.src).length, 8, "the photos on the first page are shown");
    assert.ok(!first.find((img) => img.p.hint === "G1").p.src, "the GIF with a giant frame is not shown");

    const held = peakMemory(shop, "VmRSS");
    for (let i = 0; i < 50; i++) await visit(`127.0.0.${31 + (i % 5)}`);
    const growth = peakMemory(shop, "VmRSS") - held;
    assert.ok(growth < 50 * MB, `fifty visitors added ${(growth / MB).toFixed(1)} MB`);
    assert.ok(peakMemory(shop) < 300 * MB, `the server peaked at ${(peakMemory(shop) / MB).toFixed(0)} MB`);
    const t = Date.now();
    assert.equal((await send({ path: "/", target: shop })).status, 200);
    assert.ok(Date.now() - t < 2000, `GET / took ${Date.now() - t} ms`);
  } finally {
    child.kill("SIGTERM");
    await new Promise((r) => child.once("exit", r));
    rmSync(root, { recursive: true, force: true });
  }
});
