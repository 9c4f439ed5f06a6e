// Pictures imported by the client's modules arrive as data: URLs (esbuild's dataurl loader).
declare module "*.png" {
  const url: string;
  export default url;
}
