// The catalogue of curriculum simulations: subjects, chapters and episodes, each episode opening
// one of the simulation pages. The catalogue is fixed data of the program.

import { html } from '../../app/dom.js';
import { modulePageFrame } from '../../app/frame.js';
import { openRoute } from '../../app/router.js';
import { warmWebGL } from './runtime.js';

/** The routes an episode may open; a card naming any other route does nothing. */
export const simRoutes = new Set(['sim_science', 'sim_circulation', 'sim_maths', 'sim_english']);

const episode = (id, number, title, description, behind, route) => ({ id, number, title, description, behind, route });

export const simCatalogue = [
  {
    key: 'science',
    label: 'SCIENCE',
    chapters: [
      {
        number: 1,
        title: 'Force & Motion',
        blurb: 'Classical mechanics in a controllable vacuum chamber.',
        episodes: [
          episode('sci-ch1-ep1', 1, 'Vacuum Drop',
            'Coin vs feather — dial gravity, atmosphere, and mass; watch terminal velocity update live.',
            'Newton’s 2nd law + drag: F = mg − ½ρv²CdA. Remove air and both fall together.', 'sim_science'),
        ],
      },
      {
        number: 2,
        title: 'Circulation & Heart (Corvane)',
        blurb: 'CORVANE V2.6 — Medical Heart Viewer, glass myocardium, conduction, layers.',
        moduleStandard: 'Module standard: no false crisis on healthy default · Grade-10 Science Behind · Performance graphics default.',
        episodes: [
          episode('sci-ch2-ep1', 1, 'Full Circuit + Lungs',
            'Closed-loop circulation with pulmonary exchange, vitals HUD, and live ECG.',
            'Cardiac output = HR × SV. O₂ sat tracks lung perfusion; ECG mirrors pacemaker state.', 'sim_circulation'),
          episode('sci-ch2-ep2', 2, 'Crisis Scenarios',
            'MI, arrhythmia, and failure modes — same Corvane module, crisis panel armed.',
            'Ischemia drops SV; compensatory tachycardia; ECG morphology shifts under load.', 'sim_circulation'),
        ],
      },
    ],
  },
  {
    key: 'maths',
    label: 'MATHS',
    chapters: [
      {
        number: 1,
        title: 'Quadratic Lab',
        blurb: 'Live parabola — roots, vertex, and discriminant on demand.',
        episodes: [
          episode('math-ch1-ep1', 1, 'Graph & Roots',
            'Slide a, b, c and watch the parabola, roots, and discriminant update instantly.',
            'ax² + bx + c = 0 → x = (−b ± √(b²−4ac)) / 2a. Discriminant D = b²−4ac.', 'sim_maths'),
        ],
      },
    ],
  },
  {
    key: 'english',
    label: 'ENGLISH',
    chapters: [
      {
        number: 1,
        title: 'Poetry / Language',
        blurb: 'Close reading with live emotive and sonic cues.',
        episodes: [
          episode('eng-ch1-ep1', 1, 'Poetry Analysis',
            'Hover lines for emotive scoring, rhyme detection, and tone heatmap.',
            'Lexical valence + rhyme/assonance heuristics surface craft choices in the text.', 'sim_english'),
        ],
      },
    ],
  },
];

/** The caption of an episode's explanation box for the subject. */
export function behindLabel(subject) {
  if (subject === 'english') return 'LANGUAGE BEHIND';
  if (subject === 'maths') return 'MATH BEHIND';
  return 'SCIENCE BEHIND';
}

const twoDigits = (n) => String(n).padStart(2, '0');

export function episodeCard(subject, ep) {
  return html`<article class="sim-ep-card" data-ep-id="${ep.id}" data-route="${ep.route}">
  <div class="sim-ep-card-top"><span class="sim-ep-num">EP ${twoDigits(ep.number)}</span></div>
  <h4>${ep.title}</h4>
  <p class="sim-ep-desc">${ep.description}</p>
  <div class="sim-ep-behind"><span class="sim-ep-behind-label">${behindLabel(subject)}</span><p>${ep.behind}</p></div>
  <button type="button" class="sim-ep-play" data-ep-play="${ep.id}">PLAY <span>→</span></button>
</article>`;
}

export function chapterBlock(subject, chapter) {
  return html`<section class="sim-chapter">
  <div class="sim-chapter-head">
    <div class="label-caps">CHAPTER ${twoDigits(chapter.number)}</div>
    <h3>${chapter.title}</h3>
    <p>${chapter.blurb}</p>
    ${chapter.moduleStandard ? html`<p class="sim-module-standard">${chapter.moduleStandard}</p>` : ''}
  </div>
  <div class="sim-ep-grid">${chapter.episodes.map((ep) => episodeCard(subject, ep))}</div>
</section>`;
}

export function subjectPanel(subject, first) {
  return html`<div class="sim-subject-panel${first ? ' active' : ''}" data-subject-panel="${subject.key}" role="tabpanel"${first ? '' : html` hidden`}>
  ${subject.chapters.map((chapter) => chapterBlock(subject.key, chapter))}
</div>`;
}

/** The catalogue's main area: header, subject tabs (SCIENCE selected) and panels. */
export function catalogueMain() {
  return html`<header class="dash-header"><div>
  <div class="label-caps">CURRICULUM_SIM</div>
  <h2>Simulation_Lab</h2>
  <p>Science · Maths · English — organised chapter / episode wise.</p>
</div></header>
<div class="sim-subject-tabs" role="tablist" aria-label="Simulation subjects">
  ${simCatalogue.map((subject, i) => html`<button type="button" class="sim-subject-tab${i === 0 ? ' active' : ''}" role="tab" data-subject="${subject.key}" aria-selected="${i === 0 ? 'true' : 'false'}">${subject.label}</button>`)}
</div>
<div class="sim-subject-panels">${simCatalogue.map((subject, i) => subjectPanel(subject, i === 0))}</div>`;
}

/** Shows the subject's panel and marks its tab. */
function selectSubject(root, subject) {
  for (const tab of root.querySelectorAll('.sim-subject-tab')) {
    const selected = tab.dataset.subject === subject;
    tab.classList.toggle('active', selected);
    tab.setAttribute('aria-selected', selected ? 'true' : 'false');
  }
  for (const panel of root.querySelectorAll('.sim-subject-panel')) {
    const shown = panel.dataset.subjectPanel === subject;
    panel.classList.toggle('active', shown);
    panel.hidden = !shown;
  }
}

/** Opens the card's route when it is a simulation page; any other route does nothing. */
export function launchEpisode(card, open) {
  const route = card?.dataset.route;
  if (simRoutes.has(route)) open(route);
}

/**
 * Wires the tabs and the cards with one delegated listener: a click on a card or on its PLAY
 * button launches the episode once.
 */
export function attachCatalogue(root, open) {
  root.addEventListener('click', (event) => {
    const tab = event.target.closest?.('.sim-subject-tab');
    if (tab) {
      selectSubject(root, tab.dataset.subject);
      return;
    }
    const card = event.target.closest?.('.sim-ep-card');
    if (card) launchEpisode(card, open);
  });
}

/** The catalogue page (route `simulations`): SCIENCE selected each time it opens. */
export function template(_data, ctx) {
  return modulePageFrame('simulations', ctx.modules, catalogueMain());
}

/** The 3D labs' modules (three.js with them), in the order they are warmed. */
export const labModules = [() => import('./drop-page.js'), () => import('./vacuum-chamber.js'), () => import('./circulation-page.js')];

let labsWarmed = false;

/**
 * Readies the 3D labs once per run, after the catalogue has drawn, so that PLAY on a first visit
 * waits for neither the graphics driver's start (`warmGraphics`) nor the 3D engine's chunk, which
 * is fetched and compiled (nothing of a lab runs). A failed load is ignored here, since opening the
 * lab then loads (and reports) it again.
 */
export function warmLabs({ loaders = labModules, warmGraphics = warmWebGL, later = (fn) => setTimeout(fn, 250) } = {}) {
  if (labsWarmed) return;
  labsWarmed = true;
  later(() => {
    warmGraphics();
    for (const load of loaders) load().catch(() => {});
  });
}

export function attach(root) {
  // The page root outlives the page: listen on this page's own main column.
  attachCatalogue(root.querySelector('.dash-main'), openRoute);
  warmLabs();
}
