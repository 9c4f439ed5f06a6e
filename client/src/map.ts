// The map: raster tiles drawn by Leaflet from the address the server gives. Centre, zoom
// and tile address are the server's; the user's clicks go back as "mapClick" events with
// the point's texts, and a view the user dragged or zoomed to goes back as the control's
// value with a "view" event. Texts from the server (attribution, notes) are set as text.
import * as L from "leaflet";
import markerIcon from "leaflet/dist/images/marker-icon.png";
import markerIcon2x from "leaflet/dist/images/marker-icon-2x.png";
import markerShadow from "leaflet/dist/images/marker-shadow.png";
import { registerWidget, type Props } from "./session";
import { W } from "./widget";

const pin = L.icon({
  iconUrl: markerIcon, iconRetinaUrl: markerIcon2x, shadowUrl: markerShadow,
  iconSize: [25, 41], iconAnchor: [12, 41], shadowSize: [41, 41],
});

function escapeHtml(s: string): string {
  return s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

class MapW extends W {
  box!: HTMLElement;
  note!: HTMLElement;
  map!: L.Map;
  layer?: L.TileLayer;
  marker?: L.Marker;
  loaded = false;
  applying = false;

  build(): void {
    this.box = document.createElement("div");
    this.box.className = "t-mapbox";
    this.box.dir = "ltr";
    this.note = document.createElement("div");
    this.note.className = "t-mapnote";
    this.note.hidden = true;
    this.el.append(this.box, this.note);
    const p = this.props;
    this.map = L.map(this.box, {
      center: [p.lat ?? 0, p.lng ?? 0], zoom: p.zoom ?? 1, minZoom: 0, maxZoom: p.maxzoom ?? 14,
      zoomAnimation: false, fadeAnimation: false, markerZoomAnimation: false,
    });
    this.map.attributionControl.setPrefix("Leaflet");
    this.map.on("click", (e: L.LeafletMouseEvent) => {
      if (!this.enabled()) return;
      const at = e.latlng.wrap();
      this.s.fire(this.id, "mapClick", { lat: String(at.lat), lng: String(at.lng) });
    });
    this.map.on("moveend", () => {
      if (this.applying) return;
      this.s.markDirty(this.id);
      this.s.fire(this.id, "view");
    });
  }

  update(c: Props): void {
    const p = this.props;
    if ("tiles" in c || "attr" in c || "noaddr" in c || "nonet" in c) this.setTiles();
    if ("lat" in c || "lng" in c || "zoom" in c) {
      const here = this.map.getCenter();
      if (here.lat !== p.lat || here.lng !== p.lng || this.map.getZoom() !== p.zoom)
        this.quietly(() => this.map.setView([p.lat, p.lng], p.zoom, { animate: false }));
    }
    if ("mark" in c) {
      this.marker?.remove();
      this.marker = p.mark ? L.marker(p.mark as [number, number], { icon: pin, interactive: false }).addTo(this.map) : undefined;
    }
  }

  private setTiles(): void {
    const p = this.props;
    this.layer?.remove();
    this.layer = undefined;
    this.loaded = false;
    if (!p.tiles) { this.showNote(p.noaddr); return; }
    this.showNote("");
    this.layer = L.tileLayer(p.tiles, {
      maxZoom: p.maxzoom ?? 14, attribution: p.attr ? escapeHtml(p.attr) : undefined, crossOrigin: false,
    });
    // Tiles that never arrive (no network, an unreachable server) leave the map blank:
    // say so until one does arrive.
    this.layer.on("tileload", () => { this.loaded = true; this.showNote(""); });
    this.layer.on("tileerror", () => { if (!this.loaded) this.showNote(this.props.nonet); });
    this.layer.addTo(this.map);
  }

  private showNote(text: string | undefined): void {
    this.note.textContent = text ?? "";
    this.note.hidden = !text;
  }

  private quietly(f: () => void): void {
    this.applying = true;
    try { f(); } finally { this.applying = false; }
  }

  placed(): void { this.quietly(() => this.map.invalidateSize({ animate: false })); }

  value(): unknown {
    const at = this.map.getCenter().wrap();
    return { lat: at.lat, lng: at.lng, zoom: Math.round(this.map.getZoom()) };
  }

  dispose(): void { this.map.remove(); }
}

registerWidget("map", (s, id, t, p) => new MapW(s, id, t, p));
