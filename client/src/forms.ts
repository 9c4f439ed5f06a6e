// Forms: the main form fills the page; the others are windows with a title bar, moved by
// dragging the title, sized at the corner, stacked by their order, modal ones over a mask.
import { firstBox, nextStop, takesFocus } from "./focus";
import { isCommandKey, keyArgs, shortcutOf } from "./keys";
import { registerWidget, type Props, type Session } from "./session";
import { MENU_BAR, TITLE_BAR, W, text } from "./widget";

export class FormW extends W {
  title!: HTMLElement;
  caption!: HTMLElement;
  closeBtn!: HTMLButtonElement;
  menuSlot!: HTMLElement;
  body!: HTMLElement;
  mask?: HTMLElement;
  moved = false;
  private resizeObserver?: ResizeObserver;
  // Where the keyboard last was in this form, to go back to when a window over it closes.
  private lastFocus?: HTMLElement;
  private lastFocusOwner?: W;

  build(): void {
    const main = !!this.props.main;
    this.el.classList.toggle("t-main", main);
    this.el.setAttribute("role", main ? "main" : "dialog");
    this.title = document.createElement("div");
    this.title.className = "t-title";
    this.caption = document.createElement("span");
    this.caption.className = "t-caption";
    this.closeBtn = document.createElement("button");
    this.closeBtn.className = "t-close";
    this.closeBtn.type = "button";
    this.closeBtn.tabIndex = -1;
    text(this.closeBtn, "\u00d7");
    this.closeBtn.addEventListener("click", () => this.s.fire(this.id, "close"));
    this.title.append(this.caption, this.closeBtn);
    this.menuSlot = document.createElement("div");
    this.menuSlot.className = "t-menuslot";
    this.body = document.createElement("div");
    this.body.className = "t-body";
    this.el.append(this.title, this.menuSlot, this.body);
    if (!main) {
      this.title.addEventListener("mousedown", (e) => this.startDrag(e));
      this.el.addEventListener("mousedown", () => this.toFront());
      this.resizeObserver = new ResizeObserver(() => this.s.queueLayout());
      this.resizeObserver.observe(this.el);
    }
    this.el.addEventListener("keydown", (e) => this.onKey(e));
    this.el.addEventListener("focusin", (e) => {
      const target = e.target as HTMLElement;
      if (this.s.formOf(target) !== this) return;
      this.lastFocus = target;
      this.lastFocusOwner = this.s.ownerOf(target);
    });
  }

  // The focus given to the form itself (a form shown, a new document): its first box.
  focus(): void { firstBox(this)?.focus(); }

  // Back to where the keyboard was when a window over this form took it: the same element,
  // else its control (a grid whose cell editor is gone), else the first box.
  restoreFocus(): void {
    if (takesFocus(this.lastFocus ?? null)) { this.lastFocus!.focus(); return; }
    const owner = this.lastFocusOwner;
    if (owner && owner !== this && this.s.widgets.get(owner.id) === owner) {
      const target = owner.focusTarget();
      if (takesFocus(target)) { target!.focus(); return; }
    }
    this.focus();
  }

  container(): HTMLElement { return this.body; }

  adopt(child: W): void {
    if (child.type === "mainmenu") this.menuSlot.appendChild(child.el);
    else this.body.appendChild(child.el);
  }

  update(c: Props, first: boolean): void {
    const p = this.props;
    if ("caption" in c) text(this.caption, p.caption);
    if ("rtl" in c || first) this.el.dir = p.rtl ? "rtl" : "ltr";
    if ("theme" in c) {
      for (const cls of Array.from(this.el.classList)) if (cls.startsWith("theme-")) this.el.classList.remove(cls);
      if (p.theme) this.el.classList.add("theme-" + p.theme);
    }
    if ("noclose" in c || first) this.closeBtn.hidden = !!p.noclose;
    if ("border" in c || first) this.el.classList.toggle("t-fixed", p.border !== undefined && p.border !== 0);
    if ("menu" in c || first) this.menuSlot.hidden = !p.menu;
    if ("z" in c || "modal" in c || "hidden" in c || first) this.stack();
    if ("hidden" in c && !p.hidden && !first) this.moved = false;
  }

  private stack(): void {
    const p = this.props;
    const z = p.main ? 1 : 10 + (p.z ?? 0) * 2;
    this.el.style.zIndex = String(z);
    if (p.modal && !p.hidden) {
      if (!this.mask) {
        this.mask = document.createElement("div");
        this.mask.className = "t-mask";
        this.s.root.appendChild(this.mask);
      }
      this.mask.style.zIndex = String(z - 1);
    } else {
      this.mask?.remove();
      this.mask = undefined;
    }
  }

  dispose(): void {
    this.mask?.remove();
    this.resizeObserver?.disconnect();
  }

  private toFront(): void {
    let top = 0;
    for (const w of this.s.widgets.values()) if (!w.parent && !w.props.hidden) top = Math.max(top, w.props.z ?? 0);
    if ((this.props.z ?? 0) < top && !this.props.modal) this.s.fire(this.id, "front");
  }

  private startDrag(e: MouseEvent): void {
    if (e.button !== 0 || e.target === this.closeBtn) return;
    const startX = e.clientX, startY = e.clientY;
    const left = this.el.offsetLeft, top = this.el.offsetTop;
    const move = (m: MouseEvent) => {
      this.moved = true;
      this.el.style.left = left + m.clientX - startX + "px";
      this.el.style.top = Math.max(0, top + m.clientY - startY) + "px";
    };
    const up = () => { document.removeEventListener("mousemove", move); document.removeEventListener("mouseup", up); };
    document.addEventListener("mousemove", move);
    document.addEventListener("mouseup", up);
    e.preventDefault();
  }

  private onKey(e: KeyboardEvent): void {
    if (e.defaultPrevented || !this.enabled()) return;
    const target = e.target as HTMLElement;
    const inText = target instanceof HTMLTextAreaElement;
    const plain = !e.ctrlKey && !e.altKey && !e.metaKey;
    // Enter and Space on a button press it, and Space ticks a check box: the browser's own
    // doing, which no key handling of the form takes away.
    if (plain && (e.key === "Enter" || e.key === " ") && pressable(target, e.key)) return;
    if (e.key === "Tab" && !e.ctrlKey && !e.altKey) {
      const next = nextStop(this, target, e.shiftKey);
      if (next) { e.preventDefault(); next.focus(); }
      return;
    }
    if (e.key === "Enter" && !inText && !(target instanceof HTMLButtonElement)) {
      const btn = this.findButton("default");
      if (btn) { e.preventDefault(); btn.press(); return; }
    }
    if (e.key === "Escape") {
      const btn = this.findButton("cancel");
      if (btn) { e.preventDefault(); btn.press(); return; }
    }
    const inBox = target instanceof HTMLInputElement || inText;
    // The keys the form's buttons name ("Save [F12]") go to the form, which presses the
    // button unless its own key handling takes them; a text box keeps its editing keys.
    const named = (this.props.sc as string[] | undefined)?.includes(shortcutOf(e)) &&
      !(inBox && e.ctrlKey && !e.altKey && "acvxyzACVXYZ".includes(e.key));
    if ((this.props.keys && isCommandKey(e, inBox)) || named) {
      e.preventDefault();
      this.s.fire(this.id, "key", keyArgs(e));
    }
  }

  private findButton(kind: "default" | "cancel"): ButtonLike | undefined {
    const walk = (w: W): ButtonLike | undefined => {
      for (const c of w.children) {
        if (c.props.hidden || c.props.disabled) continue;
        if (c.type === "button" && c.props[kind]) return c as unknown as ButtonLike;
        const found = walk(c);
        if (found) return found;
      }
      return undefined;
    };
    return walk(this);
  }

  inner(w: number, h: number): { w: number; h: number } {
    const menu = this.props.menu ? MENU_BAR : 0;
    return { w, h: h - (this.props.main ? 0 : TITLE_BAR) - menu };
  }

  layoutForm(): void {
    if (this.props.hidden) return;
    const st = this.el.style;
    let w: number, h: number;
    if (this.props.main) {
      w = this.s.root.clientWidth || window.innerWidth;
      h = this.s.root.clientHeight || window.innerHeight;
    } else {
      const sized = this.el.offsetWidth > 0 && this.moved;
      w = sized ? this.el.offsetWidth : this.props.w;
      h = sized ? this.el.offsetHeight : this.props.h;
      if (this.el.dataset.w !== String(this.props.w) || this.el.dataset.h !== String(this.props.h)) {
        this.el.dataset.w = String(this.props.w);
        this.el.dataset.h = String(this.props.h);
        st.width = this.props.w + "px";
        st.height = this.props.h + "px";
        w = this.props.w; h = this.props.h;
      } else {
        w = this.el.offsetWidth || w;
        h = this.el.offsetHeight || h;
      }
      if (!this.moved) {
        const pw = window.innerWidth, ph = window.innerHeight;
        const x = this.props.designed ? this.props.x : Math.max(0, (pw - w) / 2);
        const y = this.props.designed ? this.props.y : Math.max(0, (ph - h) / 2);
        st.left = x + "px";
        st.top = y + "px";
      }
    }
    const inner = this.inner(w, h);
    this.layoutChildren(inner.w, inner.h, !!this.props.rtl);
  }
}

export interface ButtonLike { press(): void }

function pressable(el: HTMLElement, key: string): boolean {
  if (el instanceof HTMLButtonElement || el instanceof HTMLSelectElement) return true;
  return key === " " && el instanceof HTMLInputElement && (el.type === "checkbox" || el.type === "radio");
}

registerWidget("form", (s, id, t, p) => new FormW(s, id, t, p));
registerWidget("frame", (s, id, t, p) => new W(s, id, t, p));
