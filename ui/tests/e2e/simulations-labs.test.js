// The catalogue and the two labs drawn without 3D: tabs, every episode opening its page once, the
// quadratic lab's readouts, and the poetry lab showing typed markup as text.
import assert from 'node:assert/strict';

import { useApp } from './fixture.js';
import { openDialogs } from './signin-support.js';
import { openCatalogue, playEpisode, signedInAdministrator } from './simulations-support.js';

const app = useApp();
const pageErrors = [];

app.test('the catalogue shows its subjects, chapters and episodes, SCIENCE first', async ({ page }) => {
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await signedInAdministrator(page, 'labadmin');
  await openCatalogue(page);
  const catalogue = () => page.evaluate(() => ({
    tabs: [...document.querySelectorAll('.sim-subject-tab')].map((t) => [t.textContent, t.getAttribute('aria-selected'), t.classList.contains('active')]),
    shown: [...document.querySelectorAll('.sim-subject-panel')].filter((p) => !p.hidden).map((p) => p.dataset.subjectPanel),
    panels: [...document.querySelectorAll('.sim-subject-panel')].map((p) => [
      p.dataset.subjectPanel,
      [...p.querySelectorAll('.sim-chapter')].map((c) => [
        c.querySelector('.label-caps').textContent,
        [...c.querySelectorAll('.sim-ep-card')].map((card) => `${card.dataset.epId}→${card.dataset.route}`),
      ]),
    ]),
    labels: [...document.querySelectorAll('.sim-ep-behind-label')].map((l) => l.textContent),
  }));
  const before = await catalogue();
  assert.deepEqual(before.tabs, [['SCIENCE', 'true', true], ['MATHS', 'false', false], ['ENGLISH', 'false', false]]);
  assert.deepEqual(before.shown, ['science']);
  assert.deepEqual(before.panels, [
    ['science', [['CHAPTER 01', ['sci-ch1-ep1→sim_science']], ['CHAPTER 02', ['sci-ch2-ep1→sim_circulation', 'sci-ch2-ep2→sim_circulation']]]],
    ['maths', [['CHAPTER 01', ['math-ch1-ep1→sim_maths']]]],
    ['english', [['CHAPTER 01', ['eng-ch1-ep1→sim_english']]]],
  ]);
  assert.deepEqual(before.labels, ['SCIENCE BEHIND', 'SCIENCE BEHIND', 'SCIENCE BEHIND', 'MATH BEHIND', 'LANGUAGE BEHIND']);
  await app.screenshot('simulations-catalogue');

  await page.click('.sim-subject-tab[data-subject="english"]');
  const after = await catalogue();
  assert.deepEqual(after.tabs.map((t) => t[1]), ['false', 'false', 'true']);
  assert.deepEqual(after.shown, ['english']);
});

app.test('PLAY opens the quadratic lab once, and its readouts follow the sliders', async ({ page }) => {
  await page.click('.sim-subject-tab[data-subject="maths"]');
  await page.evaluate(() => {
    window.__pagesDrawn = 0;
    new MutationObserver((records) => {
      for (const r of records) for (const n of r.addedNodes) if (n.classList?.contains('dash-shell')) window.__pagesDrawn += 1;
    }).observe(document.getElementById('app'), { childList: true });
  });
  await playEpisode(page, 'math-ch1-ep1', '#mathCanvas');
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.__pagesDrawn), 1);
  const readouts = () => page.evaluate(() => ['eqDisplay', 'rootDisplay', 'discDisplay', 'mathScienceBody'].map((id) => document.getElementById(id).textContent));
  let [equation, roots, discriminant, explanation] = await readouts();
  assert.deepEqual([equation, roots, discriminant], ['2x² +8x -24 = 0', 'x₁=2.00  x₂=-6.00', 'Δ = 256.0']);
  assert.match(explanation, /^Equation 2x² \+8x -24 = 0\. The discriminant Δ = b² − 4ac = 256\.0\./);

  await page.locator('#coefB').fill('0');
  await page.locator('#coefC').fill('5');
  [equation, roots, discriminant] = await readouts();
  assert.deepEqual([equation, roots, discriminant], ['2x² +0x +5 = 0', 'NO REAL ROOTS', 'Δ = -40.0']);
  await page.locator('#coefA').fill('1');
  await page.locator('#coefB').fill('2');
  await page.locator('#coefC').fill('10');
  [equation, roots, discriminant, explanation] = await readouts();
  assert.deepEqual([equation, roots, discriminant], ['0.1x² +2x +10 = 0', 'x₁=-10.00  x₂=-10.00', 'Δ = 0.0']);
  assert.match(explanation, /One real root \(x ≈ -10\.00\)/);
  await app.screenshot('simulations-quadratic');
  await page.click('#backToSims');
  await page.waitForSelector('.sim-subject-tabs');
});

app.test('the poetry lab scores hovered lines and shows typed markup as text', async ({ page }) => {
  await playEpisode(page, 'eng-ch1-ep1', '#engInput');
  assert.equal(await page.textContent('#rhymeOut'), 'ABCDEFGH');
  assert.equal(await page.locator('.poem-line.bold').count(), 1);
  assert.equal(await page.locator('.poem-line .highlight').textContent(), 'green');

  await page.hover('.poem-line >> nth=5');
  assert.match(await page.textContent('#lineInsight'), /^> HOVER: "So Eden sank to grief," — syllables=\d+, dominant=MELANCHOLY$/);
  assert.match(await page.textContent('#engScienceBody'), /; rhyme scheme ABCDEFGH\.\n\nSCIENCE BEHIND/);

  const typed = '<img src=x onerror="window.__typedRan=1"> grief & loss';
  await page.fill('#engInput', typed);
  await page.press('#engInput', 'Enter');
  const log = await page.evaluate(() => ({
    lines: [...document.querySelectorAll('#engLog > div')].map((d) => [d.className, d.textContent]),
    images: document.querySelectorAll('#engLog img, #engScienceBody img').length,
    ran: window.__typedRan ?? 0,
    input: document.getElementById('engInput').value,
    melancholy: document.getElementById('emo-MELANCHOLY-pct').textContent,
  }));
  assert.deepEqual(log.lines.slice(2), [['ok', `> PROMPT: ${typed}`], ['', '> LIVE: MEL=60% AWE=4% ACC=4% (syl=11)']]);
  assert.deepEqual([log.images, log.ran, log.input, log.melancholy], [0, 0, '', '60%']);
  assert.ok((await page.textContent('#engScienceBody')).startsWith(`OUTCOME — Analyzed “${typed}”.`));

  await page.fill('#engInput', '   ');
  await page.press('#engInput', 'Enter');
  assert.equal(await page.locator('#engLog > div').count(), 4);
  assert.equal(await page.inputValue('#engInput'), '   ');
  await app.screenshot('simulations-poetry');
  assert.deepEqual(await openDialogs(page), []);
  assert.deepEqual(pageErrors, []);
});
