// The poetry lab's reading of a text: emotion scores from a small word lexicon, a spelling-based
// syllable count and a rhyme scheme from the lines' last words. Pure: no DOM.

/** The poem the lab reads: eight lines, the last shown in bold (Robert Frost, 1923). */
export const poemLines = [
  'Nature’s first green is gold,',
  'Her hardest hue to hold.',
  'Her early leaf’s a flower;',
  'But only so an hour.',
  'Then leaf subsides to leaf.',
  'So Eden sank to grief,',
  'So dawn goes down to day.',
  'Nothing gold can stay.',
];

/** The three emotions in lexicon order, each with its words. */
export const emotionLexicon = [
  ['MELANCHOLY', ['grief', 'sank', 'subsides', 'nothing', 'hardest', 'hour', 'stay', 'loss', 'sad', 'tears', 'dark', 'lonely', 'fade', 'wilt', 'die', 'gone', 'sorrow', 'ache', 'cold']],
  ['AWE', ['gold', 'green', 'nature', 'eden', 'flower', 'dawn', 'light', 'sky', 'wonder', 'bright', 'sun', 'bloom', 'glory', 'star', 'radiant', 'spark', 'miracle', 'beauty']],
  ['ACCEPTANCE', ['hold', 'day', 'leaf', 'first', 'stay', 'let', 'be', 'enough', 'peace', 'rest', 'gentle', 'soft', 'quiet', 'release', 'allow', 'still', 'calm', 'breathe']],
];

export const emotionNames = emotionLexicon.map(([name]) => name);

function wordsOf(text) {
  return String(text ?? '')
    .toLowerCase()
    .replace(/[^a-z\s']/g, ' ')
    .split(/\s+/)
    .filter((word) => word !== '');
}

function wordScore(word, entries) {
  if (entries.includes(word)) return 22;
  const partial = entries.find((entry) => entry.length >= 4 && (word.startsWith(entry) || entry.startsWith(word)));
  return partial ? 10 : 0;
}

/** The emotion with the highest score; a tie goes to the one earlier in lexicon order. */
export function dominantEmotion(scores) {
  return emotionNames.reduce((best, name) => (scores[name] > scores[best] ? name : best), emotionNames[0]);
}

/**
 * Whole-percentage scores {MELANCHOLY, AWE, ACCEPTANCE} of any text. A text without words
 * scores 8 for each; otherwise the dominant emotion gets a bonus of up to 18 and a floor of 12,
 * the others a floor of 4, and no score passes 98.
 */
export function scoreEmotions(text) {
  const words = wordsOf(text);
  if (words.length === 0) return Object.fromEntries(emotionNames.map((name) => [name, 8]));
  const scores = Object.fromEntries(
    emotionLexicon.map(([name, entries]) => [name, words.reduce((sum, word) => sum + wordScore(word, entries), 0)]),
  );
  const dominant = dominantEmotion(scores);
  scores[dominant] += Math.min(18, 2 * words.length);
  for (const name of emotionNames) {
    scores[name] = Math.min(98, Math.max(name === dominant ? 12 : 4, scores[name]));
  }
  return scores;
}

/**
 * An estimate of the syllables of a text, read as one run of letters: silent endings go, then
 * each group of one or two vowels counts one. No letters gives 0.
 */
export function countSyllables(text) {
  let letters = String(text ?? '').toLowerCase().replace(/[^a-z]/g, '');
  if (letters === '') return 0;
  if (letters.length <= 3) return 1;
  letters = letters.replace(/(?:[^laeiouy]es|ed|[^laeiouy]e)$/, '').replace(/^y/, '');
  return letters.match(/[aeiouy]{1,2}/g)?.length ?? 1;
}

const schemeLetters = 'ABCDEFGH';

function lastWord(line) {
  const words = String(line ?? '').trim().split(/\s+/);
  return words[words.length - 1].toLowerCase().replace(/[^a-z]/g, '');
}

/**
 * The rhyme scheme of the lines: lines with the same last word share a letter, given from
 * "ABCDEFGH" in order of first appearance; every further distinct word gets "X".
 */
export function rhymeScheme(lines) {
  const letters = new Map();
  return lines
    .map((line) => {
      const word = lastWord(line);
      if (!letters.has(word)) letters.set(word, schemeLetters[letters.size] ?? 'X');
      return letters.get(word);
    })
    .join('');
}

const outcomeScience =
  'SCIENCE BEHIND — Lexicon matching + syllable/rhyme heuristics. Change the words and the bars move: grief/loss raise melancholy; gold/dawn/nature raise awe; calm/hold/peace raise acceptance.';

/** The text as the outcome quotes it: trimmed, cut to 80 characters (never inside one), or "(empty)". */
function quotedText(text) {
  const characters = Array.from(String(text ?? '').trim());
  if (characters.length === 0) return '(empty)';
  return characters.length > 80 ? `${characters.slice(0, 80).join('')}…` : characters.join('');
}

/** The science panel's text after analysing a line or a typed text. */
export function poemOutcome(text, scores, syllables, scheme) {
  const dominant = dominantEmotion(scores);
  const schemePart = scheme ? `; rhyme scheme ${scheme}` : '';
  return (
    `OUTCOME — Analyzed “${quotedText(text)}”. Scores: MEL ${scores.MELANCHOLY}% · AWE ${scores.AWE}% · ACC ${scores.ACCEPTANCE}% ` +
    `(dominant: ${dominant} ${scores[dominant]}%). Syllables ≈ ${syllables}${schemePart}.\n\n${outcomeScience}`
  );
}
