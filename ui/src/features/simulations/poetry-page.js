// The poetry lab: hovering a line of the poem, or typing a text, scores it for three emotions,
// counts its syllables and explains the result. Typed text is only ever shown as text.

import { html } from '../../app/dom.js';
import { wireNav } from '../../app/nav.js';
import { openRoute } from '../../app/router.js';
import { countSyllables, dominantEmotion, emotionNames, poemLines, poemOutcome, rhymeScheme, scoreEmotions } from './poetry.js';
import { beginSimPage, stopActiveSim } from './runtime.js';
import { simHeader, simPageFrame } from './sim-frame.js';

const startScores = { MELANCHOLY: 82, AWE: 45, ACCEPTANCE: 67 };

/** A poem line with its first "green" highlighted. */
function poemLine(line, last) {
  const at = line.indexOf('green');
  const text = at < 0 ? line : html`${line.slice(0, at)}<span class="highlight">green</span>${line.slice(at + 5)}`;
  return html`<p class="poem-line${last ? ' bold' : ''}" data-line="${line}">${text}</p>`;
}

function emotionBar(name) {
  return html`<div class="emo-bar"><span>${name}</span><div class="bar"><div id="emo-${name}"></div></div><span id="emo-${name}-pct">${startScores[name]}%</span></div>`;
}

/** The lab's markup. */
export function simEnglishPage() {
  const main = html`${simHeader('ENGLISH_MODULE_V2', 'Narrative_Synthesis', 'Interactive poetry deconstructor — hover lines, watch metrics change live.')}
<div class="eng-layout">
  <div class="eng-poem">
    <h4 class="label-caps">TEXT DECONSTRUCTOR — HOVER LINES</h4>
    ${poemLines.map((line, i) => poemLine(line, i === poemLines.length - 1))}
    <div class="eng-metrics">
      <div><span class="label-caps">RHYME</span><span id="rhymeOut">—</span></div>
      <div><span class="label-caps">SYLLABLES</span><span id="sylOut">—</span></div>
      <div><span class="label-caps">INSIGHT</span><span id="lineInsight" class="eng-insight">Hover a line</span></div>
    </div>
  </div>
  <div class="eng-analytics">
    <h4 class="label-caps">EMOTIVE RESPONSE (LIVE)</h4>
    ${emotionNames.map(emotionBar)}
  </div>
  <div class="eng-terminal">
    <h4 class="label-caps">LIVE ANALYSIS TERMINAL</h4>
    <div id="engLog" class="eng-log"><div class="dim">&gt; NARRATIVE_CORE ONLINE</div><div class="dim">&gt; Hover poem lines to update emotive bars in real-time.</div></div>
    <input id="engInput" class="eng-input" type="text" placeholder="TYPE TEXT TO ANALYZE..." autocomplete="off">
  </div>
  <div id="engSciencePanel" class="science-behind eng-science">
    <div class="science-behind-title">Science behind</div>
    <p id="engScienceBody" class="science-behind-body">Hover a line or type a query — scores and this explanation update from the live text<br>(syllables, rhyme, emotion lexicon). Different words produce different bars.</p>
  </div>
</div>`;
  return simPageFrame({ main });
}

/** Wires the lab. */
export function attachSimEnglish(navigate, wireNav) {
  const page = beginSimPage(navigate, wireNav);
  const el = (id) => document.getElementById(id);
  const lines = [...document.querySelectorAll('.poem-line')].map((p) => p.dataset.line ?? '');
  const scheme = rhymeScheme(lines);
  el('rhymeOut').textContent = scheme;

  function showScores(scores) {
    for (const name of emotionNames) {
      el(`emo-${name}`)?.style.setProperty('width', `${scores[name]}%`);
      const pct = el(`emo-${name}-pct`);
      if (pct) pct.textContent = `${scores[name]}%`;
    }
  }

  function showLineAnalysis(line) {
    const scores = scoreEmotions(line);
    const syllables = countSyllables(line);
    el('sylOut').textContent = String(syllables);
    showScores(scores);
    el('lineInsight').textContent = `> HOVER: "${line}" — syllables=${syllables}, dominant=${dominantEmotion(scores)}`;
    el('engScienceBody').textContent = poemOutcome(line, scores, syllables, scheme);
  }

  function logLine(text, className) {
    const row = document.createElement('div');
    if (className) row.className = className;
    row.textContent = text;
    el('engLog')?.append(row);
  }

  function analyzeTypedText() {
    const input = el('engInput');
    const text = input.value.trim();
    if (text === '') return;
    input.value = '';
    const scores = scoreEmotions(text);
    const syllables = countSyllables(text);
    logLine(`> PROMPT: ${text}`, 'ok');
    logLine(`> LIVE: MEL=${scores.MELANCHOLY}% AWE=${scores.AWE}% ACC=${scores.ACCEPTANCE}% (syl=${syllables})`);
    const log = el('engLog');
    if (log) log.scrollTop = log.scrollHeight;
    showScores(scores);
    el('engScienceBody').textContent = poemOutcome(text, scores, syllables);
  }

  showScores(startScores);
  for (const paragraph of document.querySelectorAll('.poem-line')) {
    paragraph.addEventListener('mouseenter', () => showLineAnalysis(paragraph.dataset.line ?? ''), { signal: page.signal });
  }
  el('engInput')?.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') analyzeTypedText();
  }, { signal: page.signal });
}

// The poetry lab as the router's page.
export const template = () => simEnglishPage();
export const attach = () => attachSimEnglish(openRoute, wireNav);
/** Leaving for any other page ends the lab's frames, listeners and viewer. */
export const leave = stopActiveSim;
