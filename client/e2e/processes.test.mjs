// The file database serves one server process: a second process configured on the same
// file stops at start with a message that says why, and the first one serves on.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startServer, runToEnd, seedDatabase, exe } from "./harness.mjs";

test("a second process on the same file database refuses to start", async () => {
  const server = await startServer("", exe, seedDatabase);
  try {
    const second = await runToEnd(server.root);
    assert.equal(second.code, 3, second.stderr);
    assert.match(second.stderr, /is served by another server process; a file database serves one process only/);
    const hello = await fetch(server.url + "api/hello");
    assert.ok(hello.ok);
  } finally {
    await server.stop();
  }
});
