// Copies the static files of the client (page, styles, pictures) next to the bundle.
import { cpSync, mkdirSync } from "node:fs";
mkdirSync("dist", { recursive: true });
cpSync("static", "dist", { recursive: true });
