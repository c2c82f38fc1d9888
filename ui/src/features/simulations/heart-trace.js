// The scrolling heartbeat trace (ECG) of the circulation lab: a pure column function and its drawing.

/** Pixels per beat at a heart rate; never below 28. */
export function tracePeriod(heartRate) {
  return Math.max(28, Math.round(90 - 0.2 * heartRate));
}

/** The trace's y for column x at a scroll offset (height H, baseline at 0.55 H). */
export function traceY(x, offset, { heartRate, arrested, irregular, height }) {
  const b = 0.55 * height;
  if (arrested) return b + 1.5 * Math.sin(0.4 * x + 0.05 * offset);
  const P = tracePeriod(heartRate);
  const q = ((Math.floor(x + offset) % P) + P) % P;
  if (irregular && ((Math.floor((x + offset) / P) % 3) + 3) % 3 === 0) return b + 8 * Math.sin(0.8 * q);
  const spike = Math.floor(0.35 * P);
  if (q === spike) return b - 0.38 * height;
  if (q === spike + 1) return b + 0.12 * height;
  if (q > 0.55 * P && q < 0.7 * P) return b - Math.sin(((q - 0.55 * P) / (0.15 * P)) * Math.PI) * 0.1 * height;
  return b;
}

/** The scroll offset after one frame. */
export function nextTraceOffset(offset, heartRate, arrested) {
  return offset + (arrested ? 0.4 : 1.8 + heartRate / 80);
}

const finiteOrZero = (value) => (Number.isFinite(value) ? value : 0);

/** The offset after a frame in which the trace is not drawn: it scrolls on at the same speed. Non-finite input counts as 0. */
export function skipEcgTrace({ heartRate, arrested, offset }) {
  return nextTraceOffset(finiteOrZero(offset), finiteOrZero(heartRate), arrested);
}

/**
 * Draws one frame of the trace on a 2D context sized W × H and answers the next offset.
 * A non-finite rate or offset is treated as 0.
 */
export function drawEcgTrace(ctx, { width, height, heartRate, arrested, irregular, offset }) {
  const hr = finiteOrZero(heartRate);
  const start = finiteOrZero(offset);
  ctx.fillStyle = '#04080e';
  ctx.fillRect(0, 0, width, height);
  ctx.strokeStyle = 'rgba(0, 242, 255, 0.12)';
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let x = 0; x < width; x += 14) {
    ctx.moveTo(x, 0);
    ctx.lineTo(x, height);
  }
  ctx.stroke();
  ctx.strokeStyle = arrested ? '#ff3355' : '#00f2ff';
  ctx.shadowColor = arrested ? '#ff0022' : '#00f2ff';
  ctx.shadowBlur = 8;
  ctx.lineWidth = 2;
  ctx.beginPath();
  const options = { heartRate: hr, arrested, irregular, height };
  for (let x = 0; x < width; x++) {
    const y = traceY(x, start, options);
    if (x === 0) ctx.moveTo(x, y);
    else ctx.lineTo(x, y);
  }
  ctx.stroke();
  ctx.shadowBlur = 0;
  return nextTraceOffset(start, hr, arrested);
}
