// The conversation with the server: starting the session, posting events one at a time in
// the order the user made them, and applying the answers. While an answer is awaited the
// user's keys and clicks are held and played back afterwards, so nothing typed or scanned
// during a slow answer is lost or reordered.
import { nextStop } from "./focus";
import type { W } from "./widget";

export type Props = Record<string, any>;
export interface Op { op: string; [key: string]: any }
interface Answer { ops: Op[]; seq?: number; token?: string }

type Factory = (s: Session, id: number, type: string, props: Props) => W;
const factories = new Map<string, Factory>();
export function registerWidget(type: string, f: Factory): void { factories.set(type, f); }

type Held =
  | { kind: "event"; id: number; type: string; args: Props }
  | { kind: "key"; key: string; shift: boolean; ctrl: boolean; alt: boolean }
  | { kind: "mouse"; replay: () => void };

export class Session {
  token = "";
  seq = 0;
  busy = false;
  private rowsAsked = new Set<Promise<void>>();
  widgets = new Map<number, W>();
  dirty = new Set<number>();
  rtl = false;
  private held: Held[] = [];
  private status: HTMLElement;
  private layoutQueued = false;
  readonly root: HTMLElement;

  constructor(root: HTMLElement, status: HTMLElement) {
    this.root = root;
    this.status = status;
    this.installInputHold();
    window.addEventListener("resize", () => this.queueLayout());
  }

  async start(): Promise<void> {
    // A page reloaded shows its old token, so the server ends the session this tab had;
    // a new or duplicated tab shows none and leaves the other tab's session alone.
    const nav = performance.getEntriesByType("navigation")[0] as PerformanceNavigationTiming | undefined;
    this.token = nav?.type === "reload" ? sessionStorage.getItem(tokenKey) ?? "" : "";
    const answer = await this.post("/ui/start", {});
    if (!answer) return;
    this.token = answer.token ?? "";
    sessionStorage.setItem(tokenKey, this.token);
    this.setStatus("connected", "Tallyra web: connected");
    this.apply(answer);
  }

  // An event of a control, with the values the user changed since the last one.
  fire(id: number, type: string, args: Props = {}): void {
    if (this.busy) {
      this.held.push({ kind: "event", id, type, args });
      return;
    }
    void this.send(id, type, args);
  }

  markDirty(id: number): void { this.dirty.add(id); }

  private collectValues(): Props {
    const values: Props = {};
    for (const id of this.dirty) {
      const w = this.widgets.get(id);
      const v = w?.value();
      if (v !== undefined) values[String(id)] = v;
    }
    this.dirty.clear();
    return values;
  }

  private async send(id: number, type: string, args: Props): Promise<void> {
    this.busy = true;
    document.body.classList.add("t-busy");
    const body = { seq: ++this.seq, values: this.collectValues(), ev: { id, type, ...args } };
    const answer = await this.post("/ui/event", body);
    if (answer) this.apply(answer);
    // Keys typed meanwhile (a scanner's next code) go to rows the answer brought: they
    // wait until those rows are drawn and their data is here.
    if (this.held.some((h) => h.kind === "key")) await this.rowsSettled();
    this.busy = false;
    document.body.classList.remove("t-busy");
    this.drain();
  }

  // A key a grid cannot take yet, its current row's data being on its way (a scanner typing
  // into the line just opened): it and the keys after it wait for the rows, as keys typed
  // during an answer do.
  holdForRows(e: KeyboardEvent): void {
    this.held.push({ kind: "key", key: e.key, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey });
    if (this.busy) return;
    this.busy = true;
    document.body.classList.add("t-busy");
    void this.rowsSettled().then(() => {
      this.busy = false;
      document.body.classList.remove("t-busy");
      this.drain();
    });
  }

  private async rowsSettled(): Promise<void> {
    const deadline = Date.now() + 5000;
    for (;;) {
      await Promise.all([...this.rowsAsked]);
      const waiting = [...this.widgets.values()].some((w) => (w as { awaitingRows?: () => boolean }).awaitingRows?.());
      if (!waiting || Date.now() > deadline) return;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  }

  // Grid rows; they do not wait for events and change nothing on the server.
  async rows(id: number, start: number, count: number): Promise<void> {
    const asked = (async () => {
      const answer = await this.post("/ui/rows", { id, start, count }, false);
      if (answer) this.apply(answer);
    })();
    this.rowsAsked.add(asked);
    try { await asked; } finally { this.rowsAsked.delete(asked); }
  }

  async upload(id: number, file: File): Promise<void> {
    if (this.busy) {
      await new Promise<void>((resolve) => this.held.push({ kind: "mouse", replay: () => resolve() }));
    }
    this.busy = true;
    const form = new FormData();
    form.append("id", String(id));
    form.append("seq", String(++this.seq));
    form.append("file", file, file.name);
    const answer = await this.post(`/ui/upload?id=${id}`, form);
    if (answer) this.apply(answer);
    this.busy = false;
    this.drain();
  }

  // Plays back what the user did while waiting, until something starts a new wait.
  private drain(): void {
    while (!this.busy && this.held.length) {
      const h = this.held.shift()!;
      if (h.kind === "event") {
        if (this.widgets.has(h.id)) void this.send(h.id, h.type, h.args);
      } else if (h.kind === "mouse") {
        h.replay();
      } else {
        this.replayKey(h);
      }
    }
  }

  private replayKey(h: { key: string; shift: boolean; ctrl: boolean; alt: boolean }): void {
    const target = (document.activeElement as HTMLElement | null) ?? document.body;
    const ev = new KeyboardEvent("keydown", {
      key: h.key, shiftKey: h.shift, ctrlKey: h.ctrl, altKey: h.alt, bubbles: true, cancelable: true,
    });
    target.dispatchEvent(ev);
    if (ev.defaultPrevented) return;
    // What the browser itself would have done with the key. Only boxes that hold a caret
    // take text (a check box, a date or a file box has none, and editing it would throw and
    // leave the keys after it unplayed).
    if (holdsCaret(target)) {
      if (target.readOnly || target.disabled) return;
      const start = target.selectionStart ?? target.value.length;
      const end = target.selectionEnd ?? start;
      if (h.key.length === 1 && !h.ctrl && !h.alt) {
        if (target.maxLength > 0 && target.value.length - (end - start) >= target.maxLength) return;
        target.setRangeText(h.key, start, end, "end");
      } else if (h.key === "Backspace") {
        target.setRangeText("", start === end ? Math.max(0, start - 1) : start, end, "end");
      } else if (h.key === "Delete") {
        target.setRangeText("", start, start === end ? end + 1 : end, "end");
      } else if (h.key === "Enter" && target instanceof HTMLTextAreaElement) {
        target.setRangeText("\n", start, end, "end");
      } else if (h.key === "Tab") {
        this.moveFocus(target, h.shift);
        return;
      } else {
        return;
      }
      target.dispatchEvent(new Event("input", { bubbles: true }));
    } else if (h.key === "Tab") {
      this.moveFocus(target, h.shift);
    } else if (!h.ctrl && !h.alt && pressedBy(target, h.key)) {
      // The answer gave a button the focus (a dialog's OK): Enter typed meanwhile presses
      // it; Space presses a button and ticks a check box or picks a radio button.
      target.click();
    }
  }

  private installInputHold(): void {
    const inApp = (t: EventTarget | null) => t instanceof Node && this.root.contains(t);
    document.addEventListener("keydown", (e) => {
      if (!this.busy || !e.isTrusted || !inApp(e.target)) return;
      if (["Shift", "Control", "Alt", "Meta", "CapsLock"].includes(e.key)) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      this.held.push({ kind: "key", key: e.key, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey });
    }, true);
    for (const type of ["mousedown", "mouseup", "click", "dblclick"]) {
      document.addEventListener(type, (e) => {
        if (!this.busy || !e.isTrusted || !inApp(e.target)) return;
        e.preventDefault();
        e.stopImmediatePropagation();
        if (type !== "click" && type !== "dblclick") return;
        const me = e as MouseEvent;
        const owner = this.ownerOf(me.target as Node);
        const replay = owner?.captureMouse(me) ?? defaultReplay(me);
        if (replay) this.held.push({ kind: "mouse", replay });
      }, true);
    }
  }

  // Tab from an element, in its form's reading order.
  private moveFocus(from: HTMLElement, back: boolean): void {
    const form = this.formOf(from);
    if (form) nextStop(form, from, back)?.focus();
  }

  // The form (the window) an element lies in.
  formOf(node: Node | null): W | undefined {
    let w = this.ownerOf(node);
    while (w?.parent) w = w.parent;
    return w?.type === "form" ? w : undefined;
  }

  ownerOf(node: Node | null): W | undefined {
    for (let n: Node | null = node; n; n = n.parentNode) {
      const id = (n as HTMLElement).dataset?.wid;
      if (id) return this.widgets.get(Number(id));
    }
    return undefined;
  }

  private async post(url: string, body: unknown, retry = true): Promise<Answer | null> {
    for (let attempt = 0; ; attempt++) {
      try {
        const headers: Record<string, string> = { "X-Requested-With": "tallyra", "X-Tallyra-Token": this.token };
        const setupKey = url === "/ui/start" ? takeSetupKey() : "";
        if (setupKey) headers["X-Tallyra-Setup-Key"] = setupKey;
        let payload: BodyInit;
        if (body instanceof FormData) payload = body;
        else { payload = JSON.stringify(body); headers["Content-Type"] = "application/json"; }
        const res = await fetch(url, { method: "POST", headers, body: payload, cache: "no-store", credentials: "same-origin" });
        if (res.status === 403 && this.token && (await res.json().catch(() => ({}))).takenOver) {
          this.showTakenOver();
          return null;
        }
        if (res.status === 410 || res.status === 403) { location.reload(); return null; }
        if (!res.ok) throw new Error(String(res.status));
        if (attempt > 0) this.setStatus("connected", "Tallyra web: connected");
        return (await res.json()) as Answer;
      } catch {
        this.setStatus("error", attempt === 0 ? "Connection Error" : "Retrying...");
        if (!retry || attempt > 30) return null;
        await new Promise((r) => setTimeout(r, Math.min(500 * (attempt + 1), 3000)));
      }
    }
  }

  // Another window of this browser started a session of its own, which replaced this
  // page's: the user chooses whether to take the session back here.
  private showTakenOver(): void {
    if (document.querySelector(".t-takenover")) return;
    const box = document.createElement("div");
    box.className = "t-takenover";
    box.setAttribute("role", "alertdialog");
    const text = document.createElement("p");
    text.textContent = this.rtl ? "فُتحت هذه الجلسة في نافذة أخرى." : "This session was opened in another window.";
    const button = document.createElement("button");
    button.textContent = this.rtl ? "استخدامها هنا" : "Use it here";
    button.addEventListener("click", () => location.reload());
    box.append(text, button);
    document.body.appendChild(box);
    button.focus();
  }

  private setStatus(state: string, text: string): void {
    this.status.textContent = text;
    this.status.dataset.state = state;
    this.status.classList.toggle("error", state === "error");
  }

  apply(answer: Answer): void {
    let focus: number | undefined;
    const shownNow = new Set<number>();
    for (const op of answer.ops ?? []) {
      switch (op.op) {
        case "new":
          this.create(op);
          if (op.t === "form" && !op.p?.hidden) shownNow.add(op.id);
          break;
        case "set": {
          const w = this.widgets.get(op.id);
          const wasHidden = w?.type === "form" && !!w.props.hidden;
          w?.set(op.p);
          if (wasHidden && !w!.props.hidden) shownNow.add(op.id);
          break;
        }
        case "del": this.widgets.get(op.id)?.destroy(); break;
        case "rows": this.widgets.get(op.id)?.rows(op); break;
        case "focus": focus = op.id; break;
        case "session": this.setSession(op.rtl, op.theme); break;
        case "title": document.title = op.text; break;
        case "download": download(op.url); break;
        case "reload": location.reload(); return;
      }
    }
    this.layoutNow();
    this.settleFocus(focus, shownNow);
  }

  // After an answer the keyboard is where the next key belongs: where the server put it;
  // in a window just shown, its first box; back where it was in the window below when the
  // one over it closed (a message box, a picker), rather than nowhere.
  private settleFocus(focus: number | undefined, shownNow: Set<number>): void {
    const asked = focus !== undefined ? this.widgets.get(focus) : undefined;
    if (asked) { asked.focus(); return; }
    const top = this.topForm() as (W & { restoreFocus(): void }) | undefined;
    if (!top) return;
    const active = document.activeElement;
    if (active instanceof Node && top.el.contains(active)) return;
    // The page's own form is no window: it keeps the browser's focus as it starts.
    if (shownNow.has(top.id)) { if (!top.props.main) top.focus(); return; }
    const activeForm = this.formOf(active);
    const lost = !active || active === document.body || (activeForm && (activeForm.props.hidden || !activeForm.el.isConnected));
    const covered = activeForm && activeForm !== top && top.props.modal;
    if (lost || covered) top.restoreFocus();
  }

  // The window in front: the shown form highest in the stack (the page's own form last).
  private topForm(): W | undefined {
    let top: W | undefined;
    const rank = (w: W) => (w.props.main ? -1 : w.props.z ?? 0);
    for (const w of this.widgets.values())
      if (!w.parent && w.type === "form" && !w.props.hidden && (!top || rank(w) >= rank(top))) top = w;
    return top;
  }

  private create(op: Op): void {
    const f = factories.get(op.t);
    if (!f) return;
    const parent = op.pa ? this.widgets.get(op.pa) : undefined;
    if (op.pa && !parent) return;
    const w = f(this, op.id, op.t, op.p);
    this.widgets.set(op.id, w);
    w.attach(parent);
  }

  private setSession(rtl: boolean, theme: string): void {
    this.rtl = rtl;
    document.documentElement.lang = rtl ? "ar" : "en";
    document.documentElement.dir = rtl ? "rtl" : "ltr";
    for (const c of Array.from(document.body.classList)) if (c.startsWith("theme-")) document.body.classList.remove(c);
    document.body.classList.add("theme-" + (theme || "light"));
  }

  queueLayout(): void {
    if (this.layoutQueued) return;
    this.layoutQueued = true;
    requestAnimationFrame(() => { this.layoutQueued = false; this.layoutNow(); });
  }

  layoutNow(): void {
    for (const w of this.widgets.values()) if (!w.parent) w.layoutForm();
  }
}

const tokenKey = "tallyra-token";
const setupKeyName = "tallyra-setup-key";

// The installation's setup key, given in the page's address as "#setup-key=KEY": taken out
// of the address at once and kept for this tab only, so that a reload keeps it.
function takeSetupKey(): string {
  const match = /(?:^#|&)setup-key=([^&]*)/.exec(location.hash);
  if (match) {
    sessionStorage.setItem(setupKeyName, decodeURIComponent(match[1]));
    history.replaceState(null, "", location.pathname + location.search);
  }
  return sessionStorage.getItem(setupKeyName) ?? "";
}

function defaultReplay(e: MouseEvent): (() => void) | null {
  const target = e.target as HTMLElement;
  const type = e.type;
  return () => {
    if (!target.isConnected) return;
    const focusable = target.closest("input,textarea,select,button,[tabindex]") as HTMLElement | null;
    focusable?.focus();
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientX: e.clientX, clientY: e.clientY }));
  };
}

function download(url: string): void {
  const a = document.createElement("a");
  a.href = url;
  a.download = "";
  document.body.appendChild(a);
  a.click();
  a.remove();
}

function holdsCaret(el: HTMLElement): el is HTMLInputElement | HTMLTextAreaElement {
  return el instanceof HTMLTextAreaElement || (el instanceof HTMLInputElement && el.selectionStart !== null);
}

function pressedBy(el: HTMLElement, key: string): boolean {
  if (el instanceof HTMLButtonElement) return !el.disabled && (key === "Enter" || key === " ");
  if (el instanceof HTMLInputElement && (el.type === "checkbox" || el.type === "radio")) return !el.disabled && key === " ";
  return false;
}

