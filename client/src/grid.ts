// The grid: a window of rows over a dataset of any length. Only the rows in view are built;
// missing rows are asked of the server in blocks. Moving to another row, editing a cell and
// double-clicking go to the server; the focused column travels with the next event.
//
// A double click must survive a slow server: its first click moves the current row, and
// the second may come while the answer is pending (the session holds it and plays it back)
// or while the row is being redrawn. Rows in view are therefore updated in place, never
// rebuilt under the mouse; a double click is the second click on the same cell (the click's
// own count), not the browser's separate event; and an edit asked for before the row's data
// arrived waits for it.
//
// A grid that allows several chosen rows (multi) keeps them in props.sel: Ctrl+click adds or
// removes a row, Shift+click adds the rows from the current one, a plain click chooses its
// row alone; they travel to the server with the next event.
import { acceptsChar, digitsOnInput, isCommandKey, isPrintable, keyArgs, latinDigits, pasteInto, typeKey, type KeyFilter,
  type TypedAs } from "./keys";
import { registerWidget, type Op, type Props } from "./session";
import { W, text, textAlign } from "./widget";

interface Column { t: string; w: number; a?: string; ro?: boolean; hidden?: boolean; max?: number; filter?: KeyFilter; num?: TypedAs; pick?: string[]; foot?: string }
interface Row { dv: number; cells: string[]; style: string; lock: number[] }

const BLOCK = 100;
// A font that arrives after the titles were measured draws them anew: they are measured again.
const grids = new Set<GridW>();
document.fonts?.addEventListener("loadingdone", () => { for (const g of grids) g.remeasure(); });

class GridW extends W {
  head!: HTMLElement;
  view!: HTMLElement;
  spacer!: HTMLElement;
  layer!: HTMLElement;
  foot!: HTMLElement;
  cache = new Map<number, Row>();
  asked = new Map<number, number>();  // block -> data version asked for
  editor?: { row: number; col: number; el: HTMLInputElement | HTMLSelectElement; original: string };
  colDirty = false;
  private frame = 0;
  // The cell a double click asked to edit before its row's data was current.
  private pendingEdit?: { row: number; col: number };
  // The cell under the last mouse press, for a click whose target was redrawn meanwhile.
  private pressed?: { row: number; col: number };
  // A key the editor refused is being told: the message box takes the keyboard, and the
  // editor waits, with what was typed, for it to come back.
  private editorWaits = false;

  get cols(): Column[] { return this.props.cols ?? []; }
  get rh(): number { return this.props.rh ?? 24; }

  build(): void {
    this.head = document.createElement("div");
    this.head.className = "t-ghead";
    this.view = document.createElement("div");
    this.view.className = "t-gview";
    this.view.tabIndex = 0;
    this.view.setAttribute("role", "grid");
    this.spacer = document.createElement("div");
    this.spacer.className = "t-gspacer";
    this.layer = document.createElement("div");
    this.layer.className = "t-glayer";
    this.view.append(this.spacer, this.layer);
    this.foot = document.createElement("div");
    this.foot.className = "t-gfoot";
    this.el.append(this.head, this.view, this.foot);
    this.view.addEventListener("scroll", () => { this.head.scrollLeft = this.foot.scrollLeft = this.view.scrollLeft; this.schedule(); });
    this.view.addEventListener("keydown", (e) => this.onKey(e));
    this.layer.addEventListener("mousedown", (e) => { this.pressed = this.cellAt(e.target) ?? undefined; });
    this.layer.addEventListener("click", (e) => this.onClick(e));
    grids.add(this);
  }

  update(c: Props, first: boolean): void {
    if ("dv" in c && !first) {
      for (const [r, row] of this.cache) if (row.dv < this.props.dv) this.cache.delete(r);
      this.asked.clear();
    }
    if ("cols" in c || first) this.renderHead();
    if ("row" in c && !first) this.scrollToRow(this.props.row);
    this.schedule();
  }

  // Each column as wide as the server set it, and never narrower than its title: a title is
  // never cut to "Tax amo...".
  private widths: number[] = [];
  private titleWidths(): number[] {
    // Measured as the header draws them: in a header row of their own, outside the page's
    // layout (a window not shown yet has none).
    const probe = document.createElement("div");
    probe.className = "t-ghead t-gprobe";
    probe.dir = this.rtl() ? "rtl" : "ltr";
    const cells = this.cols.map((c) => {
      const d = document.createElement("div");
      d.className = "t-gcell";
      text(d, c.t);
      return d;
    });
    probe.append(...cells);
    document.body.appendChild(probe);
    // A few pixels to spare: another machine's fonts may draw the title that much wider.
    const widths = this.cols.map((c, i) => Math.max(c.w, c.t ? Math.ceil(cells[i].getBoundingClientRect().width) + 4 : 0));
    probe.remove();
    return widths;
  }

  private measured = "";
  remeasure(): void {
    this.measured = "";
    this.renderHead();
    this.schedule();
  }
  private renderHead(): void {
    // Measured again only when a title or a width changed (a till's footer changes often).
    const key = JSON.stringify(this.cols.map((c) => [c.t, c.w]));
    if (key !== this.measured || this.widths.length !== this.cols.length) {
      this.widths = this.titleWidths();
      this.measured = key;
    }
    const cells = (get: (c: Column) => string) => this.cols.map((c, i) => {
      const d = document.createElement("div");
      d.className = "t-gcell";
      d.style.width = this.widths[i] + "px";
      d.style.textAlign = textAlign(c.a);
      d.hidden = !!c.hidden;
      text(d, get(c));
      return d;
    });
    const total = this.cols.reduce((s, c, i) => s + (c.hidden ? 0 : this.widths[i]), 0);
    const row = (items: HTMLElement[]) => { const r = document.createElement("div"); r.className = "t-grow"; r.style.width = total + "px"; r.append(...items); return r; };
    this.head.replaceChildren(row(cells((c) => c.t)));
    this.foot.replaceChildren(row(cells((c) => c.foot ?? "")));
    this.foot.hidden = !this.props.footer;
    this.spacer.style.width = total + "px";
  }

  rows(op: Op): void {
    op.rows.forEach((cells: string[], i: number) => {
      const r = op.start + i;
      const have = this.cache.get(r);
      if (!have || have.dv <= op.dv) this.cache.set(r, { dv: op.dv, cells, style: op.st?.[i] ?? "", lock: op.lock?.[i] ?? [] });
    });
    this.schedule();
  }

  placed(): void { this.schedule(); }

  private schedule(): void {
    if (this.frame) return;
    this.frame = requestAnimationFrame(() => { this.frame = 0; this.render(); });
  }

  private render(): void {
    // Rows are not rebuilt under the cell being edited; they follow when it is done.
    if (this.editor) return;
    const n = this.props.n ?? 0, rh = this.rh;
    this.spacer.style.height = n * rh + "px";
    const first = Math.max(0, Math.floor(this.view.scrollTop / rh) - 2);
    const last = Math.min(n, first + Math.ceil((this.view.clientHeight || 400) / rh) + 4);
    const dv = this.props.dv;
    this.layer.style.top = first * rh + "px";
    // Rows already shown are filled again in place, so the element under the mouse stays
    // the same between a press and its release.
    const shown = new Map<number, HTMLElement>();
    for (const el of Array.from(this.layer.children) as HTMLElement[]) shown.set(Number(el.dataset.r), el);
    const rows: HTMLElement[] = [];
    for (let r = first; r < last; r++) {
      const data = this.cache.get(r);
      const ok = data && data.dv === dv;
      if (!ok) this.ask(r);
      const row = shown.get(r) ?? this.newRow(r);
      this.fillRow(row, r, ok ? data : undefined);
      rows.push(row);
    }
    const kids = this.layer.children;
    if (kids.length !== rows.length || rows.some((row, i) => kids[i] !== row)) this.layer.replaceChildren(...rows);
    this.openPendingEdit();
  }

  private newRow(r: number): HTMLElement {
    const row = document.createElement("div");
    row.dataset.r = String(r);
    row.setAttribute("role", "row");
    return row;
  }

  private fillRow(row: HTMLElement, r: number, data?: Row): void {
    row.className = "t-grow" + (r === this.props.row ? " t-cur" : "") + (this.chosen(r) ? " t-msel" : "") + (r % 2 ? " t-alt" : "") + (data?.style ? " t-rs-" + data.style : "");
    row.style.height = this.rh + "px";
    const cells = row.children;
    while (cells.length > this.cols.length) row.lastElementChild!.remove();
    this.cols.forEach((c, i) => {
      let d = cells[i] as HTMLElement | undefined;
      // A cell's text takes its direction from its content, as the text boxes do.
      if (!d) { d = document.createElement("div"); d.dataset.c = String(i); d.dir = "auto"; row.appendChild(d); }
      d.className = "t-gcell" + (r === this.props.row && i === this.props.col ? " t-curcell" : "");
      d.style.width = (this.widths[i] ?? c.w) + "px";
      d.style.textAlign = this.cellAlign(c.a);
      d.hidden = !!c.hidden;
      const value = data ? data.cells[i] ?? "" : "";
      if (d.textContent !== value || d.firstElementChild instanceof HTMLInputElement || d.firstElementChild instanceof HTMLSelectElement) text(d, value);
    });
  }

  // A column keeps the grid's side whatever the direction of each cell's own text.
  private cellAlign(a: string | undefined): string {
    const side = textAlign(a), rtl = this.rtl();
    if (side === "center") return side;
    return side === "end" ? (rtl ? "left" : "right") : (rtl ? "right" : "left");
  }

  private chosen(r: number): boolean { return !!this.props.multi && (this.props.sel ?? []).includes(r); }

  // The rows chosen by a click with these keys, before the current row moves to the clicked one.
  private choose(r: number, ctrl: boolean, shift: boolean): void {
    if (!this.props.multi) return;
    let sel: number[] = [...(this.props.sel ?? [])];
    if (ctrl) sel = sel.includes(r) ? sel.filter((x) => x !== r) : [...sel, r];
    else if (shift) {
      const from = Math.max(0, this.props.row ?? r);
      for (let x = Math.min(from, r); x <= Math.max(from, r); x++) if (!sel.includes(x)) sel.push(x);
    } else sel = [r];
    sel.sort((a, b) => a - b);
    this.props.sel = sel;
    this.s.markDirty(this.id);
  }

  private cellEl(r: number, c: number): HTMLElement | null {
    return this.layer.querySelector(`[data-r="${r}"] [data-c="${c}"]`);
  }

  private ask(r: number): void {
    const block = Math.floor(r / BLOCK);
    if (this.asked.get(block) === this.props.dv) return;
    this.asked.set(block, this.props.dv);
    void this.s.rows(this.id, block * BLOCK, BLOCK);
  }

  private scrollToRow(r: number): void {
    if (r < 0) return;
    const top = r * this.rh, view = this.view;
    if (top < view.scrollTop) view.scrollTop = top;
    else if (top + this.rh > view.scrollTop + view.clientHeight) view.scrollTop = top + this.rh - view.clientHeight;
  }

  // ---- moving, editing ---------------------------------------------------------------------

  private moveTo(row: number, col: number): void {
    const n = this.props.n ?? 0;
    if (n === 0) return;
    row = Math.max(0, Math.min(n - 1, row));
    col = Math.max(0, Math.min(this.cols.length - 1, col));
    if (col !== this.props.col) { this.props.col = col; this.s.markDirty(this.id); }
    if (row !== this.props.row) {
      this.props.row = row;
      this.s.fire(this.id, "select", { row, col });
    }
    this.scrollToRow(row);
    this.schedule();
  }

  private editable(r: number, c: number): boolean {
    const col = this.cols[c];
    if (!col || this.props.ro || col.ro || col.hidden || !this.enabled()) return false;
    const data = this.cache.get(r);
    return !!data && data.dv === this.props.dv && !data.lock.includes(c);
  }

  // Whether the cell could be edited once its row's data is current.
  private editableColumn(c: number): boolean {
    const col = this.cols[c];
    return !!col && !this.props.ro && !col.ro && !col.hidden && this.enabled();
  }

  private openPendingEdit(): void {
    const p = this.pendingEdit;
    if (!p || this.editor) return;
    if (p.row !== this.props.row || p.col !== this.props.col || !this.editableColumn(p.col)) { this.pendingEdit = undefined; return; }
    const data = this.cache.get(p.row);
    if (!data || data.dv !== this.props.dv) return;  // still on its way
    this.pendingEdit = undefined;
    this.beginEdit();
  }

  private beginEdit(first?: string): boolean {
    const r = this.props.row, c = this.props.col;
    this.pendingEdit = undefined;
    if (!this.editable(r, c)) return false;
    const col = this.cols[c];
    const original = this.cache.get(r)!.cells[c] ?? "";
    let el: HTMLInputElement | HTMLSelectElement;
    if (col.pick?.length) {
      const sel = document.createElement("select");
      for (const t of col.pick) { const o = document.createElement("option"); o.textContent = t; sel.appendChild(o); }
      sel.value = original;
      sel.addEventListener("change", () => this.commit());
      el = sel;
    } else {
      const input = document.createElement("input");
      input.dir = "auto";
      input.value = first !== undefined ? first : original;
      if (col.max) input.maxLength = col.max;
      const refused = (t: string) => { this.editorWaits = true; this.refused(c, t); };
      input.addEventListener("keydown", (e) => {
        if (isPrintable(e)) typeKey(input, e, col.filter, col.num, refused);
      });
      input.addEventListener("paste", (e) => pasteInto(input, e, col.filter, col.num, refused));
      input.addEventListener("focus", () => { this.editorWaits = false; });
      input.addEventListener("input", () => digitsOnInput(input, col.num));
      el = input;
    }
    el.className = "t-geditor";
    // Leaving the editor stores its text; the keyboard stays where it went (a message box).
    el.addEventListener("blur", () => { if (this.editor?.el === el && !this.editorWaits) this.commit(false); });
    this.scrollToRow(r);
    this.render();
    const cell = this.cellEl(r, c);
    if (!cell) return false;
    cell.textContent = "";
    cell.appendChild(el);
    this.editor = { row: r, col: c, el, original };
    el.focus();
    if (el instanceof HTMLInputElement && first === undefined) el.select();
    return true;
  }

  // A character or paste a column's filter dropped: the server tells the user what it takes.
  private refused(col: number, typed: string): void {
    if (this.enabled()) this.s.fire(this.id, "refuse", { row: this.props.row ?? 0, col, ch: typed });
  }

  private commit(refocus = true): void {
    const ed = this.editor;
    if (!ed) return;
    this.editor = undefined;
    const value = ed.el.value;
    const data = this.cache.get(ed.row);
    if (data && value !== ed.original) {
      data.cells[ed.col] = value;  // shown until the server sends the row back
      this.s.fire(this.id, "edit", { row: ed.row, col: ed.col, text: value });
    }
    ed.el.remove();
    this.render();
    if (refocus) this.view.focus();
  }

  private cancelEdit(): void {
    this.editor = undefined;
    this.render();
    this.view.focus();
  }

  // The cell an event's target lies in.
  private cellAt(target: EventTarget | null): { row: number; col: number } | null {
    if (!(target instanceof Element) || target instanceof HTMLInputElement || target instanceof HTMLSelectElement) return null;
    const cell = target.closest("[data-c]") as HTMLElement | null;
    const row = cell?.parentElement as HTMLElement | null;
    if (!cell || !row?.dataset.r || !this.layer.contains(row)) return null;
    return { row: Number(row.dataset.r), col: Number(cell.dataset.c) };
  }

  // The cell clicked: the target's, or, when the cell was redrawn between press and release
  // (the click then lands on the row or the layer), the one pressed.
  private clickedCell(e: MouseEvent): { row: number; col: number } | null {
    if (e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement) return null;
    return this.cellAt(e.target) ?? (e.target === this.layer || (e.target as Element).parentElement === this.layer ? this.pressed ?? null : null);
  }

  private onClick(e: MouseEvent): void {
    if (!this.enabled()) return;
    const at = this.clickedCell(e);
    if (at) this.cellAction(at.row, at.col, e.detail >= 2, e.ctrlKey || e.metaKey, e.shiftKey);
  }

  private cellAction(r: number, c: number, dbl: boolean, ctrl = false, shift = false): void {
    if (this.editor) this.commit();
    this.pendingEdit = undefined;
    if (!dbl) this.choose(r, ctrl, shift);
    this.moveTo(r, c);
    this.view.focus();
    if (!dbl) return;
    if (this.props.picker || this.props.dbl) this.s.fire(this.id, "dblclick", { row: r, col: c });
    else if (!this.beginEdit() && this.editableColumn(c) && this.cache.get(r)?.dv !== this.props.dv) {
      this.pendingEdit = { row: r, col: c };
      this.ask(r);
    }
  }

  captureMouse(e: MouseEvent): (() => void) | null {
    // The second click of a double click carries the count; the browser's own double-click
    // event that follows it is not a third action.
    if (e.type === "dblclick") return () => {};
    const at = this.clickedCell(e);
    if (!at) return null;
    const dbl = e.detail >= 2, ctrl = e.ctrlKey || e.metaKey, shift = e.shiftKey;
    return () => this.cellAction(at.row, at.col, dbl, ctrl, shift);
  }

  private onKey(e: KeyboardEvent): void {
    if (!this.enabled()) return;
    this.pendingEdit = undefined;
    const fwd = this.rtl() ? -1 : 1;
    const page = Math.max(1, Math.floor(this.view.clientHeight / this.rh) - 1);
    const r = this.props.row ?? 0, c = this.props.col ?? 0;
    if (this.editor) {
      if (e.key === "Enter" || e.key === "Tab") {
        e.preventDefault();
        this.commit();
        if (e.key === "Enter" && this.props.keys) this.s.fire(this.id, "key", { ...keyArgs(e), row: r, col: c });
        else if (e.key === "Tab") this.moveTo(r, c + (e.shiftKey ? -1 : 1));
      } else if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
        this.cancelEdit();
      } else if (e.key === "ArrowUp" || e.key === "ArrowDown") {
        e.preventDefault();
        this.commit();
        this.moveTo(r + (e.key === "ArrowDown" ? 1 : -1), c);
      } else if (isCommandKey(e, true)) {
        // A key that acts (F12 saves the line) acts on what the editor holds: its text goes
        // to the server first, then the key, as the grid's own or on to the form's.
        this.commit();
        if (this.props.keys) {
          e.preventDefault();
          e.stopPropagation();
          this.s.fire(this.id, "key", { ...keyArgs(e), row: r, col: c });
        }
      }
      return;
    }
    const move: Record<string, [number, number]> = {
      ArrowDown: [1, 0], ArrowUp: [-1, 0], PageDown: [page, 0], PageUp: [-page, 0],
      ArrowRight: [0, fwd], ArrowLeft: [0, -fwd],
    };
    if (e.key in move && !e.ctrlKey && !e.altKey) {
      e.preventDefault();
      const [dr, dc] = move[e.key];
      this.moveTo(r + dr, c + dc);
      return;
    }
    if (e.ctrlKey && (e.key === "Home" || e.key === "End")) {
      e.preventDefault();
      this.moveTo(e.key === "Home" ? 0 : (this.props.n ?? 1) - 1, c);
      return;
    }
    // F2 edits the cell where it stands, whatever keys the grid's screen takes itself.
    if (e.key === "F2" && !e.ctrlKey && !e.altKey && !e.shiftKey && this.beginEdit()) {
      e.preventDefault();
      e.stopPropagation();
      return;
    }
    if (e.key === "Enter" && this.props.picker) {
      e.preventDefault();
      e.stopPropagation();
      this.s.fire(this.id, "dblclick", { row: r, col: c });
      return;
    }
    if (this.props.keys && isCommandKey(e, false)) {
      e.preventDefault();
      e.stopPropagation();
      this.s.fire(this.id, "key", { ...keyArgs(e), row: r, col: c });
      return;
    }
    if (e.key === "Enter" || e.key === "F2") {
      if (this.beginEdit()) { e.preventDefault(); e.stopPropagation(); }
      return;
    }
    if (isPrintable(e) && this.editable(r, c)) {
      const col = this.cols[c];
      if (col.pick?.length) return;
      // Typing into a cell begins its edit with the key (a digit of an Arabic keyboard as
      // the digit it stands for).
      const ch = col.num ? latinDigits(e.key) : e.key;
      e.preventDefault();
      if (acceptsChar(col.filter, ch, "", 0, 0)) this.beginEdit(ch);
      else this.refused(c, e.key);
    } else if (isPrintable(e) && this.editableColumn(c) && this.awaitingRows()) {
      e.preventDefault();
      this.s.holdForRows(e);
    }
  }

  value(): unknown {
    if (!this.props.multi) return { col: this.props.col ?? 0 };
    // The chosen rows as row-keyed flags, the shape every widget value may take.
    const sel: Record<string, boolean> = {};
    for (const r of this.props.sel ?? []) sel[String(r)] = true;
    return { col: this.props.col ?? 0, sel };
  }
  // The grid has the focus and its current row's data is still on its way (a key typed now
  // would find no cell to edit).
  awaitingRows(): boolean {
    const r = this.props.row ?? -1;
    if (r < 0 || r >= (this.props.n ?? 0) || !this.el.contains(document.activeElement)) return false;
    const data = this.cache.get(r);
    return !data || data.dv !== this.props.dv;
  }
  focusTarget(): HTMLElement { return this.view; }
  dispose(): void {
    if (this.frame) cancelAnimationFrame(this.frame);
    grids.delete(this);
  }
}

registerWidget("grid", (s, id, t, p) => new GridW(s, id, t, p));
