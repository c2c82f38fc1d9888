// Scripts a test hands to the page: the page's policy allows scripts only from its own origin,
// so each source is served under a same-origin path of the installation.

/**
 * A function `(app, source) → path` that serves `export default <source>` under `/<prefix>/` of
 * the app's origin and returns the path to import it from.
 */
export function pageScriptServer(prefix) {
  const pageScripts = new WeakMap();
  return async function scriptUrl(app, source) {
    let scripts = pageScripts.get(app);
    if (!scripts) {
      scripts = new Map();
      pageScripts.set(app, scripts);
      await app.page.route(`${app.harness.origin}/${prefix}/**`, (route) => {
        const id = new URL(route.request().url()).pathname.split('/').pop();
        return route.fulfill({ status: 200, contentType: 'text/javascript', body: `export default ${scripts.get(id)};` });
      });
    }
    const id = `${scripts.size + 1}.js`;
    scripts.set(id, source);
    return `/${prefix}/${id}`;
  };
}
