// The vacuum-drop lab's 3D chamber: a glass tube with a coin and a feather, haze that follows the
// air in the tube, and sparks with a camera shake on impact. three.js is imported only here and
// in the other 3D viewers, all reached through dynamic imports, so it stays out of the entry chunk.

import {
  ACESFilmicToneMapping,
  AmbientLight,
  BoxGeometry,
  BufferAttribute,
  BufferGeometry,
  CanvasTexture,
  CylinderGeometry,
  DirectionalLight,
  DoubleSide,
  Fog,
  Group,
  Line,
  LineBasicMaterial,
  Mesh,
  MeshBasicMaterial,
  MeshPhysicalMaterial,
  MeshStandardMaterial,
  PCFShadowMap,
  PerspectiveCamera,
  PlaneGeometry,
  SRGBColorSpace,
  Scene,
  SphereGeometry,
  Sprite,
  SpriteMaterial,
  TorusGeometry,
  Vector3,
  WebGLRenderer,
} from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

import { showMessage } from '../../app/dialog.js';
import { dropHeight } from './drop-physics.js';
import { ensureWebGL, fitRenderer, releaseRenderer } from './runtime.js';

const tubeHeight = 5.4;
const tubeRadius = 1.55;
const top = tubeHeight / 2 - 0.35;
const bottom = -tubeHeight / 2 + 0.28;
const trailLength = 18;
const sparkCount = 40;
const sparksPerBurst = 14;
const sparkStep = 0.016;

function heightOf(body) {
  return top - (body.y / dropHeight) * (top - bottom);
}

function createRenderer(canvas) {
  const renderer = new WebGLRenderer({ canvas, antialias: true, alpha: true, powerPreference: 'high-performance' });
  renderer.setClearColor(0x0e1218, 1);
  renderer.toneMapping = ACESFilmicToneMapping;
  renderer.toneMappingExposure = 1;
  renderer.outputColorSpace = SRGBColorSpace;
  renderer.shadowMap.enabled = true;
  // The soft variant is deprecated in this release and falls back to this one with a warning.
  renderer.shadowMap.type = PCFShadowMap;
  return renderer;
}

function addLights(scene) {
  scene.add(new AmbientLight(0xc0c8d0, 0.5));
  const key = new DirectionalLight(0xfff5ee, 1.2);
  key.position.set(3, 6, 5);
  key.castShadow = true;
  key.shadow.mapSize.set(1024, 1024);
  scene.add(key);
  const fill = new DirectionalLight(0xb0c0d8, 0.4);
  fill.position.set(-4, 2, 2);
  scene.add(fill);
}

function addTube(scene) {
  const glass = new Mesh(
    new CylinderGeometry(tubeRadius, tubeRadius, tubeHeight, 56, 1, true),
    new MeshPhysicalMaterial({
      color: 0xc8d4e0, metalness: 0.05, roughness: 0.08, transmission: 0.92, thickness: 0.35,
      transparent: true, opacity: 0.28, side: DoubleSide,
    }),
  );
  scene.add(glass);
  const ringGeometry = new TorusGeometry(tubeRadius + 0.02, 0.055, 12, 64);
  const ringMaterial = new MeshStandardMaterial({ color: 0x6a7380, metalness: 0.7, roughness: 0.35 });
  for (const y of [tubeHeight / 2, -tubeHeight / 2]) {
    const ring = new Mesh(ringGeometry, ringMaterial);
    ring.rotation.x = Math.PI / 2;
    ring.position.y = y;
    scene.add(ring);
  }
  const base = new Mesh(
    new CylinderGeometry(tubeRadius + 0.18, tubeRadius + 0.22, 0.14, 56),
    new MeshStandardMaterial({ color: 0x1a222c, metalness: 0.6, roughness: 0.4 }),
  );
  base.position.y = -tubeHeight / 2 - 0.07;
  base.receiveShadow = true;
  scene.add(base);
  const haze = new Mesh(
    new CylinderGeometry(0.95 * tubeRadius, 0.95 * tubeRadius, 0.98 * tubeHeight, 40, 1, true),
    new MeshBasicMaterial({ color: 0x8a9aa8, side: DoubleSide, transparent: true, depthWrite: false, opacity: 0.115 }),
  );
  scene.add(haze);
  return haze;
}

/** A label that faces the camera and is drawn over everything. */
function labelSprite(text, colour) {
  const canvas = document.createElement('canvas');
  canvas.width = 256;
  canvas.height = 64;
  const context = canvas.getContext('2d');
  if (context) {
    context.font = "bold 26px 'Segoe UI', sans-serif";
    context.fillStyle = colour;
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.fillText(text, 128, 32);
  }
  const texture = new CanvasTexture(canvas);
  texture.colorSpace = SRGBColorSpace;
  const sprite = new Sprite(new SpriteMaterial({ map: texture, transparent: true, depthTest: false, depthWrite: false }));
  sprite.scale.set(1.35, 0.34, 1);
  sprite.renderOrder = 10;
  return sprite;
}

function addCoin(scene) {
  const coin = new Mesh(
    new CylinderGeometry(0.24, 0.24, 0.055, 40),
    new MeshStandardMaterial({ color: 0xc9a227, metalness: 0.85, roughness: 0.25 }),
  );
  coin.rotation.x = Math.PI / 2; // standing on its edge, face to the viewer
  coin.position.set(-0.5, top, 0);
  coin.castShadow = true;
  scene.add(coin);
  const trailMaterial = new LineBasicMaterial({ color: 0xb8963a, transparent: true, opacity: 0.4 });
  const trailGeometry = new BufferGeometry();
  trailGeometry.setAttribute('position', new BufferAttribute(new Float32Array(trailLength * 3), 3));
  trailGeometry.setDrawRange(0, 0);
  const trail = new Line(trailGeometry, trailMaterial);
  trail.frustumCulled = false;
  scene.add(trail);
  return { coin, trail, trailPoints: [] };
}

function addFeather(scene) {
  const feather = new Group();
  const vane = new Mesh(
    new PlaneGeometry(0.58, 0.2),
    new MeshStandardMaterial({ color: 0xd8d0c4, roughness: 0.65, metalness: 0.02, transparent: true, opacity: 0.92, side: DoubleSide }),
  );
  vane.castShadow = true;
  const quill = new Mesh(new BoxGeometry(0.02, 0.52, 0.02), new MeshStandardMaterial({ color: 0xa89878 }));
  quill.rotation.z = Math.PI / 2; // along the vane
  feather.add(vane, quill);
  feather.position.set(0.5, top, 0);
  scene.add(feather);
  return feather;
}

function addSparks(scene) {
  const geometry = new SphereGeometry(0.03, 6, 4);
  return Array.from({ length: sparkCount }, () => {
    const mesh = new Mesh(geometry, new MeshBasicMaterial({ transparent: true, opacity: 0.9 }));
    mesh.visible = false;
    scene.add(mesh);
    return { mesh, life: 0, velocity: new Vector3() };
  });
}

function disposeScene(scene) {
  const seen = new Set();
  const release = (resource) => {
    if (resource && !seen.has(resource)) {
      seen.add(resource);
      resource.dispose();
    }
  };
  scene.traverse((object) => {
    release(object.geometry);
    for (const material of [object.material].flat()) {
      release(material?.map);
      release(material);
    }
  });
}

/**
 * Builds the chamber on the canvas. Answers null without WebGL (after `ensureWebGL`'s message)
 * or when the renderer cannot start (after saying so). Options: `signal` ends the resize
 * listener with the page; `random` is the random source of the sparks and the shake.
 * @returns {Promise<null | {update(bodies, g, atmospheres): void, render(): void, resize(): void, dispose(): void}>}
 */
export async function createVacuumChamber(canvas, { signal, random = Math.random } = {}) {
  if (!(await ensureWebGL())) return null;
  let renderer;
  try {
    renderer = createRenderer(canvas);
  } catch (error) {
    await showMessage(`3D vacuum chamber failed to start WebGL: ${error?.message ?? error}`, 'error');
    return null;
  }

  const scene = new Scene();
  scene.fog = new Fog(0x0e1218, 12, 32);
  const camera = new PerspectiveCamera(38, 1, 0.1, 80);
  camera.position.set(4.6, 1.6, 7);
  const controls = new OrbitControls(camera, canvas);
  controls.enableDamping = true;
  controls.dampingFactor = 0.07;
  controls.minDistance = 4;
  controls.maxDistance = 16;
  controls.target.set(0, 0, 0);
  controls.update();
  // Software GL draws a frame in tens of milliseconds: the idle chamber draws only when something moved.
  let needsDraw = true;
  controls.addEventListener('change', () => {
    needsDraw = true;
  });

  addLights(scene);
  const haze = addTube(scene);
  const { coin, trail, trailPoints } = addCoin(scene);
  const feather = addFeather(scene);
  const coinLabel = labelSprite('COIN', '#c9a227');
  const featherLabel = labelSprite('FEATHER', '#d8d0c4');
  scene.add(coinLabel, featherLabel);
  const sparks = addSparks(scene);

  let featherAngle = 0;
  let lastState = '';
  let shake = 0;
  const rest = new Vector3();
  const burstDone = [false, false];
  let disposed = false;

  const resize = () => {
    fitRenderer(renderer, canvas, camera);
    needsDraw = true;
  };
  resize();
  window.addEventListener('resize', resize, { signal });

  function burst(x, impactSpeed, colour) {
    if (shake === 0) rest.copy(camera.position);
    shake = Math.min(1, 0.2 + 0.035 * impactSpeed);
    let started = 0;
    for (const spark of sparks) {
      if (started === sparksPerBurst) break;
      if (spark.life > 0) continue;
      const angle = random() * Math.PI * 2;
      const speed = 1.2 + 0.12 * impactSpeed + random() * 1.6;
      spark.life = 0.4 + random() * 0.3;
      spark.velocity.set(0.4 * speed * Math.cos(angle), 0.55 * speed * Math.abs(Math.sin(angle)), 0.3 * speed * Math.sin(angle));
      spark.mesh.position.set(x, bottom + 0.05, 0);
      spark.mesh.material.color.set(colour);
      spark.mesh.material.opacity = 0.9;
      spark.mesh.visible = true;
      started += 1;
    }
  }

  function moveSparks() {
    for (const spark of sparks) {
      if (spark.life <= 0) continue;
      spark.life -= sparkStep;
      spark.velocity.y -= 12 * sparkStep;
      spark.mesh.position.addScaledVector(spark.velocity, sparkStep);
      spark.mesh.material.opacity = Math.max(0, 2 * spark.life);
      if (spark.life <= 0) spark.mesh.visible = false;
    }
  }

  function shakeCamera() {
    if (shake <= 0) return;
    shake *= 0.85;
    if (shake < 0.01) {
      shake = 0;
      camera.position.copy(rest);
      return;
    }
    const jitter = () => random() * 2 - 1;
    camera.position.set(rest.x + jitter() * 0.07 * shake, rest.y + jitter() * 0.05 * shake, rest.z + jitter() * 0.04 * shake);
  }

  function updateTrail(falling) {
    trailPoints.push(coin.position.y);
    if (trailPoints.length > trailLength) trailPoints.shift();
    const positions = trail.geometry.attributes.position;
    trailPoints.forEach((y, i) => positions.setXYZ(i, coin.position.x, y, 0));
    positions.needsUpdate = true;
    trail.geometry.setDrawRange(0, trailPoints.length);
    trail.material.opacity = falling ? 0.4 : 0.12;
  }

  return {
    update(bodies, g, atmospheres) {
      if (disposed) return;
      const atm = Number.isFinite(atmospheres) ? atmospheres : 0;
      const [coinBody, featherBody] = bodies;
      const moving = !coinBody.landed || !featherBody.landed;
      const before = `${atm}|${coinBody.y}|${featherBody.y}|${coinBody.landed}|${featherBody.landed}`;
      if (before !== lastState || shake > 0 || sparks.some((spark) => spark.life > 0)) needsDraw = true;
      lastState = before;
      if (!needsDraw && !moving) return;
      haze.material.opacity = 0.015 + 0.1 * atm;
      scene.fog.near = 12 + 2 * atm;
      scene.fog.far = 30 + 4 * atm;
      coin.position.y = heightOf(coinBody);
      feather.position.y = heightOf(featherBody);
      if (!coinBody.landed && coinBody.y > 0) coin.rotation.x += 0.12 + 0.015 * coinBody.v;
      if (!featherBody.landed && featherBody.y > 0) featherAngle += 0.04 + 0.008 * featherBody.v;
      feather.rotation.set(0.35 * Math.sin(2.2 * featherAngle), featherAngle, 0.2 * Math.sin(1.4 * featherAngle));
      if (coinBody.y === 0) trailPoints.length = 0;
      updateTrail(!coinBody.landed);
      coinLabel.position.set(coin.position.x, coin.position.y + 0.45, 0);
      featherLabel.position.set(feather.position.x, feather.position.y + 0.45, 0);
      [coinBody, featherBody].forEach((body, i) => {
        if (!body.landed) burstDone[i] = false;
        else if (!burstDone[i]) {
          burstDone[i] = true;
          burst(i === 0 ? coin.position.x : feather.position.x, body.impactSpeed ?? (i === 0 ? 8 : 2), i === 0 ? 0xd0a050 : 0xa8b8c8);
        }
      });
      moveSparks();
      shakeCamera();
    },
    render() {
      if (disposed) return;
      if (shake === 0 && controls.update()) needsDraw = true;
      if (!needsDraw) return;
      needsDraw = false;
      renderer.render(scene, camera);
    },
    resize,
    dispose() {
      if (disposed) return;
      disposed = true;
      window.removeEventListener('resize', resize);
      controls.dispose();
      disposeScene(scene);
      releaseRenderer(renderer);
    },
  };
}
