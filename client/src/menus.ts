// Menus: the form's menu bar and the popup menus under buttons. A click on an item posts
// only the item's id.
import { registerWidget, type Props } from "./session";
import { W, text } from "./widget";

let openMenus: HTMLElement[] = [];

function closeMenus(): void {
  for (const m of openMenus) m.classList.remove("t-open");
  openMenus = [];
}
document.addEventListener("mousedown", (e) => {
  if (!(e.target as HTMLElement).closest?.(".t-menulist, .t-menubar")) closeMenus();
});
document.addEventListener("keydown", (e) => { if (e.key === "Escape" && openMenus.length) { closeMenus(); e.stopPropagation(); } }, true);

class MenuItemW extends W {
  row!: HTMLElement;
  sub?: HTMLElement;
  constructor(...a: ConstructorParameters<typeof W>) { super(a[0], a[1], a[2], a[3], "li"); }
  build(): void {
    this.row = document.createElement("div");
    this.row.className = "t-mrow";
    this.row.tabIndex = -1;
    this.el.appendChild(this.row);
    this.row.addEventListener("click", (e) => {
      e.stopPropagation();
      if (this.props.sep || this.props.disabled) return;
      if (this.children.length) { this.toggle(); return; }
      closeMenus();
      this.s.fire(this.id, "click");
    });
    this.row.addEventListener("mouseenter", () => {
      if (this.children.length && this.parent?.type === "menuitem") this.open();
    });
  }
  container(): HTMLElement {
    if (!this.sub) {
      this.sub = document.createElement("ul");
      this.sub.className = "t-menulist t-sub";
      this.el.appendChild(this.sub);
      this.el.classList.add("t-hassub");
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
    this.el.appendChild(this.list);
  }
  container(): HTMLElement { return this.list; }
}

class PopupW extends W {
  list!: HTMLElement;
  build(): void {
    this.list = document.createElement("ul");
    this.list.className = "t-menulist t-popup";
    this.el.appendChild(this.list);
  }
  container(): HTMLElement { return this.list; }
  popup(at: HTMLElement): void {
    closeMenus();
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
