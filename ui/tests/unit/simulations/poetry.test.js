import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  countSyllables,
  dominantEmotion,
  poemLines,
  poemOutcome,
  rhymeScheme,
  scoreEmotions,
} from '../../../src/features/simulations/poetry.js';

test('scoreEmotions: exact words, prefixes both ways, ties, floors and the cap', () => {
  const cases = [
    ['grief', [24, 4, 4], 'MELANCHOLY'],
    ['stay', [24, 4, 22], 'MELANCHOLY'],
    ['', [8, 8, 8], 'MELANCHOLY'],
    ['123 !!! ???', [8, 8, 8], 'MELANCHOLY'],
    ['calm peace and quiet rest', [4, 4, 98], 'ACCEPTANCE'],
    ['GOLD Gold gold', [4, 72, 4], 'AWE'],
    ['golden', [4, 12, 4], 'AWE'], // begins with "gold"
    ['bri', [4, 12, 4], 'AWE'], // "bright" begins with it
    ['sky', [4, 24, 4], 'AWE'],
    ['grief gold', [26, 22, 4], 'MELANCHOLY'],
  ];
  for (const [text, [mel, awe, acc], dominant] of cases) {
    const scores = scoreEmotions(text);
    assert.deepEqual(scores, { MELANCHOLY: mel, AWE: awe, ACCEPTANCE: acc }, text);
    assert.equal(dominantEmotion(scores), dominant, text);
  }
});

test('countSyllables: silent endings, a leading y, vowel runs, short and empty texts', () => {
  const cases = [
    ['', 0],
    ['!!! 42', 0],
    ['cat', 1],
    ['a', 1],
    ['table', 2],
    ['hoped', 1],
    ['yellow', 2],
    ['boxes', 1],
    ['makes', 1],
    ['cake', 1],
    ['queue', 2], // "ueue": runs of one or two vowels
    ['beautiful', 4],
    ['rhythm', 1],
    ['Nature’s first green is gold,', 7], // the letters run together across words,
  ];
  for (const [text, expected] of cases) assert.equal(countSyllables(text), expected, text);
});

test('rhymeScheme: identical last words share a letter, a ninth distinct word gets X', () => {
  const cases = [
    [['a long day', 'the way', 'one day'], 'ABA'],
    [['Sing, Day!', 'ends in day.', '  trailing   DAY  '], 'AAA'],
    [['one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'one'], 'ABCDEFGHXA'],
    [['', 'x 42', 'y 7'], 'AAA'],
    [poemLines, 'ABCDEFGH'],
  ];
  for (const [lines, expected] of cases) assert.equal(rhymeScheme(lines), expected, lines.join(' / '));
});

test('poemOutcome quotes the text, cut at 80 characters, with the dominant emotion and scheme', () => {
  const scores = { MELANCHOLY: 24, AWE: 4, ACCEPTANCE: 22 };
  const eighty = 'x'.repeat(80);
  const cases = [
    [`  ${eighty}  `, `Analyzed “${eighty}”.`],
    [`${eighty}y`, `Analyzed “${eighty}…”.`],
    ['   ', 'Analyzed “(empty)”.'],
    [`${'😀'.repeat(81)}`, `Analyzed “${'😀'.repeat(80)}…”.`],
  ];
  for (const [text, quoted] of cases) {
    const outcome = poemOutcome(text, scores, 3);
    assert.ok(outcome.includes(quoted), outcome);
  }
  assert.equal(
    poemOutcome('stay', scores, 1, 'ABAB'),
    'OUTCOME — Analyzed “stay”. Scores: MEL 24% · AWE 4% · ACC 22% (dominant: MELANCHOLY 24%). Syllables ≈ 1; rhyme scheme ABAB.\n\n' +
      'SCIENCE BEHIND — Lexicon matching + syllable/rhyme heuristics. Change the words and the bars move: grief/loss raise melancholy; gold/dawn/nature raise awe; calm/hold/peace raise acceptance.',
  );
  assert.ok(poemOutcome('x', scores, 1).includes('Syllables ≈ 1.\n\n'));
});

test('a poem of 10,000 characters with markup and emoji scores without failing', () => {
  const text = '<img src=x onerror=alert(1)> 😀 grief\n\n'.repeat(250).slice(0, 10000);
  const scores = scoreEmotions(text);
  assert.ok(Object.values(scores).every((s) => Number.isInteger(s) && s >= 4 && s <= 98));
  assert.ok(countSyllables(text) > 0);
});
