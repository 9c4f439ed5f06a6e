// Where the keyboard goes: the order Tab walks a form in, and the box a form's focus starts
// in. A form is read as its direction reads it: each container's controls row by row, a row
// from the left in a left-to-right form and from the right in a right-to-left one, a
// container's own controls before the next control beside it. Boxes that take no typing
// (read-only) and controls that cannot be used are passed over.
import type { W } from "./widget";

const FOCUSABLE = "input,textarea,select,button,[tabindex]";

function shown(el: HTMLElement): boolean {
  if (el.closest("[hidden], .t-hidden, .t-inactive")) return false;
  const r = el.getBoundingClientRect();
  return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== "hidden";
}

// Whether the keyboard may land on the element.
export function takesFocus(el: Element | null): el is HTMLElement {
  if (!(el instanceof HTMLElement) || !el.isConnected || el.tabIndex < 0) return false;
  if ((el as HTMLInputElement).disabled) return false;
  if ((el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement) && el.readOnly) return false;
  if (el instanceof HTMLInputElement && el.type === "radio" && !el.checked) {
    // A group of radio buttons is one stop: its chosen button, or its first.
    const group = Array.from(document.getElementsByName(el.name)) as HTMLInputElement[];
    if (group.some((r) => r.checked) || group[0] !== el) return false;
  }
  return shown(el);
}

// The widget's own focusable elements, those not inside a child widget (a page control's tab
// buttons, a grid's rows, a box's input).
function ownTargets(w: W): HTMLElement[] {
  const kids = w.children.map((c) => c.el);
  return Array.from(w.el.querySelectorAll<HTMLElement>(FOCUSABLE))
    .filter((el) => !kids.some((k) => k.contains(el)) && takesFocus(el));
}

// The children in reading order. The container is cut into bands, as a page is read: first
// into rows (a line no control crosses from side to side), each row into blocks side by side
// (read from the left, or from the right in a right-to-left form), each block again, so that
// a box of fields beside a taller box is read as a whole before the box beside it.
function readingOrder(children: W[], rtl: boolean): W[] {
  const placed = children
    .map((w) => ({ w, r: w.el.getBoundingClientRect() }))
    .filter(({ r }) => r.width > 0 && r.height > 0);
  return cut(placed, rtl).map((p) => p.w);
}

type Placed = { w: W; r: DOMRect };
const TOUCH = 2;  // controls that overlap by this little do not share a band

function bands(items: Placed[], from: (r: DOMRect) => number, to: (r: DOMRect) => number): Placed[][] {
  const sorted = [...items].sort((a, b) => from(a.r) - from(b.r));
  const out: Placed[][] = [];
  let end = -Infinity;
  for (const p of sorted) {
    if (from(p.r) >= end - TOUCH) {
      out.push([p]);
      end = to(p.r);
    } else {
      out[out.length - 1].push(p);
      end = Math.max(end, to(p.r));
    }
  }
  return out;
}

function cut(items: Placed[], rtl: boolean): Placed[] {
  if (items.length <= 1) return items;
  const rows = bands(items, (r) => r.top, (r) => r.bottom);
  if (rows.length > 1) return rows.flatMap((row) => cut(row, rtl));
  const blocks = bands(items, (r) => r.left, (r) => r.right);
  if (rtl) blocks.reverse();
  if (blocks.length > 1) return blocks.flatMap((block) => cut(block, rtl));
  // Controls lying over each other: from the top, then in the reading direction.
  return [...items].sort((a, b) => a.r.top - b.r.top || (rtl ? b.r.right - a.r.right : a.r.left - b.r.left));
}

// The stops of a form (or of any container) in the order Tab walks them. A box the server
// marks "tablast" (a box of totals beside a document's header) is reached after the rest of
// the form, whatever its place: its figures follow from the lines below it.
export function tabStops(w: W, rtl = w.rtl()): HTMLElement[] {
  const later: HTMLElement[] = [];
  const out = readStops(w, rtl, later);
  return out.concat(later);
}

function readStops(w: W, rtl: boolean, later: HTMLElement[]): HTMLElement[] {
  const out = ownTargets(w);
  for (const child of readingOrder(w.children, rtl)) {
    if (child.props.tablast) later.push(...tabStops(child, rtl));
    else out.push(...readStops(child, rtl, later));
  }
  return out;
}

// The box a form's focus starts in: its first stop that takes typing (a box, a list, a
// grid), else its first stop.
export function firstBox(form: W): HTMLElement | undefined {
  const stops = tabStops(form);
  const typing = (el: HTMLElement) => !(el instanceof HTMLButtonElement) &&
    !(el instanceof HTMLInputElement && (el.type === "checkbox" || el.type === "radio"));
  return stops.find(typing) ?? stops[0];
}

// Tab (back: Shift+Tab) from an element of the form: the next stop in reading order,
// round to the first after the last.
export function nextStop(form: W, from: Element | null, back: boolean): HTMLElement | undefined {
  const stops = tabStops(form);
  if (!stops.length) return undefined;
  let i = from ? stops.findIndex((el) => el === from || el.contains(from)) : -1;
  if (i < 0 && from) {
    // From an element that is no stop (a read-only box clicked into): the stop that
    // follows it in the page.
    i = stops.findIndex((el) => from.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING);
    if (i >= 0) return back ? stops[(i - 1 + stops.length) % stops.length] : stops[i];
  }
  return stops[(i + (back ? -1 : 1) + stops.length) % stops.length];
}
