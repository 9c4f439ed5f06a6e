// Entry point of the browser client: starts the session and shows its forms.
import "./forms";
import "./controls";
import "./menus";
import "./tree";
import "./grid";
import "./map";
import "./trackbar";
import { Session } from "./session";

const app = document.getElementById("app");
const status = document.getElementById("status");
if (app && status) {
  const session = new Session(app, status);
  (window as unknown as { tallyra: Session }).tallyra = session;
  void session.start();
}
