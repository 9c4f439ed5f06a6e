// The slider: a range input; a vertical one has its minimum at the top.
import { registerWidget, type Props } from "./session";
import { W } from "./widget";

class TrackBarW extends W {
  input!: HTMLInputElement;
  build(): void {
    this.input = document.createElement("input");
    this.input.type = "range";
    this.input.step = "1";
    this.el.appendChild(this.input);
    this.input.addEventListener("change", () => {
      this.s.markDirty(this.id);
      if (this.props.change) this.s.fire(this.id, "change");
    });
  }
  update(c: Props): void {
    const p = this.props;
    if ("min" in c) this.input.min = String(p.min ?? 0);
    if ("max" in c) this.input.max = String(p.max ?? 10);
    if ("pos" in c || "min" in c || "max" in c) this.input.value = String(p.pos ?? 0);
    if ("vertical" in c) this.el.classList.toggle("t-vertical", !!p.vertical);
  }
  setDisabled(d: boolean): void { super.setDisabled(d); if (this.input) this.input.disabled = d; }
  value(): unknown { return { pos: Number(this.input.value) }; }
  focusTarget(): HTMLElement { return this.input; }
}

registerWidget("trackbar", (s, id, t, p) => new TrackBarW(s, id, t, p));
