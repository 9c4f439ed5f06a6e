// Menus: the form's menu bar and the popup menus under buttons. A click on an item posts
// only the item's id.
//
// The keyboard works a menu as the mouse does: a menu dropped down from its button by the
// keyboard has its first row focused; the arrows move along a list (Down and Up) and into
// and out of a submenu (the reading direction's forward arrow opens it, the other closes
// it); Enter or Space opens a submenu or chooses a leaf; Escape closes the innermost list
// and, at the top, gives the focus back to the button the menu came from.
import { registerWidget, type Props } from "./session";
import { W, text } from "./widget";

let openMenus: HTMLElement[] = [];
// The button the open popup dropped down from, which takes the focus back.
let opener: HTMLElement | undefined;

function closeMenus(refocus = false): void {
  const hadFocus = openMenus.some((m) => m.contains(document.activeElement));
  for (const m of openMenus) m.classList.remove("t-open");
  openMenus = [];
  if ((refocus || hadFocus) && opener?.isConnected) opener.focus();
  opener = undefined;
}
document.addEventListener("mousedown", (e) => {
  if (!(e.target as HTMLElement).closest?.(".t-menulist, .t-menubar")) closeMenus();
});
document.addEventListener("keydown", (e) => {
  if (e.key !== "Escape" || !openMenus.length) return;
  e.stopPropagation();
  e.preventDefault();
  // Escape in a submenu closes that submenu alone, its item keeping the focus.
  const row = document.activeElement as HTMLElement | null;
  const list = row?.closest(".t-menulist") as HTMLElement | null;
  const parentRow = list?.parentElement?.querySelector(":scope > .t-mrow") as HTMLElement | null;
  if (list && list.classList.contains("t-sub") && parentRow) {
    list.classList.remove("t-open");
    openMenus = openMenus.filter((m) => m !== list);
    parentRow.focus();
    return;
  }
  closeMenus(true);
}, true);

// The rows of a list a key may move to: shown, not separators, not disabled.
function rowsOf(list: HTMLElement): HTMLElement[] {
  return Array.from(list.children)
    .filter((li) => li instanceof HTMLElement && !li.classList.contains("t-sep") && !li.classList.contains("t-hidden") &&
      !li.classList.contains("t-disabled"))
    .map((li) => li.querySelector(":scope > .t-mrow") as HTMLElement)
    .filter((r) => !!r);
}

function focusFirstRow(list: HTMLElement | undefined): void {
  if (list) rowsOf(list)[0]?.focus();
}

class MenuItemW extends W {
  row!: HTMLElement;
  sub?: HTMLElement;
  constructor(...a: ConstructorParameters<typeof W>) { super(a[0], a[1], a[2], a[3], "li"); }
  build(): void {
    this.row = document.createElement("div");
    this.row.className = "t-mrow";
    this.row.tabIndex = -1;
    this.row.setAttribute("role", "menuitem");
    this.el.appendChild(this.row);
    this.row.addEventListener("click", (e) => {
      e.stopPropagation();
      this.choose(false);
    });
    this.row.addEventListener("mouseenter", () => {
      if (this.children.length && this.parent?.type === "menuitem") this.open();
    });
    this.row.addEventListener("keydown", (e) => this.onKey(e));
  }
  // A click, or Enter or Space: a submenu opens (its first row focused when by key), a leaf
  // is chosen.
  private choose(byKey: boolean): void {
    if (this.props.sep || this.props.disabled) return;
    if (this.children.length) {
      if (byKey) { this.open(); focusFirstRow(this.sub); } else this.toggle();
      return;
    }
    closeMenus(byKey);
    this.s.fire(this.id, "click");
  }
  private onKey(e: KeyboardEvent): void {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const list = this.el.parentElement as HTMLElement;
    const rows = rowsOf(list);
    const at = rows.indexOf(this.row);
    const bar = list.classList.contains("t-menutop");
    const rtl = (this.row.closest("[dir]")?.getAttribute("dir") ?? "ltr") === "rtl";
    const forward = rtl ? "ArrowLeft" : "ArrowRight", backward = rtl ? "ArrowRight" : "ArrowLeft";
    const step = (by: number) => rows[(at + by + rows.length) % rows.length]?.focus();
    let done = true;
    if (e.key === "Enter" || e.key === " ") this.choose(true);
    else if (e.key === (bar ? forward : "ArrowDown")) step(1);
    else if (e.key === (bar ? backward : "ArrowUp")) step(-1);
    else if (e.key === "Home") rows[0]?.focus();
    else if (e.key === "End") rows[rows.length - 1]?.focus();
    else if ((e.key === forward || (bar && e.key === "ArrowDown")) && this.children.length) this.choose(true);
    else if (e.key === backward && list.classList.contains("t-sub")) {
      list.classList.remove("t-open");
      openMenus = openMenus.filter((m) => m !== list);
      (list.parentElement?.querySelector(":scope > .t-mrow") as HTMLElement | null)?.focus();
    } else if (e.key === "Tab") { closeMenus(true); }
    else done = false;
    if (done) { e.preventDefault(); e.stopPropagation(); }
  }
  container(): HTMLElement {
    if (!this.sub) {
      this.sub = document.createElement("ul");
      this.sub.className = "t-menulist t-sub";
      this.sub.setAttribute("role", "menu");
      this.el.appendChild(this.sub);
      this.el.classList.add("t-hassub");
      this.row.setAttribute("aria-haspopup", "menu");
    }
    return this.sub;
  }
  private open(): void {
    if (!this.sub) return;
    const keep = new Set<HTMLElement>();
    for (let n: HTMLElement | null = this.sub; n; n = n.parentElement?.closest(".t-menulist") as HTMLElement | null) keep.add(n);
    for (const m of openMenus) if (!keep.has(m)) m.classList.remove("t-open");
    openMenus = openMenus.filter((m) => keep.has(m));
    this.sub.classList.add("t-open");
    if (!openMenus.includes(this.sub)) openMenus.push(this.sub);
    keepInView(this.sub);
  }
  private toggle(): void {
    if (this.sub?.classList.contains("t-open")) closeMenus();
    else this.open();
  }
  update(c: Props): void {
    const p = this.props;
    if ("sep" in c) this.el.classList.toggle("t-sep", !!p.sep);
    if ("caption" in c) text(this.row, p.caption);
    if ("picture" in c && p.picture) {
      const img = document.createElement("img");
      img.alt = "";
      img.src = "/imgs/" + encodeURIComponent(p.picture);
      this.row.prepend(img);
    }
  }
}

class MainMenuW extends W {
  list!: HTMLElement;
  build(): void {
    this.el.classList.add("t-menubar");
    this.list = document.createElement("ul");
    this.list.className = "t-menutop";
    this.list.setAttribute("role", "menubar");
    this.el.appendChild(this.list);
  }
  container(): HTMLElement { return this.list; }
}

class PopupW extends W {
  list!: HTMLElement;
  build(): void {
    this.list = document.createElement("ul");
    this.list.className = "t-menulist t-popup";
    this.list.setAttribute("role", "menu");
    this.el.appendChild(this.list);
  }
  container(): HTMLElement { return this.list; }
  // byKey: dropped down by Enter or Space on its button, so its first row takes the focus.
  popup(at: HTMLElement, byKey = false): void {
    closeMenus();
    opener = at;
    const r = at.getBoundingClientRect();
    const st = this.list.style;
    document.body.appendChild(this.el);
    this.el.dir = at.closest("[dir]")?.getAttribute("dir") ?? "ltr";
    st.top = r.bottom + "px";
    if (this.el.dir === "rtl") { st.left = ""; st.right = window.innerWidth - r.right + "px"; }
    else { st.right = ""; st.left = r.left + "px"; }
    this.list.classList.add("t-open");
    openMenus.push(this.list);
    keepInView(this.list);
    if (byKey) focusFirstRow(this.list);
  }
}

// A list longer than the room below its row moves up, and one taller than the page scrolls,
// so that every leaf can be reached on a small screen.
function keepInView(list: HTMLElement): void {
  list.style.maxHeight = "";
  list.style.overflowY = "";
  list.style.marginTop = "";
  const r = list.getBoundingClientRect(), room = window.innerHeight - 4;
  if (r.height > room) {
    list.style.maxHeight = room + "px";
    list.style.overflowY = "auto";
  }
  const bottom = list.getBoundingClientRect().bottom;
  if (bottom > room) list.style.marginTop = -Math.min(bottom - room, list.getBoundingClientRect().top) + "px";
}

registerWidget("menuitem", (s, id, t, p) => new MenuItemW(s, id, t, p));
registerWidget("mainmenu", (s, id, t, p) => new MainMenuW(s, id, t, p));
registerWidget("popup", (s, id, t, p) => new PopupW(s, id, t, p));
