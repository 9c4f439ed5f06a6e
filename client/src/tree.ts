// The tree: nodes open and close in the browser (the server is told with the next event);
// choosing a node or double-clicking it goes to the server. A tree whose server asks for
// clicks gets every click on a row, the selected one included, as one "click" that also
// selects; the arrow keys only select.
import { registerWidget, type Props } from "./session";
import { W, text } from "./widget";

interface Node { id: number; text: string; kids?: Node[]; open?: boolean }

class TreeW extends W {
  box!: HTMLElement;
  open = new Map<number, boolean>();
  rowsById = new Map<number, HTMLElement>();
  build(): void {
    this.box = document.createElement("div");
    this.box.className = "t-treebox";
    this.box.tabIndex = 0;
    this.box.setAttribute("role", "tree");
    this.el.appendChild(this.box);
    this.box.addEventListener("keydown", (e) => this.onKey(e));
  }
  update(c: Props): void {
    if ("nodes" in c) {
      this.open.clear();
      this.render();
    } else if ("sel" in c) {
      this.markSelected();
    }
  }
  private render(): void {
    this.rowsById.clear();
    const build = (nodes: Node[], level: number): HTMLElement => {
      const list = document.createElement("div");
      list.setAttribute("role", "group");
      for (const n of nodes) {
        const item = document.createElement("div");
        item.setAttribute("role", "treeitem");
        const row = document.createElement("div");
        row.className = "t-node";
        row.style.paddingInlineStart = level * 16 + 4 + "px";
        row.dataset.node = String(n.id);
        const toggle = document.createElement("span");
        toggle.className = "t-toggle";
        const label = document.createElement("span");
        text(label, n.text);
        row.append(toggle, label);
        item.appendChild(row);
        this.rowsById.set(n.id, row);
        if (n.kids?.length) {
          const kids = build(n.kids, level + 1);
          const isOpen = this.open.get(n.id) ?? !!n.open;
          kids.hidden = !isOpen;
          toggle.textContent = isOpen ? "\u25be" : "\u25b8";
          toggle.classList.add("t-hastoggle");
          toggle.addEventListener("click", (e) => { e.stopPropagation(); this.setOpen(n.id, kids, toggle, kids.hidden); });
          item.appendChild(kids);
        }
        row.addEventListener("click", () => this.click(n.id));
        row.addEventListener("dblclick", () => { if (this.props.dbl && this.enabled()) this.s.fire(this.id, "dblclick", { node: n.id }); });
        list.appendChild(item);
      }
      return list;
    };
    this.box.replaceChildren(build(this.props.nodes ?? [], 0));
    this.markSelected();
  }
  private setOpen(id: number, kids: HTMLElement, toggle: HTMLElement, open: boolean): void {
    kids.hidden = !open;
    toggle.textContent = open ? "\u25be" : "\u25b8";
    this.open.set(id, open);
    this.s.markDirty(this.id);
  }
  private choose(id: number): void {
    if (!this.enabled()) return;
    if (id !== this.props.sel) {
      this.props.sel = id;
      this.markSelected();
      this.s.fire(this.id, "select", { node: id });
    }
  }
  private click(id: number): void {
    if (!this.props.click) { this.choose(id); return; }
    if (!this.enabled()) return;
    this.props.sel = id;
    this.markSelected();
    this.s.fire(this.id, "click", { node: id });
  }
  private markSelected(): void {
    for (const [id, row] of this.rowsById) row.classList.toggle("t-selected", id === this.props.sel);
    this.rowsById.get(this.props.sel)?.scrollIntoView({ block: "nearest" });
  }
  private onKey(e: KeyboardEvent): void {
    const visible = Array.from(this.rowsById.entries()).filter(([, r]) => r.offsetParent !== null);
    const i = visible.findIndex(([id]) => id === this.props.sel);
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      const next = visible[Math.min(visible.length - 1, Math.max(0, i + (e.key === "ArrowDown" ? 1 : -1)))];
      if (next) this.choose(next[0]);
      e.preventDefault();
    } else if (e.key === "Enter" && this.props.dbl && this.props.sel) {
      this.s.fire(this.id, "dblclick", { node: this.props.sel });
      e.preventDefault();
    } else if ((e.key === "ArrowRight" || e.key === "ArrowLeft") && i >= 0) {
      const row = visible[i][1];
      const kids = row.nextElementSibling as HTMLElement | null;
      const toggle = row.querySelector(".t-toggle") as HTMLElement;
      const forward = (e.key === "ArrowRight") !== this.rtl();
      if (kids) this.setOpen(visible[i][0], kids, toggle, forward);
      e.preventDefault();
    }
  }
  value(): unknown {
    const open: Record<string, boolean> = {};
    for (const [id, o] of this.open) open[String(id)] = o;
    return { open };
  }
  focusTarget(): HTMLElement { return this.box; }
}

registerWidget("tree", (s, id, t, p) => new TreeW(s, id, t, p));
