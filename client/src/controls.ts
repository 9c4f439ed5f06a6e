// The everyday controls: panels, labels, text boxes, check and combo boxes, radio groups,
// buttons, tab pages, pictures, the PDF frame, upload, progress bar, timer.
import { digitsOnInput, isCommandKey, isPrintable, keyArgs, pasteInto, typeKey, type KeyFilter } from "./keys";
import { registerWidget, type Props, type Session } from "./session";
import { TAB_STRIP, W, text, textAlign } from "./widget";

class PanelW extends W {
  captionEl?: HTMLElement;
  build(): void {
    this.el.addEventListener("click", (e) => {
      if (this.props.click && this.enabled() && this.ownsClick(e)) this.s.fire(this.id, "click");
    });
  }
  private ownsClick(e: Event): boolean { return this.s.ownerOf(e.target as Node) === this; }
  update(c: Props): void {
    const p = this.props;
    if ("caption" in c) {
      if (p.caption && !this.captionEl) {
        this.captionEl = document.createElement("div");
        this.captionEl.className = "t-pcaption";
        this.el.prepend(this.captionEl);
      }
      if (this.captionEl) text(this.captionEl, p.caption);
    }
    if ("noborder" in c) this.el.classList.toggle("t-noborder", !!p.noborder);
    if ("scroll" in c) this.el.classList.toggle("t-scroll", !!p.scroll);
    if ("legend" in c) this.el.classList.toggle("t-legend", !!p.legend);
    if ("click" in c) this.el.classList.toggle("t-clickable", !!p.click);
  }
  // A scrolling panel lays its children out in its design size, so its content can be
  // larger than the panel and scroll.
  inner(w: number, h: number): { w: number; h: number } {
    if (!this.props.scroll) return { w, h };
    let right = w, bottom = h;
    for (const c of this.children) {
      if (c.props.hidden || c.props.align) continue;
      right = Math.max(right, c.props.x + c.props.w);
      bottom = Math.max(bottom, c.props.y + c.props.h);
    }
    return { w: right, h: bottom };
  }
}

class LabelW extends W {
  update(c: Props): void {
    const p = this.props;
    if ("caption" in c) text(this.el, p.caption);
    if ("talign" in c) this.el.style.textAlign = textAlign(p.talign);
    if ("wrap" in c) this.el.classList.toggle("t-wrap", !!p.wrap);
    if ("click" in c) this.el.classList.toggle("t-clickable", !!p.click);
  }
  build(): void {
    this.el.addEventListener("click", () => { if (this.props.click && this.enabled()) this.s.fire(this.id, "click"); });
  }
}

// Text, memo and number boxes.
class EditW extends W {
  input!: HTMLInputElement | HTMLTextAreaElement;
  constructor(s: Session, id: number, type: string, props: Props) {
    super(s, id, type, props);
  }
  build(): void {
    this.input = this.type === "memo" ? document.createElement("textarea") : document.createElement("input");
    if (this.input instanceof HTMLInputElement) {
      this.input.type = this.props.password ? "password" : "text";
      if (this.type === "number") this.input.inputMode = "decimal";
      this.input.autocomplete = "off";
    }
    // Text takes its direction from its content: an Arabic name with a Latin size ("كلوركس 2L")
    // reads right in an English form, and a Latin code right in an Arabic one.
    if (this.type !== "number" && !this.props.password) this.input.dir = "auto";
    this.el.appendChild(this.input);
    this.input.addEventListener("input", () => {
      digitsOnInput(this.input, this.props.num);
      this.s.markDirty(this.id);
    });
    this.input.addEventListener("change", () => { if (this.props.change) this.s.fire(this.id, "change"); });
    this.input.addEventListener("blur", () => { if (this.props.exit && this.enabled()) this.s.fire(this.id, "exit"); });
    this.input.addEventListener("keydown", (e) => this.onKey(e as KeyboardEvent));
    this.input.addEventListener("paste", (e) =>
      pasteInto(this.input, e as ClipboardEvent, this.props.filter as KeyFilter, this.props.num, (t) => this.refused(t)));
  }
  // A character or paste the box's filter dropped: the server tells the user what it takes.
  // What was typed before it is taken first, as Enter takes it: the message box is about to
  // take the keyboard, and a text the server has not taken would not outlive it.
  private refused(typed: string): void {
    if (!this.enabled()) return;
    if (this.props.change && this.s.dirty.has(this.id)) this.s.fire(this.id, "change");
    this.s.fire(this.id, "refuse", { ch: typed });
  }
  private onKey(e: KeyboardEvent): void {
    const el = this.input;
    // The space bar of a box that opens its picker with it types nothing.
    if (this.props.spc && this.props.keys && e.key === " " && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      e.stopPropagation();
      this.s.fire(this.id, "key", keyArgs(e));
      return;
    }
    if (isPrintable(e)) {
      typeKey(el, e, this.props.filter as KeyFilter, this.props.num, (t) => this.refused(t));
      return;
    }
    if (e.key === "Enter" && this.props.change && el instanceof HTMLInputElement && this.s.dirty.has(this.id)) {
      this.s.fire(this.id, "change");
    }
    if (this.props.keys && isCommandKey(e, true) && !(e.key === "Enter" && el instanceof HTMLTextAreaElement)) {
      e.preventDefault();
      e.stopPropagation();
      this.s.fire(this.id, "key", keyArgs(e));
    }
  }
  update(c: Props): void {
    const p = this.props, el = this.input;
    if ("text" in c && !p.password) el.value = p.text ?? "";
    if ("pwset" in c && !p.pwset) el.value = "";
    if ("ro" in c) el.readOnly = !!p.ro;
    if ("max" in c) { if (p.max) el.maxLength = p.max; else el.removeAttribute("maxLength"); }
    if ("talign" in c) el.style.textAlign = textAlign(p.talign);
    if ("empty" in c) el.placeholder = p.empty ?? "";
    if ("nowrap" in c && el instanceof HTMLTextAreaElement) el.wrap = p.nowrap ? "off" : "soft";
  }
  setDisabled(d: boolean): void { super.setDisabled(d); if (this.input) this.input.disabled = d; }
  value(): unknown { return { text: this.input.value }; }
  focusTarget(): HTMLElement { return this.input; }
}

class DateW extends W {
  input!: HTMLInputElement;
  build(): void {
    this.input = document.createElement("input");
    this.input.type = this.type === "time" ? "time" : "date";
    this.el.appendChild(this.input);
    this.input.addEventListener("input", () => this.s.markDirty(this.id));
    this.input.addEventListener("change", () => { this.s.markDirty(this.id); if (this.props.change) this.s.fire(this.id, "change"); });
  }
  update(c: Props): void {
    const key = this.type === "time" ? "time" : "date";
    if (key in c) this.input.value = this.props[key] ?? "";
    if ("ro" in c) this.input.readOnly = !!this.props.ro;
  }
  setDisabled(d: boolean): void { super.setDisabled(d); if (this.input) this.input.disabled = d; }
  value(): unknown { return { [this.type === "time" ? "time" : "date"]: this.input.value }; }
  focusTarget(): HTMLElement { return this.input; }
}

class CheckW extends W {
  box!: HTMLInputElement;
  label!: HTMLSpanElement;
  build(): void {
    const wrap = document.createElement("label");
    this.box = document.createElement("input");
    this.box.type = "checkbox";
    this.label = document.createElement("span");
    wrap.append(this.box, this.label);
    this.el.appendChild(wrap);
    this.box.addEventListener("click", (e) => { if (this.props.ro) e.preventDefault(); });
    this.box.addEventListener("change", () => {
      this.s.markDirty(this.id);
      if (this.props.change) this.s.fire(this.id, "change");
    });
  }
  update(c: Props): void {
    if ("caption" in c) text(this.label, this.props.caption);
    if ("checked" in c) this.box.checked = !!this.props.checked;
  }
  setDisabled(d: boolean): void { super.setDisabled(d); if (this.box) this.box.disabled = d; }
  value(): unknown { return { checked: this.box.checked }; }
  focusTarget(): HTMLElement { return this.box; }
}

// Combo boxes: a list to choose from, or a box to type into with suggestions.
class ComboW extends W {
  select?: HTMLSelectElement;
  input?: HTMLInputElement;
  list?: HTMLDataListElement;
  build(): void { this.rebuild(); }
  private rebuild(): void {
    this.el.replaceChildren();
    this.select = this.input = this.list = undefined;
    if (this.props.editable) {
      this.input = document.createElement("input");
      this.list = document.createElement("datalist");
      this.list.id = "t-list-" + this.id;
      this.input.setAttribute("list", this.list.id);
      this.input.autocomplete = "off";
      this.el.append(this.input, this.list);
      this.input.addEventListener("input", () => this.s.markDirty(this.id));
      this.input.addEventListener("change", () => { this.s.markDirty(this.id); if (this.props.change) this.s.fire(this.id, "change"); });
    } else {
      this.select = document.createElement("select");
      this.el.appendChild(this.select);
      this.select.addEventListener("change", () => {
        if (this.props.ro) { this.select!.selectedIndex = this.props.index ?? -1; return; }
        this.s.markDirty(this.id);
        if (this.props.change) this.s.fire(this.id, "change");
      });
    }
    this.fill();
  }
  private fill(): void {
    const items: string[] = this.props.items ?? [];
    if (this.select) {
      this.select.replaceChildren(...items.map((t) => { const o = document.createElement("option"); o.textContent = t; return o; }));
      this.select.selectedIndex = this.props.index ?? -1;
    } else if (this.input && this.list) {
      this.list.replaceChildren(...items.map((t) => { const o = document.createElement("option"); o.value = t; return o; }));
      this.input.value = this.props.text ?? "";
      this.input.readOnly = !!this.props.ro;
      if (this.props.max) this.input.maxLength = this.props.max;
    }
  }
  update(c: Props, first: boolean): void {
    if (first) return;
    if ("editable" in c) { this.rebuild(); return; }
    if ("items" in c || "index" in c || "text" in c || "ro" in c || "max" in c) this.fill();
  }
  setDisabled(d: boolean): void { super.setDisabled(d); if (this.select) this.select.disabled = d; if (this.input) this.input.disabled = d; }
  value(): unknown {
    if (this.select) return { index: this.select.selectedIndex };
    const t = this.input!.value;
    const items: string[] = this.props.items ?? [];
    return { index: items.indexOf(t), text: t };
  }
  focusTarget(): HTMLElement | null { return this.select ?? this.input ?? null; }
}

class RadioW extends W {
  legend!: HTMLElement;
  box!: HTMLElement;
  inputs: HTMLInputElement[] = [];
  build(): void {
    const fs = document.createElement("fieldset");
    this.legend = document.createElement("legend");
    this.box = document.createElement("div");
    this.box.className = "t-radios";
    fs.append(this.legend, this.box);
    this.el.appendChild(fs);
  }
  update(c: Props, first: boolean): void {
    const p = this.props;
    if ("caption" in c) { text(this.legend, p.caption); this.legend.hidden = !p.caption; }
    if ("items" in c || "cols" in c || first) {
      this.box.style.gridTemplateColumns = `repeat(${p.cols ?? 1}, 1fr)`;
      this.inputs = [];
      this.box.replaceChildren(...(p.items ?? []).map((t: string, i: number) => {
        const l = document.createElement("label");
        const r = document.createElement("input");
        r.type = "radio";
        r.name = "t-radio-" + this.id;
        r.addEventListener("click", (e) => { if (this.props.ro) e.preventDefault(); });
        r.addEventListener("change", () => {
          this.s.markDirty(this.id);
          if (this.props.change) this.s.fire(this.id, "change");
        });
        r.dataset.index = String(i);
        this.inputs.push(r);
        const span = document.createElement("span");
        span.textContent = t;
        l.append(r, span);
        return l;
      }));
    }
    this.inputs.forEach((r, i) => { r.checked = i === p.index; r.disabled = !!p.disabled; });
  }
  setDisabled(d: boolean): void { super.setDisabled(d); for (const r of this.inputs ?? []) r.disabled = d; }
  value(): unknown { return { index: this.inputs.findIndex((r) => r.checked) }; }
}

// Buttons whose captions are fitted together: every caption is measured in one pass, after
// every button has been put back to its plain look, so a page of buttons costs the browser
// one layout rather than one per button (a layout of Arabic captions is dear).
//
// The buttons with pictures of one toolbar (one parent) are fitted as one: when a caption
// does not fit beside its picture, the toolbar's captions are all set closer in a smaller
// type; when one still does not fit, the toolbar shows its pictures alone. A toolbar never
// shows one button's picture without its caption among captioned neighbours ("Prior"
// showing only its arrow).
const fitting = new Set<ButtonW>();
let fitQueued = false;
function fitButtons(): void {
  fitQueued = false;
  const buttons = new Set<ButtonW>();
  for (const b of fitting) for (const x of b.toolbar()) buttons.add(x);
  fitting.clear();
  for (const b of buttons) b.unfit();
  const tight = new Set([...buttons].filter((b) => b.tight()));
  const bars = new Map<W | undefined, ButtonW[]>();
  for (const b of buttons) if (b.img) bars.set(b.parent, [...(bars.get(b.parent) ?? []), b]);
  const squeezed = [...bars.values()].filter((bar) => bar.some((b) => tight.has(b)));
  for (const bar of squeezed) for (const b of bar) b.squeeze();
  const pictureOnly = new Set(squeezed.filter((bar) => bar.some((b) => b.tight())).flat());
  for (const b of buttons) b.showFit(b.img ? pictureOnly.has(b) : tight.has(b));
}
function queueFit(b: ButtonW): void {
  fitting.add(b);
  if (!fitQueued) { fitQueued = true; queueMicrotask(fitButtons); }
}
const buttonOf = new WeakMap<Element, ButtonW>();
// A font that arrives after the captions were measured draws them anew: they are fitted again.
const shownButtons = new Set<ButtonW>();
document.fonts?.addEventListener("loadingdone", () => {
  for (const b of shownButtons) fitting.add(b);
  fitButtons();
});
const resized = new ResizeObserver((entries) => {
  for (const e of entries) { const b = buttonOf.get(e.target); if (b) fitting.add(b); }
  fitButtons();
});

export class ButtonW extends W {
  button!: HTMLButtonElement;
  img?: HTMLImageElement;
  label!: HTMLSpanElement;
  constructor(s: Session, id: number, type: string, props: Props) { super(s, id, type, props); }
  build(): void {
    this.button = document.createElement("button");
    this.button.type = "button";
    this.label = document.createElement("span");
    this.button.appendChild(this.label);
    this.el.appendChild(this.button);
    // A click the keyboard made (Enter or Space) carries no count.
    this.button.addEventListener("click", (e) => this.press(e.detail === 0));
    buttonOf.set(this.el, this);
    resized.observe(this.el);
    shownButtons.add(this);
  }
  dispose(): void { shownButtons.delete(this); }
  // A toolbar button too narrow for its picture and caption sets them closer in a smaller
  // type; failing that it shows the picture alone, the caption as its tooltip, rather than
  // a cut word.
  // A caption alone that is too long for one line takes two, in a smaller type. A caption
  // leaving less than a few pixels of its button counts as too long: another machine's
  // fonts may draw it that much wider, and the button should look alike on both.
  unfit(): void { this.button.classList.remove("t-iconly", "t-twolines", "t-squeezed"); }
  squeeze(): void { this.button.classList.add("t-squeezed"); }
  // The buttons fitted with this one: its toolbar's buttons with pictures, or itself.
  toolbar(): ButtonW[] {
    if (!this.img || !this.parent) return [this];
    return this.parent.children.filter((c): c is ButtonW => c instanceof ButtonW && !!c.img);
  }
  tight(): boolean {
    const b = this.button;
    const spare = 3;
    const drawn = () => {
      if (b.clientWidth === 0) return false;
      const range = document.createRange();
      range.selectNodeContents(b);
      const s = getComputedStyle(b);
      return range.getBoundingClientRect().width + spare > b.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
    };
    return !!this.props.caption && (drawn() || b.scrollHeight > b.clientHeight + 1);
  }
  showFit(tight: boolean): void {
    const b = this.button;
    if (tight && this.img) b.classList.add("t-iconly");
    else if (tight) b.classList.add("t-twolines");
    if (tight && this.img) b.title = this.props.caption ?? "";
    else b.removeAttribute("title");
  }
  press(byKey = false): void {
    if (!this.enabled() || this.props.hidden) return;
    if (this.props.dropdown) {
      const menu = this.s.widgets.get(this.props.dropdown) as unknown as { popup(at: HTMLElement, byKey: boolean): void } | undefined;
      menu?.popup(this.button, byKey);
      return;
    }
    this.s.fire(this.id, "click");
  }
  update(c: Props): void {
    const p = this.props;
    if ("caption" in c) text(this.label, p.caption);
    if ("picture" in c) {
      if (p.picture) {
        if (!this.img) {
          this.img = document.createElement("img");
          this.img.alt = "";
          this.img.addEventListener("load", () => queueFit(this));
          this.button.prepend(this.img);
        }
        this.img.src = "/imgs/" + encodeURIComponent(p.picture);
      } else {
        this.img?.remove();
        this.img = undefined;
      }
    }
    if ("mirror" in c) this.button.classList.toggle("t-mirror", !!p.mirror);
    if ("default" in c) this.button.classList.toggle("t-default", !!p.default);
    if ("caption" in c || "picture" in c) queueFit(this);
  }
  setDisabled(d: boolean): void { super.setDisabled(d); if (this.button) this.button.disabled = d; }
  focusTarget(): HTMLElement { return this.button; }
}

class PagesW extends W {
  strip!: HTMLElement;
  content!: HTMLElement;
  build(): void {
    this.strip = document.createElement("div");
    this.strip.className = "t-strip";
    this.strip.setAttribute("role", "tablist");
    this.content = document.createElement("div");
    this.content.className = "t-pagebody";
    this.el.append(this.strip, this.content);
  }
  container(): HTMLElement { return this.content; }
  update(): void { this.renderStrip(); }
  renderStrip(): void {
    const active = this.props.active;
    this.strip.replaceChildren(...this.children.filter((c) => c.type === "tab").map((tab) => {
      const b = document.createElement("button");
      b.type = "button";
      b.setAttribute("role", "tab");
      b.className = "t-tabbtn" + (tab.id === active ? " t-active" : "");
      b.textContent = tab.props.caption ?? "";
      b.hidden = !!tab.props.tabhidden || !!tab.props.hidden;
      b.disabled = !!tab.props.disabled;
      b.addEventListener("click", () => {
        if (tab.id !== this.props.active && this.enabled()) this.s.fire(this.id, "tab", { page: tab.id });
      });
      return b;
    }));
    for (const c of this.children) c.el.classList.toggle("t-inactive", c.id !== active);
  }
  inner(w: number, h: number): { w: number; h: number } { return { w, h: h - TAB_STRIP }; }
}

class TabW extends W {
  attach(parent?: W): void { super.attach(parent); (parent as PagesW | undefined)?.renderStrip?.(); }
  update(): void { (this.parent as PagesW | undefined)?.renderStrip?.(); }
}

class ImageW extends W {
  img!: HTMLImageElement;
  build(): void {
    this.img = document.createElement("img");
    this.img.alt = "";
    this.el.appendChild(this.img);
    this.el.addEventListener("click", () => { if (this.props.click && this.enabled()) this.s.fire(this.id, "click"); });
  }
  update(c: Props): void {
    const p = this.props;
    if ("src" in c) { if (p.src) this.img.src = p.src; else this.img.removeAttribute("src"); this.img.hidden = !p.src; }
    if ("fit" in c) this.img.style.objectFit = p.fit === "stretch" ? "fill" : p.fit === "contain" ? "contain" : "none";
    if ("click" in c) this.el.classList.toggle("t-clickable", !!p.click);
  }
}

class PdfW extends W {
  frame!: HTMLIFrameElement;
  private printed = 0;
  build(): void {
    this.frame = document.createElement("iframe");
    this.frame.title = "document";
    // The document's viewer keeps every key it has the focus for (Enter, Escape): Tab
    // passes it by, and a click into it gives the focus back to its window, so that the
    // window's keys still work; the mouse scrolls and zooms the document all the same.
    this.frame.tabIndex = -1;
    this.el.appendChild(this.frame);
    this.frame.addEventListener("load", () => this.giveFocusBack());
    framed.add(this);
  }
  giveFocusBack(): void {
    if (document.activeElement !== this.frame) return;
    const form = this.s.formOf(this.el) as unknown as { restoreFocus(): void } | undefined;
    form?.restoreFocus();
  }
  dispose(): void { framed.delete(this); }
  update(c: Props): void {
    // A print request: the new file is loaded, then printed once (a kiosk-printing
    // browser prints without its dialog).
    if ((this.props.print ?? 0) > this.printed && this.props.src) {
      this.printed = this.props.print;
      this.frame.addEventListener("load", () => {
        this.el.dataset.printed = String(Number(this.el.dataset.printed ?? 0) + 1);
        try { this.frame.contentWindow?.print(); } catch { /* a browser without a PDF viewer */ }
      }, { once: true });
      this.frame.src = this.props.src;
      return;
    }
    if ("src" in c) { if (this.props.src) this.frame.src = this.props.src; else this.frame.removeAttribute("src"); }
  }
}

// The window loses the keyboard to a document frame clicked into.
const framed = new Set<PdfW>();
window.addEventListener("blur", () => setTimeout(() => { for (const f of framed) f.giveFocusBack(); }, 0));

class UploadW extends W {
  file!: HTMLInputElement;
  browse!: HTMLButtonElement;
  status!: HTMLSpanElement;
  build(): void {
    this.file = document.createElement("input");
    this.file.type = "file";
    this.file.hidden = true;
    this.browse = document.createElement("button");
    this.browse.type = "button";
    this.status = document.createElement("span");
    this.status.className = "t-upstatus";
    this.el.append(this.file, this.browse, this.status);
    this.browse.addEventListener("click", () => this.file.click());
    this.file.addEventListener("change", () => void this.send());
  }
  private async send(): Promise<void> {
    const f = this.file.files?.[0];
    this.file.value = "";
    if (!f) { text(this.status, this.props.texts?.nofile); return; }
    const t = this.props.texts ?? {};
    const ext = f.name.includes(".") ? f.name.slice(f.name.lastIndexOf(".")).toLowerCase() : "";
    const allowed: string[] = this.props.ext ?? [];
    // A file too large is not sent at all; other refusals come from the server, which
    // checks everything again and says why in the user's language.
    if (f.size > (this.props.maxsize ?? Infinity)) { text(this.status, t.error); return; }
    void allowed; void ext;
    text(this.status, t.uploading);
    await this.s.upload(this.id, f);
    text(this.status, "");
  }
  update(c: Props): void {
    if ("texts" in c) { text(this.browse, this.props.texts?.browse); this.browse.title = this.props.texts?.title ?? ""; }
    if ("ext" in c) this.file.accept = (this.props.ext ?? []).join(",");
  }
  setDisabled(d: boolean): void { super.setDisabled(d); if (this.browse) this.browse.disabled = d; }
}

class ProgressW extends W {
  bar!: HTMLElement;
  build(): void {
    this.bar = document.createElement("div");
    this.bar.className = "t-bar";
    this.el.appendChild(this.bar);
    this.el.setAttribute("role", "progressbar");
  }
  update(): void {
    const { min = 0, max = 100, pos = 0 } = this.props;
    const share = max > min ? Math.min(1, Math.max(0, (pos - min) / (max - min))) : 0;
    this.bar.style.width = share * 100 + "%";
    this.el.setAttribute("aria-valuenow", String(pos));
  }
}

class TimerW extends W {
  private handle?: number;
  build(): void { this.el.hidden = true; }
  update(): void {
    if (this.handle !== undefined) { clearTimeout(this.handle); clearInterval(this.handle); this.handle = undefined; }
    if (this.props.disabled) return;
    const tick = () => this.s.fire(this.id, "timer");
    const ms = Math.max(10, this.props.interval ?? 1000);
    this.handle = this.props.repeat ? window.setInterval(tick, ms) : window.setTimeout(tick, ms);
  }
  dispose(): void { if (this.handle !== undefined) { clearTimeout(this.handle); clearInterval(this.handle); } }
}

registerWidget("panel", (s, id, t, p) => new PanelW(s, id, t, p));
registerWidget("label", (s, id, t, p) => new LabelW(s, id, t, p));
for (const t of ["edit", "memo", "number"]) registerWidget(t, (s, id, type, p) => new EditW(s, id, type, p));
for (const t of ["date", "time"]) registerWidget(t, (s, id, type, p) => new DateW(s, id, type, p));
registerWidget("check", (s, id, t, p) => new CheckW(s, id, t, p));
registerWidget("combo", (s, id, t, p) => new ComboW(s, id, t, p));
registerWidget("lookup", (s, id, t, p) => new ComboW(s, id, t, p));
registerWidget("radio", (s, id, t, p) => new RadioW(s, id, t, p));
registerWidget("button", (s, id, t, p) => new ButtonW(s, id, t, p));
registerWidget("pages", (s, id, t, p) => new PagesW(s, id, t, p));
registerWidget("tab", (s, id, t, p) => new TabW(s, id, t, p));
registerWidget("image", (s, id, t, p) => new ImageW(s, id, t, p));
registerWidget("pdf", (s, id, t, p) => new PdfW(s, id, t, p));
registerWidget("upload", (s, id, t, p) => new UploadW(s, id, t, p));
registerWidget("progress", (s, id, t, p) => new ProgressW(s, id, t, p));
registerWidget("timer", (s, id, t, p) => new TimerW(s, id, t, p));
