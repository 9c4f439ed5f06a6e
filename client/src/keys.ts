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

export function keyArgs(e: KeyboardEvent): Record<string, unknown> {
  return { key: e.key === " " ? "Space" : e.key, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey };
}
