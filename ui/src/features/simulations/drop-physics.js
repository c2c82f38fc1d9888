// The vacuum-drop lab's physics and texts: a coin and a feather falling 12 m with quadratic air
// drag. Pure: no DOM, no three.js, so the numbers are tested in Node.

/** Height of the tube in metres; a body whose fallen distance reaches it has landed. */
export const dropHeight = 12;

/** The frame step of the drop loop is kept in this range (seconds). */
export const minDropStep = 0.008;
export const maxDropStep = 0.033;

const coinShape = { area: 0.00025, cd: 0.47, label: 'COIN' };
const featherShape = { mass: 0.0035, area: 0.011, cd: 1.4, label: 'FEATHER' };
const defaultCoinMass = 0.005;

/** A fresh pair of bodies at the top of the tube, coin first. */
export function dropBodies(coinMass = defaultCoinMass) {
  return [
    { y: 0, v: 0, mass: coinMass, ...coinShape },
    { y: 0, v: 0, ...featherShape },
  ];
}

function landedAtFloor(body, impactSpeed) {
  return { ...body, y: dropHeight, v: 0, landed: true, impactSpeed };
}

/**
 * One physics step of `dt` seconds for one body under gravity `g` (m/s²) in air of density `rho`
 * (kg/m³). Returns a new body. Guards keep the result finite for a zero mass, a negative density
 * and zero gravity; a body already at the floor stays there.
 */
export function stepDrop(body, g, rho, dt) {
  if (body.landed || body.y >= dropHeight) return landedAtFloor(body, body.impactSpeed);
  const m = Math.max(body.mass, 1e-12);
  const k = 0.5 * Math.max(rho, 0) * body.cd * body.area;
  const vt = k > 1e-12 ? Math.sqrt((m * Math.max(g, 1e-9)) / k) : Infinity;
  const n = Math.min(16, Math.max(4, Math.ceil(k / m / 80) + 3));
  const h = dt / n;
  let { v, y } = body;
  for (let i = 0; i < n; i += 1) {
    let a = g - (k * v * Math.abs(v)) / m;
    // Hold a body at terminal speed instead of letting the explicit step overshoot and ring.
    if (vt !== Infinity && v > 0 && v >= 0.98 * vt && a > 0) a = 0;
    v += a * h;
    if (vt !== Infinity) v = Math.min(vt, Math.max(-vt, v));
    y += v * h;
    if (y >= dropHeight) return landedAtFloor(body, Math.abs(v));
    if (y < 0) {
      y = 0;
      if (v < 0) v = 0;
    }
  }
  return { ...body, y, v, landed: false };
}

function sliderNumber(raw, fallback) {
  if (raw === undefined || raw === null || String(raw).trim() === '') return fallback;
  const value = Number(raw);
  return Number.isFinite(value) ? value : fallback;
}

/**
 * The lab's quantities from the three sliders' raw values. A missing value counts as the
 * slider's start value (10, 10 and 5).
 */
export function dropSettings({ gravity, atmo, coinMass } = {}) {
  const gravityValue = sliderNumber(gravity, 10);
  const atmoValue = sliderNumber(atmo, 10);
  const massValue = sliderNumber(coinMass, 5);
  const atmospheres = atmoValue / 10;
  return {
    g: gravityValue * 0.98,
    atmospheres,
    rho: atmospheres * 1.225,
    coinMass: massValue / 1000,
    labels: {
      gravity: `${(gravityValue / 10).toFixed(1)} G`,
      atmo: `${atmospheres.toFixed(1)} ATM`,
      coinMass: `${massValue} g`,
    },
  };
}

/**
 * A drop under way: the bodies, the drop's g and air density (read once at its start), the model
 * time so far, and each body's landing time and impact speed (0 until it lands).
 */
export function startDrop({ g, rho, coinMass }) {
  return { bodies: dropBodies(coinMass), g, rho, elapsed: 0, times: [0, 0], impacts: [0, 0] };
}

/**
 * Advances a drop by one frame step of `dt` seconds (already clamped). Landing times are model
 * time, the sum of the frames' steps up to and including the landing frame, so a slow computer
 * shows the same fall as a fast one. Mutates the drop and answers the indices of the bodies
 * that landed in this step.
 */
export function advanceDrop(drop, dt) {
  drop.elapsed += dt;
  const landedNow = [];
  drop.bodies = drop.bodies.map((body, index) => {
    if (body.landed) return body;
    const next = stepDrop(body, drop.g, drop.rho, dt);
    if (next.landed) {
      drop.times[index] = drop.elapsed;
      drop.impacts[index] = next.impactSpeed;
      landedNow.push(index);
    }
    return next;
  });
  return landedNow;
}

/** Whether both bodies are at the floor. */
export function dropFinished(drop) {
  return drop.bodies.every((body) => body.landed);
}

export const dropReadyText =
  'Ready. Tip: set Atmosphere to 1.0 ATM — coin falls fast, feather drifts. Set to 0 ATM — both hit together.';
export const dropStartingText = 'Dropping…';
export const droppingText = 'Dropping… watch coin vs feather. With air the feather should lag; in vacuum they match.';

const vacuumScience =
  'SCIENCE BEHIND — Without air there is no drag force. Gravity alone accelerates every mass the same (F = mg, a = g). Shape and mass cancel out, so coin and feather hit together.';
const airScience =
  'SCIENCE BEHIND — Air resistance (drag) grows with speed and area. The feather’s large area / tiny mass reaches a low terminal velocity and drifts. The dense coin feels little drag relative to its weight, so it keeps accelerating. Set atmosphere to 0 to remove drag and see both fall together.';

/** The outcome box's text once both bodies have landed. Air under 0.05 atmospheres is a vacuum. */
export function dropOutcomeText({ coinTime, featherTime, coinImpact, featherImpact, atmo, g }) {
  const t = (x) => x.toFixed(2);
  const s = (x) => x.toFixed(1);
  if (atmo < 0.05) {
    return (
      `OUTCOME — Vacuum (≈${atmo.toFixed(2)} ATM): both objects accelerate equally under g ≈ ${s(g)} m/s² (Galileo). ` +
      `Fall times: coin ${t(coinTime)}s, feather ${t(featherTime)}s (Δ ${t(Math.abs(coinTime - featherTime))}s). ` +
      `Impact speeds ≈ coin ${s(coinImpact)} m/s, feather ${s(featherImpact)} m/s.\n\n${vacuumScience}`
    );
  }
  const first =
    coinTime <= featherTime
      ? `The coin hit first (${t(coinTime)}s vs feather ${t(featherTime)}s).`
      : `The feather hit first (${t(featherTime)}s vs coin ${t(coinTime)}s).`;
  return (
    `OUTCOME — Air (≈${atmo.toFixed(2)} ATM): ${first} Impact: coin ${s(coinImpact)} m/s, feather ${s(featherImpact)} m/s.` +
    `\n\n${airScience}`
  );
}

/** The science panel's explanation for the lab. */
export function fallingExplanation() {
  return {
    title: 'Falling objects — gravity and air resistance',
    steps: [
      'Gravity pulls every object toward Earth with the same acceleration (about 9.8 m/s²) when air can be ignored.',
      'In everyday air, shape and surface matter: a feather feels strong air resistance relative to its weight.',
      'A dense coin has much more weight for its size, so air drag barely slows it compared with a feather.',
      'In a vacuum (almost no air), there is no air resistance — coin and feather fall together.',
      'A vacuum drop tube removes most air so you can see free fall without drag.',
      'Terminal velocity appears only when drag upward balances weight — common in air, not in a good vacuum.',
      'This shows that mass does not change gravitational acceleration; air is what makes light objects seem "slow."',
    ],
    whyItMatters:
      'Understanding gravity vs air resistance explains parachutes, skydiving, and why "heavy things fall faster" is often a misconception.',
    quickCheck: 'In a vacuum, which hits first — the coin, the feather, or do they land together?',
  };
}
