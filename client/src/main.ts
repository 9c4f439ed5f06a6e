// Entry point of the browser client.
async function connect(status: HTMLElement): Promise<void> {
  try {
    const res = await fetch("/api/hello", { cache: "no-store" });
    if (!res.ok) throw new Error(String(res.status));
    const hello = (await res.json()) as { application: string };
    status.textContent = `${hello.application}: connected`;
    status.dataset.state = "connected";
  } catch {
    status.textContent = "Connection Error";
    status.classList.add("error");
    status.dataset.state = "error";
  }
}

const status = document.getElementById("status");
if (status) void connect(status);
