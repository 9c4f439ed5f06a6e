// Copies the static files of the client (page, styles, pictures) next to the bundle, and
// moves the bundle's source map out of it: what is in dist/ goes into the program folder
// and is served, and the map would hand out the client's sources.
import { cpSync, mkdirSync, renameSync, existsSync } from "node:fs";
mkdirSync("dist", { recursive: true });
cpSync("static", "dist", { recursive: true });
mkdirSync("sourcemap", { recursive: true });
if (existsSync("dist/app.js.map")) renameSync("dist/app.js.map", "sourcemap/app.js.map");
