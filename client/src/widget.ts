// The browser's copy of a server control: builds its element from the properties, applies
// changed properties, and lays out its children by bounds, alignment and anchors, mirrored
// in right-to-left forms. Texts are always set as text, never as markup.
import type { Op, Props, Session } from "./session";

export const TITLE_BAR = 30;
export const MENU_BAR = 28;
export const TAB_STRIP = 28;

const NOT_LAID_OUT = new Set(["menuitem", "popup", "mainmenu", "timer"]);

export interface Rect { x: number; y: number; w: number; h: number }

export class W {
  readonly s: Session;
  readonly id: number;
  readonly type: string;
  props: Props;
  parent?: W;
  children: W[] = [];
  el: HTMLElement;
  private hovered = false;
  private hoverWatched = false;

  constructor(s: Session, id: number, type: string, props: Props, tag = "div") {
    this.s = s;
    this.id = id;
    this.type = type;
    this.props = { ...props };
    this.el = document.createElement(tag);
    this.el.dataset.wid = String(id);
    this.el.classList.add("t-" + type);
    if (props.name) this.el.dataset.name = props.name;
  }

  // Called once after creation, with the parent (none for forms).
  attach(parent?: W): void {
    this.parent = parent;
    if (parent) {
      parent.children.push(this);
      parent.adopt(this);
    } else {
      this.s.root.appendChild(this.el);
    }
    this.build();
    this.applyCommon(this.props);
    this.update(this.props, true);
  }

  // Places a child's element; containers override.
  adopt(child: W): void { this.container().appendChild(child.el); }
  container(): HTMLElement { return this.el; }

  build(): void {}

  set(changed: Props): void {
    for (const [k, v] of Object.entries(changed)) {
      if (v === null) delete this.props[k];
      else this.props[k] = v;
    }
    this.applyCommon(changed);
    this.update(changed, false);
    this.s.queueLayout();
  }

  // Type-specific properties; `changed` holds the keys that changed (null: back to default).
  update(_changed: Props, _first: boolean): void {}

  private applyCommon(c: Props): void {
    const p = this.props;
    const st = this.el.style;
    if ("hint" in c) { if (p.hint) this.el.title = p.hint; else this.el.removeAttribute("title"); }
    if ("color" in c && !this.hovered) st.backgroundColor = p.color ?? "";
    if ("hcolor" in c && p.hcolor && !this.hoverWatched) {
      // The pointer's colour is the browser's own business: no message to the server.
      this.hoverWatched = true;
      this.el.addEventListener("mouseenter", () => {
        this.hovered = true;
        if (this.props.hcolor) this.el.style.backgroundColor = this.props.hcolor;
      });
      this.el.addEventListener("mouseleave", () => {
        this.hovered = false;
        this.el.style.backgroundColor = this.props.color ?? "";
      });
    }
    if ("fcolor" in c) st.color = p.fcolor ?? "";
    if ("fsize" in c) st.fontSize = p.fsize ? p.fsize + "px" : "";
    if ("bold" in c) st.fontWeight = p.bold ? "bold" : "";
    if ("hidden" in c) this.el.classList.toggle("t-hidden", !!p.hidden);
    if ("disabled" in c) this.setDisabled(!!p.disabled);
  }

  setDisabled(disabled: boolean): void { this.el.classList.toggle("t-disabled", disabled); }

  // Whether the control and its parents are enabled.
  enabled(): boolean {
    for (let w: W | undefined = this; w; w = w.parent) if (w.props.disabled) return false;
    return true;
  }

  value(): unknown { return undefined; }
  focus(): void { (this.focusTarget() ?? this.el).focus(); }
  focusTarget(): HTMLElement | null { return null; }
  rows(_op: Op): void {}
  // How a click held during a wait is played back; null uses the plain replay.
  captureMouse(_e: MouseEvent): (() => void) | null { return null; }

  rtl(): boolean {
    let w: W = this;
    while (w.parent) w = w.parent;
    return !!w.props.rtl;
  }

  destroy(): void {
    for (const c of [...this.children]) c.destroy();
    this.dispose();
    this.el.remove();
    this.s.widgets.delete(this.id);
    this.s.dirty.delete(this.id);
    if (this.parent) this.parent.children = this.parent.children.filter((c) => c !== this);
  }
  dispose(): void {}

  // ---- layout ----------------------------------------------------------------------------

  layoutForm(): void {}

  // The area children are laid out in, for an outer size.
  inner(w: number, h: number): { w: number; h: number } { return { w, h }; }

  // Lays out the children inside a client area of the given size.
  layoutChildren(cw: number, ch: number, rtl: boolean): void {
    const kids = this.children.filter((c) => !NOT_LAID_OUT.has(c.type));
    const rest: Rect = { x: 0, y: 0, w: cw, h: ch };
    const byAlign = (a: number) => kids.filter((k) => (k.props.align ?? 0) === a && !k.props.hidden);
    const place = (k: W, r: Rect) => k.place(r, cw, rtl);
    for (const k of byAlign(1).sort((a, b) => a.props.y - b.props.y)) {
      const h = Math.min(k.props.h, rest.h);
      place(k, { x: rest.x, y: rest.y, w: rest.w, h });
      rest.y += h; rest.h -= h;
    }
    for (const k of byAlign(2).sort((a, b) => b.props.y - a.props.y)) {
      const h = Math.min(k.props.h, rest.h);
      place(k, { x: rest.x, y: rest.y + rest.h - h, w: rest.w, h });
      rest.h -= h;
    }
    for (const k of byAlign(3).sort((a, b) => a.props.x - b.props.x)) {
      const w = Math.min(k.props.w, rest.w);
      place(k, { x: rest.x, y: rest.y, w, h: rest.h });
      rest.x += w; rest.w -= w;
    }
    for (const k of byAlign(4).sort((a, b) => b.props.x - a.props.x)) {
      const w = Math.min(k.props.w, rest.w);
      place(k, { x: rest.x + rest.w - w, y: rest.y, w, h: rest.h });
      rest.w -= w;
    }
    for (const k of byAlign(5)) place(k, { ...rest });
    // Controls without alignment keep their design distance to each anchored edge of the
    // parent as designed (the parent's own design size).
    const dw = this.designWidth(), dh = this.designHeight();
    for (const k of byAlign(0)) {
      const p = k.props;
      const a = p.anch ?? 3;
      let x = p.x, y = p.y, w = p.w, h = p.h;
      const right = dw - (p.x + p.w), bottom = dh - (p.y + p.h);
      if (a & 4) { if (a & 1) w = Math.max(0, cw - p.x - right); else x = cw - right - p.w; }
      if (a & 8) { if (a & 2) h = Math.max(0, ch - p.y - bottom); else y = ch - bottom - p.h; }
      place(k, { x, y, w, h });
    }
  }

  designWidth(): number { return this.inner(this.props.w, this.props.h).w; }
  designHeight(): number { return this.inner(this.props.w, this.props.h).h; }

  // Puts this control at a rectangle of its parent's client area and lays out its children.
  place(r: Rect, parentWidth: number, rtl: boolean): void {
    const x = rtl ? parentWidth - r.x - r.w : r.x;
    const st = this.el.style;
    st.left = x + "px";
    st.top = r.y + "px";
    st.width = Math.max(0, r.w) + "px";
    st.height = Math.max(0, r.h) + "px";
    const inner = this.inner(r.w, r.h);
    this.layoutChildren(inner.w, inner.h, rtl);
    this.placed(r.w, r.h);
  }

  // After the control got its size (grids render their rows here).
  placed(_w: number, _h: number): void {}
}

// Texts go into an isolate of their own direction (<bdi>), so an English name or a
// negative number keeps its reading order inside a right-to-left page ("No." stays
// "No.", "-5.00" stays "-5.00"), while the element keeps the page's alignment.
export function text(el: HTMLElement, value: unknown): void {
  const s = value === undefined || value === null ? "" : String(value);
  if (s === "") { el.textContent = ""; return; }
  const isolate = document.createElement("bdi");
  isolate.textContent = s;
  el.replaceChildren(isolate);
}

export function textAlign(a: string | undefined): string {
  return a === "right" ? "end" : a === "center" ? "center" : "";
}
