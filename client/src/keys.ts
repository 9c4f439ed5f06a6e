// Key filters of text boxes (the server checks the whole text again) and key names.

export type KeyFilter = undefined | "digits" | "int" | "float" | { only?: string; not?: string };

// Whether one more character may be typed into a box holding `current` with the caret at
// `caret` (the selection from caret to caretEnd is replaced).
export function acceptsChar(filter: KeyFilter, ch: string, current: string, caret: number, caretEnd: number): boolean {
  if (!filter) return true;
  const isDigit = ch >= "0" && ch <= "9";
  if (filter === "digits") return isDigit;
  if (filter === "int" || filter === "float") {
    if (isDigit) return !(caret === 0 && current.slice(caretEnd).startsWith("-"));
    const rest = current.slice(0, caret) + current.slice(caretEnd);
    if (ch === "-") return caret === 0 && !rest.includes("-");
    if (ch === "." && filter === "float") return !rest.includes(".") && !(caret === 0 && rest.startsWith("-"));
    return false;
  }
  if (filter.only !== undefined) return filter.only.includes(ch);
  if (filter.not !== undefined) return !filter.not.includes(ch);
  return true;
}

// Whether a whole text passes the filter (pasted text).
export function acceptsText(filter: KeyFilter, text: string): boolean {
  let current = "";
  for (const ch of text) {
    if (!acceptsChar(filter, ch, current, current.length, current.length)) return false;
    current += ch;
  }
  return true;
}

export function isPrintable(e: KeyboardEvent): boolean {
  return e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey;
}

// Keys a control with a key handler reports to the server; printable characters are the
// browser's own business (and the key filter's).
export function isCommandKey(e: KeyboardEvent, inTextBox: boolean): boolean {
  const k = e.key;
  if (k === "Enter" || k === "Escape" || k === "Insert" || k === "PageUp" || k === "PageDown") return true;
  if (/^F([1-9]|1[0-9]|2[0-4])$/.test(k)) return true;
  if (k === "ArrowUp" || k === "ArrowDown") return true;
  if (!inTextBox && (k === " " || k === "Delete")) return true;
  if ((e.ctrlKey || e.altKey) && k.length === 1) {
    if (inTextBox && e.ctrlKey && !e.altKey && "acvxyzACVXYZ".includes(k)) return false;
    return true;
  }
  return false;
}

// A key as the server names the shortcuts of its captions: "F12", "Ctrl+Delete", "Ctrl+z"
// (a letter in lower case, whatever Shift).
export function shortcutOf(e: KeyboardEvent): string {
  const letter = e.key.length === 1;
  return (e.ctrlKey ? "Ctrl+" : "") + (e.altKey ? "Alt+" : "") + (e.shiftKey && !letter ? "Shift+" : "") +
    (letter ? e.key.toLowerCase() : e.key);
}

export function keyArgs(e: KeyboardEvent): Record<string, unknown> {
  return { key: e.key === " " ? "Space" : e.key, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey };
}

// ---- typed numbers -----------------------------------------------------------------------
// A box or cell that reads digits (the server says so: num 1, dates and lists of numbers;
// num 2, one number) reads the digits of an Arabic or Persian keyboard as 0-9, and the
// Arabic decimal and thousands separators as "." and ","; a number pasted as the system
// shows numbers ("1,200") loses its thousands separators. The server reads them the same way.
export type TypedAs = 0 | 1 | 2;
export const THOUSANDS_SEPARATOR = ",";
export const DECIMAL_POINT = ".";

export function latinDigits(s: string): string {
  return s.replace(/[\u0660-\u0669\u06f0-\u06f9\u066b\u066c]/g, (c) => {
    const code = c.charCodeAt(0);
    if (code === 0x066b) return DECIMAL_POINT;
    if (code === 0x066c) return THOUSANDS_SEPARATOR;
    return String(code >= 0x06f0 ? code - 0x06f0 : code - 0x0660);
  });
}

// A number as typed or pasted: latin digits, blanks around it dropped, and thousands
// separators dropped where they group the whole part correctly (not "1,2", not "12,00").
export function typedNumber(s: string): string {
  const t = latinDigits(s).trim();
  const sign = /^[-+]/.test(t) ? 1 : 0;
  const point = t.indexOf(DECIMAL_POINT, sign);
  const whole = t.slice(sign, point < 0 ? t.length : point);
  const groups = whole.split(THOUSANDS_SEPARATOR);
  if (groups.length < 2 || !/^\d{1,3}$/.test(groups[0]) || groups.slice(1).some((g) => !/^\d{3}$/.test(g))) return t;
  return t.slice(0, sign) + groups.join("") + (point < 0 ? "" : t.slice(point));
}

export function readTyped(as: TypedAs | undefined, s: string): string {
  return as === 2 ? typedNumber(s) : as === 1 ? latinDigits(s) : s;
}

// Puts text at the caret of a box as typing does (the box's length limit kept), and tells
// the box's listeners.
export function insertText(el: HTMLInputElement | HTMLTextAreaElement, text: string): void {
  const start = el.selectionStart ?? el.value.length, end = el.selectionEnd ?? start;
  let room = Infinity;
  if (el.maxLength > 0) room = Math.max(0, el.maxLength - (el.value.length - (end - start)));
  el.setRangeText(Array.from(text).slice(0, room).join(""), start, end, "end");
  el.dispatchEvent(new Event("input", { bubbles: true }));
}

// A printable key typed into a box with this filter and reading: true when the browser may
// go on with it; otherwise the key was dropped (refused: the caller tells the user) or put
// in as the digit it stands for.
export function typeKey(el: HTMLInputElement | HTMLTextAreaElement, e: KeyboardEvent, filter: KeyFilter,
  as: TypedAs | undefined, refused: (typed: string) => void): void {
  const ch = as ? latinDigits(e.key) : e.key;
  const start = el.selectionStart ?? el.value.length, end = el.selectionEnd ?? start;
  if (!acceptsChar(filter, ch, el.value, start, end)) {
    e.preventDefault();
    if (!el.readOnly) refused(e.key);
    return;
  }
  if (ch !== e.key) {
    e.preventDefault();
    if (!el.readOnly) insertText(el, ch);
  }
}

// Text that came into such a box without a key of its own (an input method, a dictation):
// its digits read as 0-9 there and then, the caret kept where it was.
export function digitsOnInput(el: HTMLInputElement | HTMLTextAreaElement, as: TypedAs | undefined): void {
  if (!as) return;
  const latin = latinDigits(el.value);
  if (latin === el.value) return;
  const caret = el.selectionStart;
  el.value = latin;
  if (caret !== null) el.setSelectionRange(caret, caret);
}

// A paste into such a box: read as the box reads it; the whole text the box would then hold
// must pass the filter, else nothing is pasted and the user is told.
export function pasteInto(el: HTMLInputElement | HTMLTextAreaElement, e: ClipboardEvent, filter: KeyFilter,
  as: TypedAs | undefined, refused: (typed: string) => void): void {
  const pasted = e.clipboardData?.getData("text") ?? "";
  if (el.readOnly) return;
  const text = readTyped(as, pasted);
  const start = el.selectionStart ?? el.value.length, end = el.selectionEnd ?? start;
  if (!acceptsText(filter, el.value.slice(0, start) + text + el.value.slice(end))) {
    e.preventDefault();
    refused(pasted);
    return;
  }
  if (text !== pasted) {
    e.preventDefault();
    insertText(el, text);
  }
}
