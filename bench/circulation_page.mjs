// Page-side snippets shared by the circulation lab benchmarks (as function sources to run in the page).

/** The WebGL renderer string (unmasked when the browser allows it). */
export const rendererString = `() => {
  const gl = document.createElement('canvas').getContext('webgl2') || document.createElement('canvas').getContext('webgl');
  if (!gl) return 'no WebGL';
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  gl.getExtension('WEBGL_lose_context')?.loseContext();
  return name;
}`;

/** Switches the lab to the quality preset through its select. */
export const selectQuality = `() => {
  const select = document.getElementById('cvGfxQuality');
  select.value = 'quality';
  select.dispatchEvent(new Event('change'));
  return true;
}`;
